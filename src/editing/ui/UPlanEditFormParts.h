#pragma once

// The inside of TPlanEditForm, shared by its source files only.

#include <QPointer>
#include <memory>

#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "URaster.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTabWidget;
class TFloatSpinEdit;
class TInventoryPage;
class TPlanView;
class TQuickPickStrip;
class TTimerSpeedButton;
class TTrainControl;

// The labels of the plan information page, one per figure.
struct TPlanInfoLabels {
    QLabel* fileName = nullptr;
    QLabel* length = nullptr;
    QLabel* width = nullptr;
    QLabel* height = nullptr;
    QLabel* trackLength = nullptr;
    QLabel* prototypeLength = nullptr;
    QLabel* nofRails = nullptr;
    QLabel* nofElements = nullptr;
    QLabel* nofObjects = nullptr;
    QLabel* nofVertices = nullptr;
    QLabel* nofLines = nullptr;
    QLabel* nofTriangles = nullptr;
};

// The window's widgets and the plan editor, which asks its questions through
// the host interface this implements.
struct TPlanEditForm::TParts : public TPlanEditorHost {
    TParts(TPlanEditForm& aForm, const TPlanEditShared& aShared);
    ~TParts() override;

    // ---- Building (UPlanEditForm_Pages.cpp) ----
    void BuildPages();
    QWidget* BuildPlanPage();
    QWidget* BuildQuickPickPanel(QWidget* parent);
    QWidget* BuildSettingsPage();
    QWidget* BuildGridGroup(QWidget* parent);
    QWidget* BuildEditorSizesGroup(QWidget* parent);
    QWidget* BuildViewGroup(QWidget* parent);
    void TranslateTextModes();
    QWidget* BuildInfoPage();
    void ConnectSettingsControls();
    // Controls from the plan editor's state (after loading a plan).
    void ControlsFromLogic();
    // The plan editor's state from the controls (before saving).
    void LogicFromControls();
    void FillInfoPage();
    void PageChanged(int index);
    void RasterFieldChanged(bool xChanged);

    // ---- Context menu and tool windows (UPlanEditForm_Host.cpp) ----
    void BuildContextMenu();
    void InstallToolWindowCallbacks();
    void UpdateSharedControls();
    void UpdatePieceLabels();

    // ---- TPlanEditorHost (UPlanEditForm_Host.cpp) ----
    void RepaintNow() override;
    void RepaintLater(int afterMs) override;
    void ShowContextMenu(int x, int y) override;
    void SetCursorKind(TPlanCursor cursor) override;
    void ShowPositionInfo(const std::string& elementName, const std::string& elementInfo) override;
    void ShowMousePosition(const std::string& text) override;
    void ShowReferenceLines(const std::vector<TReferenceLine>& lines) override;
    bool ReferenceLinesShown() override;
    void FillPieceList(const std::vector<TPieceListItem>& items) override;
    void SelectInPieceList(const std::string& moduleName, const std::string& pieceName) override;
    void PressKindButton(int kind) override;
    void PiecePreviewChanged() override;
    void QuickPickChanged() override;
    void ScrollPositionsChanged(int x, int y) override;
    void PlanStateChanged() override;
    void PlanSaved(const std::string& fileName) override;
    std::optional<std::vector<std::string>> AskModuleNames(const std::vector<std::string>& active) override;
    std::optional<std::string> AskSaveFileName(const std::string& proposedName) override;
    int ChooseFlexPiece(const std::vector<std::string>& items) override;
    void ShowEditedPosition(const TVector3d& position, bool enabled) override;
    void ShowDrawToolHint(const std::string& text) override;
    // The drawing toolbar serves this window (UPlanEditForm_Draw.cpp).
    void InstallDrawToolCallbacks();
    void LayerConfiguration() override;

    // ---- Element operations (UPlanEditForm_Operations.cpp) ----
    void BuildOperationItems();
    void UpdateOperationItems();
    QAction* OperationItem(const char* name) const;
    void ChangeColor();
    // The colour dialog with the user's own colours; none when cancelled.
    std::optional<std::uint32_t> AskColor(std::uint32_t current);
    void AssignLayer();
    void RailView();
    void RailNames();
    void ScaleSelection();
    void GradientDialog();
    void EditSelectedElement();
    void SwitchAheadOfTrain() override;
    void TrainSpeedStep(int delta) override;

    TPlanEditForm& form;
    TPlanEditShared shared;
    TPlanEditor logic;
    // True between Activated and Deactivated: only the active window writes
    // into the shared tool windows.
    bool active = false;
    // Set while controls are written from the plan editor's state, so their
    // change signals are not taken for the user's input.
    bool syncing = false;
    std::unique_ptr<TImage> overview;

    QTabWidget* pageControl = nullptr;
    QWidget* planPage = nullptr;
    TPlanView* view = nullptr;
    QScrollBar* hScroll = nullptr;
    QScrollBar* vScroll = nullptr;
    QWidget* quickPickPanel = nullptr;
    TQuickPickStrip* strip = nullptr;
    TTimerSpeedButton* quickPickLeft = nullptr;
    TTimerSpeedButton* quickPickRight = nullptr;

    QCheckBox* rasterOnCheck = nullptr;
    QSpinBox* rasterXSpin = nullptr;
    QSpinBox* rasterZSpin = nullptr;
    QCheckBox* xEqZCheck = nullptr;
    QRadioButton* rasterHiddenRadio = nullptr;
    QRadioButton* rasterDotsRadio = nullptr;
    QRadioButton* rasterLinesRadio = nullptr;
    TFloatSpinEdit* deltaRotSpin = nullptr;
    TFloatSpinEdit* deltaMoveSpin = nullptr;
    TFloatSpinEdit* distTolSpin = nullptr;
    TFloatSpinEdit* angTolSpin = nullptr;
    TFloatSpinEdit* minFlexRadSpin = nullptr;
    QComboBox* textModeBox = nullptr;
    QComboBox* scaleBox = nullptr;

    TInventoryPage* inventoryPage = nullptr;
    // The vehicles and the driving panel (UTrainControl); freed before logic.
    TTrainControl* trainControl = nullptr;

    QLineEdit* authorEdit = nullptr;
    QPlainTextEdit* remarkEdit = nullptr;
    TPlanInfoLabels info;

    QMenu* contextMenu = nullptr;
};
