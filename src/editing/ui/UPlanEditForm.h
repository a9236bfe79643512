#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QLabel;
class QPainter;
class QRect;
class QSize;
class QStatusBar;
class TElement;
class TElementlistDLG;
class TModelEditor;
class TPlanEditor;
class TPlanTrains;
class TPositionInfoDlg;
class TDrawToolForm;
class TPlanEditForm;

// What the main window lends every plan window: controls the plan window
// draws into or enables, and the calls back into the main window. Any of them
// may be absent (a test builds a plan window on its own).
struct TPlanEditShared {
    QPointer<QWidget> previewBox;   // piece preview; repainted through DrawPiecePreview
    QPointer<QWidget> overviewBox;  // overview; repainted through RedrawOverview
    QPointer<QStatusBar> statusBar;
    QPointer<QLabel> typeLabel;
    QPointer<QLabel> infoLabel;
    QPointer<QAbstractButton> button3d;
    QPointer<QAbstractButton> cabButton;
    QPointer<QAbstractButton> wireFrameButton;
    QPointer<QAbstractButton> printButton;
    QPointer<QAbstractButton> undoButton;
    QPointer<QAbstractButton> redoButton;
    QPointer<QAbstractButton> startAnimationButton;
    QPointer<QAbstractButton> stopAnimationButton;
    QPointer<QAction> printItem;
    // The shared tool windows (created once by the main window).
    TElementlistDLG* pieceList = nullptr;
    TPositionInfoDlg* positionInfo = nullptr;
    TDrawToolForm* drawTools = nullptr;
    // Presses the side toolbar button of a rail kind (0..7).
    std::function<void(int kind)> pressKindButton;
    // Called once when the plan window closes.
    std::function<void(TPlanEditForm*)> mainByeBye;
    // Undo/redo availability or the modified mark changed; the main window
    // updates its menu items and the window title.
    std::function<void(TPlanEditForm*)> stateChanged;
    // The plan was written to this file (the main window's recent files).
    std::function<void(const QString& fileName)> planSaved;
    // Shows the module selection dialog with the active module names and
    // returns the names chosen, or nothing when the user cancelled. Without
    // it the plan window cannot change its active modules.
    std::function<std::optional<std::vector<std::string>>(const std::vector<std::string>& active)>
        chooseModules;
};

// The plan window: one per open plan, a child of the main window's
// multiple-document area. It is a thin adapter: the plan's state, its modes
// and the handling of pointer and keys in plan coordinates live in the
// Qt-free TPlanEditor; this widget forwards events to it and shows the 15-bit
// raster it draws.
class TPlanEditForm : public QWidget {
    Q_OBJECT

  public:
    explicit TPlanEditForm(const TPlanEditShared& shared, QWidget* parent = nullptr);
    ~TPlanEditForm() override;

    // ---- Files ----
    // Loads an element file into this window; false (with the reason in the
    // application log and, for a file that is not a plan, a message) when it
    // could not be read. The window stays usable either way.
    bool Load(const QString& fileName);
    // A plan of an older generation (".LXP") read into this window; false
    // when the file yielded nothing or only part of the plan.
    bool ImportLXP(const QString& fileName);
    // Reads the outlines of a DXF, ".MIB" or 3DS file and lets the user place
    // them like a piece; false (with a message) when the file was refused.
    bool ImportContour(const QString& fileName);
    // Opens a recovery copy as the plan of originalFile, marked modified.
    bool LoadRecovered(const QString& recoveryFile, const QString& originalFile);
    // Saves under the current name; with saveAs, or without a name yet, asks
    // for one first. True only when the file was written.
    bool Save(bool saveAs);
    QString GetFileName() const;
    bool IsModified() const;

    // ---- Editing commands (one undo step each) ----
    void SelectAll();
    void CopySelection();
    void CutSelection();
    void DeleteSelection();
    void PasteClipboard();
    void Undo();
    void Redo();
    // The colour of the selected elements, chosen in a colour dialog.
    void ChangeColor();
    bool CanUndo() const;
    bool CanRedo() const;

    // ---- Pieces ----
    void FollowingElement();
    void SetCurrentRailType(int kind);
    // Takes over a container (tag "Base") and lets the user place it like a
    // catalogue piece.
    void SetThisElement(std::unique_ptr<TElement> container);
    void ModuleSelection();
    void ResetModulesInUse();
    // "Ebenen Einstellungen" (key E and the main toolbar's "Layer").
    void ConfigLayers();
    // Einfügen › Aus Objektablage and the context menu's "Zu Objektablage
    // hinzufügen" (UPlanEditForm_Repository.cpp).
    void InsertObjRep();
    void AddSelectionToRepository();
    // The one selected element, when it is a geometric element that can be
    // scaled (what a repository stores); else none.
    const TElement* RepositoryCandidate() const;
    // Einfügen › Gebäude, Baum and Spezial Objekt: the editors' results,
    // wrapped in a container, hang at the pointer to be placed
    // (UPlanEditForm_Scenery.cpp).
    void NewBuilding();
    void NewTree();
    void InsertHLObject();

    // ---- Drawing tools (UPlanEditForm_Draw.cpp) ----
    // A command of the drawing toolbar (TDrawCommand), asking what it needs.
    void DrawToolCommand(int code);
    // "Standard-Tisch setzen" and Einfügen › Tisch Assistent.
    void NewRoomTable();
    void NewBogen(bool inPieceEditor);
    void NewLine(bool inPieceEditor);
    void NewBezier();
    void NewReferencePoint();
    // "Bearbeiten..." on selected masts: the mast editor, preset from the first.
    void EditPoles();

    // ---- View ----
    void ShowAll(bool fit);
    void ZoomStep(bool bigger);
    // Draws the whole plan into the main window's overview box.
    void RedrawOverview(QPainter& painter, const QSize& boxSize);
    // A press or drag at (x, y) in the overview box of the given size.
    void OverviewClick(int x, int y, const QSize& boxSize);
    // Draws the current piece into the main window's preview box.
    void DrawPiecePreview(QPainter& painter, const QSize& boxSize);
    // Draws the status panel (current piece and its info texts).
    void DrawStatus(QPainter& painter, const QRect& rect);
    // Rebuilds the scene from the plan and redraws.
    void ToLines();
    void Retranslate();
    void RestoreViews(bool showQuickPick, bool showTrainControls);

    // The main window calls these when the child becomes (in)active; the
    // window then installs its callbacks in the shared tool windows.
    void Activated();
    void Deactivated();

    // The catalogue piece editor's mode (UPlanEditForm_ElementEditor.cpp):
    // only the plan view is shown, closing asks nothing, layers are not
    // offered and flex may bend to any radius.
    void SetElementEditorMode();
    // The catalogue piece of the one selected, unmodified catalogue
    // reference (none otherwise), and its module in moduleName.
    const TElement* SelectedCataloguePiece(std::string& moduleName) const;
    // Opens that piece in the piece editor and saves an accepted change into
    // its catalogue.
    void EditSelectedCataloguePiece();

    // When set, closing never asks to save (the program is ending without
    // questions).
    static void SetClosingWithoutQuestions(bool on);

    TModelEditor& Editor();
    TPlanEditor& Logic();
    // The vehicles, the animation and the 3D views of this plan.
    TPlanTrains& Trains();
    // Frame recording into a folder the user chooses, or its end.
    void ToggleRecording();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    struct TParts;
    std::unique_ptr<TParts> parts;
};
