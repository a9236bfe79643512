#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "UCanvas.h"
#include "UDefaultI3d.h"
#include "UDrawTool.h"
#include "UElementOperations.h"
#include "UModelEditor.h"
#include "UPlanSceneIndex.h"
#include "UMovablePoints.h"
#include "UPlanDriving.h"
#include "URaster.h"
#include "UTrackInsertion.h"
#include "UVectors.h"

// A placed catalogue piece (element library).
class TRefExt;
#include "UGradient.h"

// The plan window's behaviour without the window: view mapping, zoom, pan,
// overview, picking, the pointer and keyboard gestures, piece choosing, the
// quick pick strip, the texts the window shows and the view settings kept in
// the plan. The widget forwards its events in pixels to it, shows the raster
// it draws and answers the questions it asks through TPlanEditorHost.

// ------------------------------------------------------------------ input

enum class TPlanMouseButton { Left, Right, Middle };

// Modifier keys and the mouse buttons held during an event.
struct TPlanShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool left = false;
    bool right = false;
    bool middle = false;
};

// Key codes for KeyDown / KeyUp: letters and digits are their upper-case
// character codes ('A', '1'), the space bar is ' '; the other keys are these.
inline constexpr int kPlanKeyPageUp = 0x10000;
inline constexpr int kPlanKeyPageDown = 0x10001;
inline constexpr int kPlanKeyInsert = 0x10002;
inline constexpr int kPlanKeyDelete = 0x10003;
inline constexpr int kPlanKeyEnter = 0x10004;
inline constexpr int kPlanKeyEscape = 0x10005;
inline constexpr int kPlanKeyLeft = 0x10006;
inline constexpr int kPlanKeyRight = 0x10007;
inline constexpr int kPlanKeyUp = 0x10008;
inline constexpr int kPlanKeyDown = 0x10009;
inline constexpr int kPlanKeyNumPlus = 0x1000A;
inline constexpr int kPlanKeyNumMinus = 0x1000B;
inline constexpr int kPlanKeyContextMenu = 0x1000C;
inline constexpr int kPlanKeyShift = 0x1000D;  // the Shift key itself (gravity off while held)

// Cursor shapes the view asks for.
enum class TPlanCursor { Cross, Arrow, Hand, Sizing };

// ------------------------------------------------------------------ host

// One line of the reference point list of the position window.
struct TReferenceLine {
    std::string text;
    int color = 0;  // 0x00RRGGBB
};

// A catalogue piece as the piece list shows it.
struct TPieceListItem {
    std::string moduleName;
    std::string pieceName;
};

// What the logic asks of its window. Every method does nothing by default,
// so a test or a headless host overrides only what it watches.
struct TPlanText;

// Appends the texts that the top-level element e shows over the plan (a
// piece's name, a text element) as the plan view, printing and the exports
// draw them; elements without a text add nothing.
// A dimensioned polygon adds the lengths of its edges, polygonTextHeight high.
void CollectPlanTexts(const TElement* e, const TDefaultWorld& world, bool selected,
                      std::vector<TPlanText>& texts, double polygonTextHeight = 30);
// Appends the heights of the joints of a placed piece that does not lie
// level at height 0, one label at each of its connectors, so ramps and
// helices show how they climb. labelled holds where joints were labelled so
// far (on a 0.1 mm grid seen from above, with the label's index in texts): a
// joint between two pieces is labelled once, and the heights of joints that
// lie over each other share one label ("6.4 / 83.4").
using TLabelledJoints = std::map<std::pair<long long, long long>, std::size_t>;
void CollectJointHeightTexts(const TElement* e, const TDefaultWorld& world, bool selected,
                             std::vector<TPlanText>& texts, TLabelledJoints& labelled);

class TPlanEditorHost {
  public:
    virtual ~TPlanEditorHost() = default;
    // Paint the view (the raster and PaintOverlay) before returning.
    virtual void RepaintNow() {}
    // Paint the view at the next opportunity; afterMs > 0 delays it (text delay).
    virtual void RepaintLater(int afterMs) { (void)afterMs; }
    // Show the view's context menu at (x, y) in view pixels.
    virtual void ShowContextMenu(int x, int y) {
        (void)x;
        (void)y;
    }
    virtual void SetCursorKind(TPlanCursor cursor) { (void)cursor; }
    // Position window: element name line, element info line, mouse position.
    virtual void ShowPositionInfo(const std::string& elementName, const std::string& elementInfo) {
        (void)elementName;
        (void)elementInfo;
    }
    virtual void ShowMousePosition(const std::string& text) { (void)text; }
    virtual void ShowReferenceLines(const std::vector<TReferenceLine>& lines) { (void)lines; }
    // Whether the position window's reference point panel is shown.
    virtual bool ReferenceLinesShown() { return false; }
    // Piece list: refill with the pieces of the current kind, select one.
    virtual void FillPieceList(const std::vector<TPieceListItem>& items) { (void)items; }
    virtual void SelectInPieceList(const std::string& moduleName, const std::string& pieceName) {
        (void)moduleName;
        (void)pieceName;
    }
    // Press the kind button of the main window (0..7).
    virtual void PressKindButton(int kind) { (void)kind; }
    // The current piece changed: repaint the piece preview and status panel.
    virtual void PiecePreviewChanged() {}
    // The quick pick strip's pieces, start or current piece changed.
    virtual void QuickPickChanged() {}
    // The scroll bars should show these positions (0..1000).
    virtual void ScrollPositionsChanged(int x, int y) {
        (void)x;
        (void)y;
    }
    // Undo/redo availability, the modified mark or the file name changed.
    virtual void PlanStateChanged() {}
    // The plan was written to fileName (the recent files list it).
    virtual void PlanSaved(const std::string& fileName) { (void)fileName; }
    // The module selection dialog with the active module names; the names
    // chosen, or none when the user cancelled.
    virtual std::optional<std::vector<std::string>> AskModuleNames(const std::vector<std::string>& active) {
        (void)active;
        return std::nullopt;
    }
    // The save dialog proposing proposedName; the chosen file, or none.
    virtual std::optional<std::string> AskSaveFileName(const std::string& proposedName) {
        (void)proposedName;
        return std::nullopt;
    }
    // Commands of other parts of the window the keys reach (layer
    // configuration "E", the switch ahead of the train " ", train speed).
    virtual void LayerConfiguration() {}
    virtual void SwitchAheadOfTrain() {}
    virtual void TrainSpeedStep(int delta) { (void)delta; }
    // Lets the user choose one of the flex pieces listed for the automatic
    // flex; the index chosen, -1 when cancelled.
    virtual int ChooseFlexPiece(const std::vector<std::string>& items) { return items.empty() ? -1 : 0; }
    // The position window's three position fields show position and are
    // enabled, or are disabled (nothing geometric is being edited).
    virtual void ShowEditedPosition(const TVector3d& position, bool enabled) {
        (void)position;
        (void)enabled;
    }
    // The drawing toolbar's hint panel shows text (empty: no hint).
    virtual void ShowDrawToolHint(const std::string& text) { (void)text; }
};

// ------------------------------------------------------------------ editor

// What closing the window should do after the closing question.
enum class TCloseDecision { Close, KeepOpen };

// Figures of the plan information page.
struct TPlanInfo {
    std::string author;
    std::string remark;
    std::string fileName;
    std::string length;           // metres, two decimals ("0.0" for an empty plan)
    std::string width;            // metres
    std::string height;           // metres
    std::string trackLength;      // metres, two decimals
    std::string prototypeLength;  // kilometres, two decimals, or "?"
    int nofRails = 0;
    int nofElements = 0;
    int nofObjects = 0;
    int nofVertices = 0;
    int nofLines = 0;
    int nofTriangles = 0;
};

// Status panel texts for the current piece.
struct TPieceStatus {
    std::string firstLine;   // name " (" module ") " short info
    std::string secondLine;  // long info without the remark
};

class TPlanEditor {
  public:
    explicit TPlanEditor(TPlanEditorHost* aHost = nullptr);
    ~TPlanEditor();
    TPlanEditor(const TPlanEditor&) = delete;
    TPlanEditor& operator=(const TPlanEditor&) = delete;

    // The window answering this logic's questions (not owned; none: defaults).
    void SetHost(TPlanEditorHost* aHost);
    // The vehicles and 3D views of this plan (not owned; none: plan view only).
    void SetDriving(TPlanDriving* aDriving) { driving = aDriving; }

    // ---- Parts ----
    TModelEditor& Editor() { return *editor; }
    const TModelEditor& Editor() const { return *editor; }
    TTrackInsertion& Insertion() { return *insertion; }
    TDefaultWorld& World() { return *world; }
    // The 15-bit raster of the view, wHalf * 2 by hHalf * 2 pixels.
    const TImage& Raster() const { return *world->image; }

    // ---- Files ----
    // A new empty plan (preferred modules activated, view reset).
    void NewPlan();
    // Reads a plan; false when it could not be read (the current plan kept,
    // the reason in Editor().lastLoadRootClass and the log). After a load the
    // view settings are restored and, when no modules are active, the
    // modules the plan uses are activated.
    bool Load(const std::string& fileName);
    // Reads a plan of an older generation through the installed importer; the
    // plan has no file name then (the first save asks for one) and counts as
    // modified. False when the file yielded nothing (the current plan kept)
    // or was read only in part.
    bool ImportLXP(const std::string& fileName);
    // Reads a recovery copy as the plan of originalFile (empty: a plan never
    // saved): the plan is marked modified, and saving writes the original
    // file (or asks for a name), never the copy.
    bool LoadRecovered(const std::string& recoveryFile, const std::string& originalFile);
    // Stores the view settings, then writes under the current name; with
    // saveAs, without a name, or for a plan of the installation's plan folder
    // asks the host for one first. True only when the file was written.
    bool Save(bool saveAs = false);
    const std::string& GetFileName() const { return currentFileName; }
    // The closing question for a modified plan; Yes saves and closes only
    // when the save succeeded. Not modified, or askNothing: close.
    TCloseDecision CloseQuery(bool askNothing = false);

    // ---- Edit commands: one undo step each; those that change the plan end
    // with a rebuilt scene and a redraw. A running insertion is cancelled
    // first (cut and delete then do nothing else). ----
    void SelectAll();
    void CopySelection();
    void CutSelection();
    void DeleteSelection();
    void PasteClipboard();
    void Undo();
    void Redo();

    // ---- View ----
    // The view's size in pixels (from the widget's resize).
    void SetViewSize(int w, int h);
    int ViewWidth() const { return wHalf * 2; }
    int ViewHeight() const { return hHalf * 2; }
    // Plan point under pixel (x, y) of the view (height 0).
    TVector3d ScreenToPlan(int x, int y) const;
    TVector3d ScreenToPlan(double x, double y) const;
    // Pixel position of a plan point (the inverse of ScreenToPlan).
    TVector2d PlanToScreen(const TVector3d& p) const;
    // The view transform handed to the scene.
    TMatrix4x4 ViewTransform() const;
    // Rebuilds the scene from the plan, keeping the insertion preview.
    void ToLines();
    // Brings the scene in step with the plan after edits made through the
    // model editor: only the objects of the elements they changed are built
    // again (everything when the editor cannot name them), and the next
    // redraw covers only the area they changed.
    void UpdateScene();
    // Renders the plan into the raster and asks for a repaint.
    void Redraw();
    // Draws on top of the raster onto the widget's canvas: drag rectangle,
    // selection rectangles and the plan's texts.
    void PaintOverlay(TCanvas& canvas);
    // Open ends the layout check found, ringed in the plan view until the
    // marks are replaced (an empty list removes them).
    void MarkOpenEnds(std::vector<TVector3d> points);
    const std::vector<TVector3d>& MarkedOpenEnds() const { return markedOpenEnds; }
    void DrawOpenEndMarks(TCanvas& canvas) const;
    // Zoom by one step in (bigger) or out, clamped to [kMinFactor, kMaxFactor].
    void ZoomStep(bool bigger);
    // Glides the view to the box (see the clock and RepaintNow); with fit
    // the zoom fits the box into the view.
    void ZoomToBox(const TAABB& box, bool fit);
    // Fits the whole plan into the view (leaving any 3D mode), with a margin.
    void ShowAll();
    // Fits the plan, or the area of a new plan (2 m x 1 m) when it is empty,
    // into the view at once, and again on every change of the view's size
    // until the user zooms, scrolls or works in the view.
    void FitWhenSized();
    // Scroll bar positions (0..1000) moved by the user.
    void ScrollTo(int x, int y);
    int ScrollXPosition() const { return scrollXPos; }
    int ScrollYPosition() const { return scrollYPos; }
    // Renders the whole plan into an overview raster of its own size.
    void RenderOverview(TImage& overview);
    // A click at (x, y) of an overview of the given size: glides there.
    void OverviewClick(int x, int y, int overviewWidth, int overviewHeight);
    // The element under pixel (x, y) of the view, or none.
    TElement* PickElement(int x, int y);
    // The screen rectangles (left, top, right, bottom) of the selected
    // elements, 2 pixels larger on each side.
    std::vector<std::array<int, 4>> SelectionRectangles();

    // ---- Pointer and keys (pixels of the view) ----
    // Press: selects, starts the selection or zoom rectangle, prepares a
    // drag, the context menu; while inserting accepts or steps connectors.
    void MouseDown(TPlanMouseButton button, TPlanShiftState shiftState, int x, int y);
    // Move: position window texts, hover, rectangles, picking up the
    // selection, the hanging piece following the pointer.
    void MouseMove(TPlanShiftState shiftState, int x, int y);
    // Release: zooms to the rectangle, drops a dragged selection, ends the
    // gesture (editMode 0).
    void MouseUp(TPlanMouseButton button, TPlanShiftState shiftState, int x, int y);
    // Switches a single selected catalogue reference to its next setting.
    void DoubleClick();
    // Wheel delta as the platform reports it (positive: away from the user).
    void Wheel(int delta);
    // True when the key was used or swallowed (the widget passes it no further).
    bool KeyDown(int key, TPlanShiftState shiftState);
    // Only Shift matters on release: snapping comes back.
    void KeyUp(int key, TPlanShiftState shiftState);
    // Whether anything is selected (context menu items are enabled by it).
    bool HasSelection() const;

    // Flex track (UPlanEditor_Flex.cpp).
    bool CanConvertSelectionToFlex() const;
    // Makes the selected flex piece bendable; one undo step.
    void ConvertSelectionToFlex();
    bool CanAutoFlexSelection() const;
    // Joins the two selected reference points with flex pieces of the
    // user's choice, or plain track segments when none is chosen.
    void AutoFlexSelection();
    // The edit point of the selected bendable piece within the snap radius
    // of pixel (x, y), -1 for none.
    int FlexPointAt(int x, int y) const;
    bool IsDraggingFlexPoint() const { return flexDragPoint >= 0; }

    // ---- Element operations (UPlanEditor_Operations.cpp): one undo step
    // each, ending a running element edit first ----
    TElementOperations Operations() { return TElementOperations(*editor); }
    bool CanGroup() const;
    void GroupSelection();
    bool CanUngroup() const;
    void UngroupSelection();
    void MirrorSelection(bool atX);
    bool CanScaleSelection() const;
    // False (nothing changed) for a factor that is not a positive number.
    bool ScaleSelection(double scaleFactor);
    void SetPositionOfSelection(const TVector3d& position);
    void MoveSelection(const TVector3d& delta);
    void SetLayerOfSelection(int layer);
    // The layer table changed (not an undo step): the scene takes its modes.
    void LayersChanged();
    void SetColorOfSelection(std::uint32_t color);
    TRailDisplay RailDisplayDefaults() const;
    // With asDefault the values also become the defaults of new pieces and
    // are stored in the settings.
    void SetRailDisplayOfSelection(const TRailDisplay& display, bool asDefault);
    void SetRailNamesOfSelection(const TRailNames& names);
    void ResetNamePositions();
    // The selected pieces as an ordered chain; the code of LinearSortElements.
    int ChainOfSelection(std::vector<TElement*>& chain) const;
    bool CanMakeGradient() const;
    // Puts the chain's pieces into the plan in place of the originals.
    void ApplyGradient(TGradientChain& chain);
    // The red marker at end A of a chain, shown while the gradient dialog is
    // open: at the connector c, arrow along its direction; none hides it.
    void ShowGradientMarker(const std::optional<TChainConnector>& c);
    bool HasGradientMarker() const { return gradientMarker != nullptr; }

    // ---- Edit points (UPlanEditor_EditPoints.cpp) ----
    // Shows the handles of e (with label, the name label of a placed piece).
    void BeginElementEdit(TElement* e, bool label);
    // Commits a changed element as one undo step, or with discard forgets
    // the change; the handles go away.
    void EndElementEdit(bool discard);
    // The pointer at pixel (X, Y) drags the handle grabbed at the press.
    void DragEditPoint(int X, int Y);
    void ReplaceElement(TElement* old, std::unique_ptr<TElement> replacement);
    TElement* EditedElement() const { return editedElement; }
    const TMovablePoints& EditPoints() const { return movablePoints; }
    bool ElementChanged() const { return singleElementChanged; }
    // The position window's "Anwenden" buttons.
    void ApplyPositionFields(const TVector3d& position);
    void ApplyDeltaFields(const TVector3d& delta);

    // ---- Drawing tools (UPlanEditor_Draw.cpp): each change is one undo
    // step; new elements hang at the pointer to be placed, except tables
    // and masts, which are inserted where they belong ----
    void NewPolygon();
    // False (nothing done) for values outside the dialog's ranges.
    bool NewRegularPolygon(double cornerRadius, double arcDegrees, int corners);
    bool StandardTable(double x, double z);
    void NewReferencePoint();
    // Places element (a straight, arc, Bézier segment or flex piece) by insertion.
    void PlaceNewElement(TElement* element);
    // Polygon corners of the polygon being edited: the next click adds one
    // on the nearest edge, or deletes the nearest (a polygon of two corners
    // or fewer is deleted as a whole). False when no polygon is edited.
    bool BeginAddPolygonPoint();
    bool BeginDeletePolygonPoint();
    // The polygon being edited, or none.
    TElement* EditedPolygon() const;
    void SetPolygonColor(bool fill, std::uint32_t color);
    void SetPolygonState(const TPolygonState& state);
    // Table on with its thickness, or off.
    void SetPolygonTable(bool on, double thickness);
    // Moves the selection in the drawing order (dcLevelUp .. dcToTop).
    void ChangeDrawingOrder(int command);
    // A mast hangs beside the track nearest the pointer; the click inserts it.
    void BeginNewPole(const TPoleDefaults& values);
    // Whether everything selected is a mast (and something is).
    bool SelectionIsPoles() const;
    void ApplyPoleValuesToSelection(const TPoleDefaults& values);
    // The next click places a text with the user's font defaults.
    void BeginNewText(const std::string& text);
    // The selected text element, or none.
    TElement* SelectedText() const;
    void SetTextOfSelection(const std::string& text);
    // Font attributes (fontName, size, bold, ...) set on every selected text.
    void SetTextFormatOfSelection(const std::vector<TAttribute>& attributes);
    // Shows the handle of the single selected piece's name label.
    void MoveRailNameOfSelection();
    // Ends a point collection without a click.
    void CancelPointCollection();
    bool IsCollectingPoints() const { return editMode == 5; }
    const std::string& DrawToolHint() const { return drawToolHint; }

    // ---- Pieces ----
    // Hangs a new reference to the current piece at the selection or mouse.
    void FollowingElement();
    // Lets the user place the container's elements (tag "Base").
    void SetThisElement(std::unique_ptr<TElement> container);
    void AcceptInsertion();
    void CancelInsertion();
    bool IsInserting() const;
    // A drag from the piece list, preview or quick pick strip entered the
    // view: the current piece hangs at the mouse until a click.
    void DragEnter(int x, int y);
    // Pieces of kind index k (0..7) of the active modules, module by module.
    std::vector<const TElement*> PiecesOfKind(int k) const;
    void SetCurrentRailType(int kind);
    void NextPiece();
    void PreviousPiece();
    // Makes a catalogue piece current (its kind, its index).
    void SelectPiece(const TElement* piece);
    // The piece list's click: the piece name in module moduleName.
    bool SelectPieceByName(const std::string& moduleName, const std::string& pieceName);
    // The current piece, or none.
    const TElement* CurrentPiece() const { return insertion->InsertRef(); }
    // Asks the host for module names and activates them.
    void ModuleSelection();
    // Activates the modules the plan uses.
    void ResetModulesInUse();
    // Activates the named modules (unknown names warned about and skipped).
    void SetActiveModules(const std::vector<std::string>& names);
    std::vector<std::string> ActiveModuleNames() const;
    // Kind index of a kind text ("straight" ... "transition"), -1 if none.
    static int KindIndex(const std::string& kindText);
    // Kind text of a kind index, empty outside the table.
    static std::string KindText(int kind);
    // Kind index chosen by a digit key '1'..'8', -1 for other keys.
    static int KindOfKey(int key);

    // ---- Quick pick strip ----
    const std::vector<const TElement*>& QuickPickElements() const { return allElements; }
    // Cells that fit into a strip of the given width.
    static int QuickPickVisibleCells(int stripWidth);
    void QuickPickLeft();
    void QuickPickRight(int visibleCells);
    // A press on cell index (counted from the strip's left end).
    void QuickPickClick(int cellIndex);
    // The hint of a cell: name (module), sizes, remark; empty for no piece.
    std::string QuickPickHint(int cellIndex) const;
    // Whether cell index shows the current piece (drawn on red).
    bool QuickPickCellIsCurrent(int cellIndex) const;
    // Draws the strip: one cell of kQuickPickCellWidth pixels per piece from
    // quickPickStartIndex on, white or (the current piece) red, each piece at
    // the common scale qppreferredF.
    void DrawQuickPickStrip(TCanvas& canvas, int stripWidth, int stripHeight);
    // Draws the current piece fitted into a preview of w x h pixels.
    void DrawPiecePreview(TCanvas& canvas, int w, int h);

    // ---- Texts ----
    // Position window texts for the element under the pointer.
    void HoverTexts(const TElement* element, std::string& nameLine, std::string& infoLine) const;
    // "x, z" of MousePos rounded, empty outside the 2D view.
    std::string MousePositionText() const;
    // One line per reference point of the plan, distances from MousePos.
    std::vector<TReferenceLine> ReferenceLines();
    TPieceStatus PieceStatus() const;
    TPlanInfo PlanInformation();
    std::string GetAuthor() const;
    void SetAuthor(const std::string& author);
    std::string GetRemark() const;
    void SetRemark(const std::string& remark);

    // ---- View settings kept in the plan ----
    void StoreViewSettings();
    void RestoreViewSettings();
    // The grid fields: with rasterXEqZ a change of one spacing copies it
    // into the other, and checking the box copies X into Z.
    void SetRasterDX(int dx);
    void SetRasterDZ(int dz);
    void SetRasterXEqZ(bool equal);
    // The editor sizes group; angletol in degrees.
    void SetAngleTolDegrees(double degrees);
    void SetDistTol(double tol);

    // ---- View state ----
    TVector3d CenterPos{0, 0, 0};
    double factor = 0.1;
    int wHalf = 1;
    int hHalf = 1;
    bool scrollersEnabled = true;
    int scrollXPos = 500;
    int scrollYPos = 500;
    int visualMode = 0;
    bool forceWireFrame = false;
    int editMode = 0;
    TPlanShiftState mouseState;
    int downX = 0;
    int downY = 0;
    int nowX = 0;
    int nowY = 0;
    TVector2d mouseRawPos{0, 0};
    TVector3d MousePos{0, 0, 0};
    bool hasFocusRect = false;
    int showRaster = 0;          // 0 hidden, 1 dots, 2 lines
    bool rasterEnabled = false;  // "Raster Einschalten": snap to the grid
    bool rasterXEqZ = false;
    int rasterDX = 100;
    int rasterDZ = 100;
    bool preDrag = false;
    double overviewFactor = 0;
    TVector3d overviewCenterPos{0, 0, 0};
    int quickPickStartIndex = 0;
    int lastQuickPickSelection = -1;
    double qppreferredF = 1.0;
    int lastqphwIndex = -1;
    // 3D camera, kept and stored; the 3D views are not drawn yet.
    TVector3d cameraPos{0, 0, 0};
    TVector3d cameraDir{0, 0, 1};
    TVector3d cameraUp{0, 1, 0};
    TVector3d lookAt{0, 0, 0};
    double yAngle = 0;
    double radius = 1000;
    double height = 0;
    bool animationRunning = false;
    std::vector<TVector3d> markedOpenEnds;
    std::string currentFileName;
    bool possibleLoss = false;
    std::chrono::steady_clock::time_point timeDrawn{};
    // Rail name texts: -1 off, 0 long delay, 1 short delay, 2 immediate.
    int textDelayMode = 2;
    // Editor sizes group.
    double deltaangle = 5;
    double deltamove = 10;
    // Smallest radius new flex may be bent to, as the plan window's field starts.
    double minflexrad = 360;
    double disttol = TModelEditor::kDefaultDistTol;
    double angletol = 1;  // degrees
    double poleTrackDist = 20;  // "Distanz zur Schienenmitte" of new masts
    double polygonTextHeight = 30;
    std::string defaultScale = "*";
    // The window edits a catalogue piece (the piece editor).
    bool isElementEditor = false;
    // True on the "Plan" page; keys and overview clicks act only there.
    bool planPageShown = true;

    // ---- Pieces state ----
    std::vector<TElement*> activeModules;
    int currentRailType = 0;
    std::array<int, 8> lastOfTyp{};
    std::vector<const TElement*> allElements;

    // The clock the glide of ZoomToBox and the text delays read; tests replace it.
    std::function<std::chrono::steady_clock::time_point()> clock = [] {
        return std::chrono::steady_clock::now();
    };

    static constexpr double kMaxFactor = 20;
    static constexpr double kMinFactor = 0.001;
    static constexpr int kScrollRange = 1000;
    static constexpr int kDragThreshold = 20;
    static constexpr double kPickDistance = 10;
    static constexpr int kQuickPickCellWidth = 50;
    static constexpr int kNofKinds = 8;
    static constexpr double kOrbitRadiusPerPixel = 10;
    static constexpr double kMinOrbitRadius = 100;

  private:
    TElement* TrackPieceUnder(int x, int y);
    TAABB PlanArea() const;
    std::string ProposedSaveName() const;
    void FitPlanArea();
    double FitZoom(const TAABB& box) const;
    void WarnAboutMissingModules() const;
    void InsertionEnded();
    static double BeddingHalfWidth(const TRefExt* reference);

    // What a mouse move does between press and release.
    enum class TMoveProcedure { Hover, SelectionRectangle, ZoomRectangle };

    void ApplyTransform();
    void EnsureTransform();
    void UpdateScrollBarsFromCenter(bool fit);
    void UpdateCurrentPiece();
    void RebuildQuickPick();
    void ComputeQuickPickFactor();
    void RefillPieceList();
    void UpdatePreview();
    void SyncInsertionState();
    void RestartInsertion();
    void HoverMove(TPlanShiftState shiftState);
    void SelectionRectangleMove(TPlanShiftState shiftState);
    void LeftDown2d(TPlanShiftState shiftState, int x, int y);
    bool InsertionKey(int key, TPlanShiftState shiftState);
    void OrbitMove(int dx, int dy);
    bool NormalKey(int key, TPlanShiftState shiftState);
    // The settings element of that class in "PlanProperties", created when missing.
    TElement* PlanProperty(const std::string& aClassName, const std::string& aName);
    // The same for reading: an element without attributes when missing.
    const TElement& StoredProperty(const std::string& aClassName) const;
    void RepaintNow();
    void RepaintLater(int afterMs);
    void Changed();

    bool StartFlexDrag(int x, int y);
    void FinishFlexDrag(int x, int y);
    void FollowFlexDrag();
    void RestoreFlexDragOriginal();
    TElement* SelectedFlexReference() const;
    std::optional<TPosDir> FreeConnectorNear(const TElement* movedPiece, int x, int y) const;
    std::vector<TElement*> SelectedReferencePoints() const;

    // Drawing tools: point collection (editMode 5) hands clicks and pointer
    // moves in plan coordinates to these.
    void BeginPointCollection(const std::string& hintKey, const std::string& hintDefault,
                              std::function<void(const TVector3d&)> collector,
                              std::function<void(const TVector3d&)> tracker);
    void EndPointCollection();
    void ShowToolHint(const std::string& text);
    std::function<void(const TVector3d&)> pointCollector;
    std::function<void(const TVector3d&)> pointTracker;
    // An element shown at the pointer while points are collected (a mast).
    std::unique_ptr<TElement> collectPreview;
    std::string drawToolHint;

    // Edit points.
    bool StartEditPointDrag(int x, int y);
    void FinishEditPointDrag();
    void RefreshEditPoints();
    void ShowEditedElementPosition();
    // After a command: the handles of a single selected element, else none.
    void EditSelectionAfterChange();
    TElement* editedElement = nullptr;
    TMovablePoints movablePoints;
    int selectedMP = -1;
    int mpdx = 0;
    int mpdy = 0;
    bool singleElementChanged = false;
    bool positioningRailText = false;
    std::vector<TPosDir> oldPositions;

    TMoveProcedure moveProcedure = TMoveProcedure::Hover;
    // The edit point of the bendable piece being dragged, -1 for none.
    int flexDragPoint = -1;
    // The piece as it was before the drag bent it in place for the view;
    // it is put back before the drop is recorded as one undo step.
    std::unique_ptr<TElement> flexDragOriginal;
    // The view still shows the plan as fitted on creation or load: a new
    // size of the view fits it again.
    bool fitOnResize = false;
    // The running insertion was picked up by dragging with the left button
    // held: its release drops it.
    bool dragInsertion = false;
    TPlanEditorHost* host = nullptr;
    TPlanEditorHost defaultHost;
    TPlanDriving* driving = nullptr;
    std::unique_ptr<TModelEditor> editor;
    std::unique_ptr<TTrackInsertion> insertion;
    std::unique_ptr<TDefaultWorld> world;
    // The insertion preview object in the world, none when nothing hangs.
    T3dObj* previewObject = nullptr;
    // Which scene object shows which element, for UpdateScene.
    TPlanSceneIndex sceneIndex;
    // What the raster shows after a whole redraw of the plan view: the plan
    // drawn with this transform, size, override and grid. While it holds, a
    // redraw after a patch of the scene draws the changed area alone.
    struct TDrawnPlan {
        bool valid = false;
        TMatrix4x4 transform;
        int layerOverride = 0;
        int raster = 0;
        int rx = 0;
        int rz = 0;
        int width = 0;
        int height = 0;
        unsigned long long renders = 0;  // the world's rasterRenders after it
    };
    TDrawnPlan drawnPlan;
    // The plan-space area the scene patches since the last redraw changed.
    TAABB changedArea;
    bool changedAreaPending = false;
    // Where the insertion preview was drawn by the last redraw (empty when
    // none): gone or moved, its pixels must be drawn anew.
    TAABB drawnPreviewArea;
    TDrawnPlan PlanViewNow(int layerOverride) const;
    // Draws the changed area (and where the preview was) anew when the
    // raster allows it; false when a whole redraw is needed.
    bool RedrawChangedArea(int layerOverride, bool moving);
    // Elements changed in place without the model editor (an edit point or
    // a flex end being dragged): the model editor cannot name them, and an
    // undo puts back what it recorded, so UpdateScene rebuilds them too.
    std::unordered_set<std::string> unloggedChanges;
    // The end-A marker of the gradient dialog and its object in the world.
    std::unique_ptr<TElement> gradientMarker;
    T3dObj* gradientMarkerObject = nullptr;
    void AddGradientMarkerObject();
    // The reference points of the plan, collected on first use.
    std::optional<std::vector<TElement*>> referencePoints;
};
