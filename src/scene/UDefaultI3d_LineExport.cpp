// The export walk of TDefaultWorld: the scene's lines into a vector drawing.

#include "UDefaultI3d.h"
#include "ULineExporter.h"

void TDefaultWorld::RenderToLineExporter(TLineExport* l) {
    // The rectangle covers hidden objects too, so that a drawing keeps its
    // extent whichever layers are shown.
    const TAABB box = GetAABB();
    l->SetRectAround(box.a.x, box.a.z, box.b.x, box.b.z);
    for (int i = 0; i < GetNofElements(); ++i) {
        const T3dObj& obj = *GetElement(i);
        if (obj.renderStyle == kDrawModeHidden) {
            continue;
        }
        l->SetPen(obj.layer);
        for (const TLine& line : obj.GetLines()) {
            l->Line3d(line.a->p, line.b->p);
        }
    }
}
