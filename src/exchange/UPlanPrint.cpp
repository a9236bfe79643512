/*
 * Draws a plan's scene on a page canvas or into an enhanced metafile, and builds that scene from a
 * plan element, optionally kept to a selection. BuildPrintScene fills a world and collects the
 * texts of the chosen top-level elements. TPlanPrintSource is built on such a world, the texts and
 * a style, and draws one page view of them. PlanMetafile sizes a page to the plan's proportions
 * and draws it through such a source with a one-unit pen.
 */
#include "UPlanPrint.h"

#include <algorithm>
#include <cmath>

#include "UElements.h"
#include "UEmfWriter.h"
#include "UPlanEditor.h"
#include "UPlanScene.h"
#include "USettings.h"

TPlanPrintStyle PrintStyleFromSettings(TPlanPrintStyle style) {
    // Wider than a centimetre is no line any more.
    style.penWidth = std::clamp(LocalRegistry->GetIntValueDef("Print.PenWidth", 1), 1, 100);
    style.linesBW = LocalRegistry->GetBooleanValueDef("Print.LinesBW", false);
    return style;
}

TPlanPrintSource::TPlanPrintSource(TDefaultWorld& aWorld, std::span<const TPlanText> someTexts,
                                   const TPlanPrintStyle& aStyle)
    : world(aWorld), texts(someTexts), style(aStyle) {}

bool TPlanPrintSource::Bounds(TVector2d& ul, TVector2d& dr) const {
    const TAABB box = world.GetAABB();
    if (box.empty) {
        return false;
    }
    // The plan lies in x and z; y, the height, plays no part in the page bounds.
    ul = {box.a.x, box.a.z};
    dr = {box.b.x, box.b.z};
    return true;
}

// The world drawing puts a transformed vertex at ([x] + wHalf, [z] + hHalf)
// and the texts at ([x] + wHalf, hHalf - [z]): the half sizes are whole
// numbers, so the fraction of an odd page size goes into the matrices to keep
// the 1:1 print exact.
void TPlanPrintSource::DrawPage(TCanvas& canvas, const TPlanPageView& view) const {
    // For a page 1001 units wide, wHalf is 500 and restX is 0.5, so the matrices shift by the half
    // unit that the whole number leaves out.
    const int wHalf = static_cast<int>(std::floor(view.pageWidth / 2));
    const int hHalf = static_cast<int>(std::floor(view.pageHeight / 2));
    const double restX = view.pageWidth / 2 - wHalf;
    const double restZ = view.pageHeight / 2 - hHalf;
    const TMatrix4x4 toPlan = TranslationMatrix({view.offsetX, 0, view.offsetZ});
    // The z scale is negated because lines are placed at [z] + hHalf while texts go to hHalf -
    // [z]. The labels matrix below scales z positively and shifts by -restZ, so for the same plan
    // z both come out at hHalf + restZ - yf * z on the page.
    const TMatrix4x4 lines = MatrixMultiply(TranslationMatrix({restX, 0, restZ}),
                                            MatrixMultiply(ScaleMatrix(view.xf, view.xf, -view.yf), toPlan));
    const int layerOverride = style.wireframe ? kDrawModeWireFrame : 0;
    // Lines are drawn black when the style setting or the page view asks for black and white.
    world.Render2dCanvas(&canvas, wHalf, hHalf, lines, layerOverride, style.raster, style.rasterX,
                         style.rasterZ, style.linesBW || view.blackAndWhite, false, style.penWidth);
    if (style.showTexts && !texts.empty()) {
        const TMatrix4x4 labels =
            MatrixMultiply(TranslationMatrix({restX, 0, -restZ}),
                           MatrixMultiply(ScaleMatrix(view.xf, view.xf, view.yf), toPlan));
        canvas.SetPenWidth(1);
        DrawPlanTexts(&canvas, wHalf, hHalf, labels, texts, false);
    }
}

std::vector<TPlanText> CollectAllPlanTexts(const TElement* plan, const TDefaultWorld& world) {
    std::vector<TPlanText> texts;
    if (plan == nullptr) {
        return texts;
    }
    for (int i = 0; i < plan->GetNofSubElements(); ++i) {
        CollectPlanTexts(plan->GetSubElement(i), world, false, texts);
    }
    return texts;
}

std::string PlanMetafile(TDefaultWorld& world, std::span<const TPlanText> texts, const TPlanPrintStyle& style,
                         const std::string& planName) {
    constexpr double kLongerSide = 1000;
    constexpr double kFitShare = 0.98;
    const TAABB box = world.GetAABB();
    if (box.empty) {
        return {};
    }
    const double ex = std::max(box.b.x - box.a.x, 1.0);
    const double ez = std::max(box.b.z - box.a.z, 1.0);
    const double longer = std::max(ex, ez);
    // The longer side gets 1000 units and the other keeps the plan's proportion. A box 2000 by 500
    // gives a page of 1000 by 250 and a scale of 0.98 * min(1000/2000, 250/500) = 0.49.
    const int width = std::max(1, static_cast<int>(std::lround(ex * kLongerSide / longer)));
    const int height = std::max(1, static_cast<int>(std::lround(ez * kLongerSide / longer)));
    TEmfCanvas canvas(width, height, "LOXEL 4.0", planName);
    TPlanPageView view;
    view.pageWidth = width;
    view.pageHeight = height;
    view.xf = view.yf = kFitShare * std::min(width / ex, height / ez);
    view.offsetX = -(box.a.x + box.b.x) / 2;
    view.offsetZ = -(box.a.z + box.b.z) / 2;
    TPlanPrintStyle thin = style;
    // The metafile is always drawn with pen width 1, whatever the print setting.
    thin.penWidth = 1;
    TPlanPrintSource(world, texts, thin).DrawPage(canvas, view);
    return canvas.Finish();
}

std::unique_ptr<TPlanPrintScene> BuildPrintScene(TElement* plan, const std::vector<TElement*>* selection) {
    auto scene = std::make_unique<TPlanPrintScene>();
    if (plan == nullptr) {
        return scene;
    }
    BuildPlanScene(plan, &scene->world);
    // With no selection, every object counts as chosen.
    const auto chosen = [selection](const TObject* o) {
        return selection == nullptr || std::find(selection->begin(), selection->end(), o) != selection->end();
    };
    if (selection != nullptr) {
        // The scene objects of elements outside the selection leave the world
        // (and the box the print is fitted to).
        std::vector<T3dObj*> others;
        // Objects to remove are gathered first, so the indexed walk over the world is not changed
        // while it runs.
        for (int i = 0; i < scene->world.GetNofElements(); ++i) {
            T3dObj* obj = scene->world.GetElement(i);
            if (!chosen(obj->elementBase)) {
                others.push_back(obj);
            }
        }
        for (T3dObj* obj : others) {
            scene->world.RemoveObject(obj);
            // Once out of the world, the object is deleted here.
            delete obj;
        }
    }
    for (int i = 0; i < plan->GetNofSubElements(); ++i) {
        TElement* e = plan->GetSubElement(i);
        // Texts come only from chosen top-level elements, matching the objects left in the world.
        if (chosen(e)) {
            CollectPlanTexts(e, scene->world, false, scene->texts);
        }
    }
    return scene;
}
