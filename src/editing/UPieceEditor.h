#pragma once

#include <memory>
#include <string>

class TElement;
class TModelEditor;

// The catalogue piece editor without its window: a catalogue piece ("Rail")
// is taken apart into its segments, polygons and connector markers, edited
// with the ordinary plan tools and put together into a rail again. The
// window (TPieceEditorDlg) shows the plan of a TModelEditor and calls these.

// ------------------------------------------------------------------ parts of a piece

// Sub-elements of a "Rail" the editor takes apart or builds.
bool IsPieceSegment(const TElement* e);  // "LSeg", "CSeg", "BezSeg"
bool IsPiecePolygon(const TElement* e);  // "Polygon"
// A reference point that stands for a connector ("isconnector" = "true").
bool IsConnectorMarker(const TElement* e);

// A container ("Base") with what the rails among root's sub-elements are made
// of: copies of their segments and polygons, a connector marker for each
// "Connector", and the segments of every "Path" marked "track" = "true".
// Settings and everything else are left out; a root without rails gives an
// empty container.
std::unique_ptr<TElement> SplitPieces(const TElement* root);

// A new "Rail" with every attribute of railinfo, made of root's segments and
// polygons (renamed "e0", "e1", ... where a name is empty or taken) and of a
// "Connector" for every connector marker; its routes and switch settings are
// then derived from the connectors and the track segments.
std::unique_ptr<TElement> CombinePieces(const TElement* root, const TElement& railinfo);

// ------------------------------------------------------------------ connectors

// A connector marker at (x, 0, z) pointing at angleDegrees from +x towards +z,
// named "c" + the smallest number no sub-element of root is named after.
std::unique_ptr<TElement> NewConnectorMarker(const TElement* root, double x, double z, double angleDegrees);

// What the connector position panel shows of a marker. The panel turns the
// angle the other way than the new-connector dialog: a connector made with
// angle a shows -a.
struct TConnectorPanel {
    double x = 0;
    double z = 0;
    double angleDegrees = 0;
    std::string name;
};
TConnectorPanel ConnectorPanelOf(const TElement* marker);
// Sets the marker's "pos" to (x, 0, z) and its "dir" from the panel's angle.
void SetConnectorFromPanel(TElement* marker, double x, double z, double angleDegrees);

// ------------------------------------------------------------------ text

// The plan tree in the element file format, as the text editor shows it.
std::string PlanAsText(const TElement* root);

// Reads the edited text through tmpFile (written as UTF-8 with the header
// line in front, then read back). On success container holds the elements
// the text names: the children of a "Plan" root, or the top-level elements
// themselves. Text with any syntax fault gives false and message says where;
// container is then left empty.
bool ElementsFromText(const std::string& text, const std::string& tmpFile,
                      std::unique_ptr<TElement>& container, std::string& message);

// ------------------------------------------------------------------ the plan

// In one undo step: selects all, deletes it and inserts the container's
// elements unmoved. Bookkeeping elements the plan already has ("Layers",
// "PlanProperties") are not inserted a second time.
void ReplacePlanContent(TModelEditor& editor, std::unique_ptr<TElement> container);

// Starts the editor's plan with a copy of piece and records a snapshot, so
// that undo never takes the piece away.
void StartPieceEditing(TModelEditor& editor, const TElement& piece);

// The first root element of class "Rail", or none.
const TElement* FirstRail(const TElement* root);

// Empties piece and fills it with copies of rail's sub-elements (the piece
// keeps its own attributes). False, piece unchanged, when root holds no rail.
bool TakeEditedPiece(const TElement* root, TElement& piece);

// ------------------------------------------------------------------ catalogues

struct TCatalogueSaveResult {
    bool ok = false;
    std::string fileName;  // the file written
    std::string message;   // why it was not written
};

// Writes piece (a "Rail") into the catalogue moduleName: the piece of the same
// name is replaced, a new name is added at the end. The catalogue file is
// read again from the disk, so its other pieces are written back as they
// stand; the result goes to the user's module folder under the file's own
// name (a catalogue of the installation becomes a user copy that the
// catalogue then lists). A damaged or read-only catalogue, or a failed write,
// is refused with a message and nothing changes. After a save the loaded
// catalogue tree takes the new piece in place, so placed references stay valid.
TCatalogueSaveResult SavePieceIntoCatalogue(const std::string& moduleName, const TElement& piece);
