#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class TElementlistDLG;
class TPaintBox;
class TPlanEditForm;
class TPositionInfoDlg;
class TDrawToolForm;
class TRecentFiles;
class TTimerSpeedButton;
class TAutosaveKeeper;
class TLayoutCheckDlg;

// The planner's main window: a multiple-document frame whose children are
// plan windows. It owns the menus, the top toolbar, the side toolbar with the
// overview and preview boxes and the piece type buttons, and the status bar.
// Nearly every command goes to the active plan window; the main window itself
// opens files, keeps the recent files, applies the views and shows tips,
// help and the settings reset.
class THauptfenster : public QMainWindow {
    Q_OBJECT

  public:
    // commandLine: the program's arguments without the program name; they
    // are processed on the first timer tick.
    explicit THauptfenster(const QStringList& commandLine, QWidget* parent = nullptr);
    ~THauptfenster() override;

    // False keeps the first activation from opening the tip of the day or
    // the welcome assistant (tests and runs without a screen).
    bool showStartDialogs = true;

    // ---- Files ----
    // Opens the file in a new plan window when its extension is one the
    // planner opens; the window stays even when loading failed. nullptr when
    // no window was created.
    TPlanEditForm* OpenFileByExtension(const QString& fileName);
    // An empty plan window, created and wired like every plan window.
    TPlanEditForm* CreatePlanWindow();
    // "Neuer Plan": asks with the new-plan dialog unless the user switched it
    // off (never in the simple view).
    void NewPlan();
    // A file name (or "/" alone) handed over by a later start of the program.
    void SecondInstanceLoadFile(const QString& argument);
    QStringList PendingFiles() const { return toLoadList; }

    TPlanEditForm* ActivePlan() const;
    QList<TPlanEditForm*> PlanWindows() const;
    TRecentFiles& RecentFiles() const { return *recentFiles; }
    TAutosaveKeeper& Autosave() const { return *autosave; }

    // ---- State ----
    void UpdateCommandState(bool child);
    void ApplyView();
    void Retranslate();
    // One tick of the file timer (the first processes the command line).
    void TimerTick();
    QTimer* FileTimer() const { return fileTimer; }

    // ---- Commands the main window handles itself ----
    void ResetSettings();
    void ShowTipOfDay();
    void ShowWelcome();
    // Extras › Einstellungen (Main_Settings.cpp).
    void ShowOptions();
    void ShowHelp();
    void ShowAbout();
    void TileVertically();
    void ArrangeIcons();
    // The status bar's line when no plan is open.
    static QString ProductNotice();

    TElementlistDLG* PieceListWindow() const { return pieceList; }
    TPositionInfoDlg* PositionInfoWindow() const { return positionInfo; }
    TPaintBox* OverviewBox() const { return overviewBox; }
    TPaintBox* StatusPanel() const { return statusPanel; }
    QToolBar* SideToolbar() const { return sideToolbar; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The commands of settings, catalogues and the object repository
    // (Main_Settings.cpp).
    void ConnectSettingsCommands();
    void ConnectSceneryCommands();
    // Building (Main_Menus.cpp).
    void BuildActions();
    void BuildFileMenu();
    void BuildEditMenus();
    void BuildViewMenu();
    void BuildExtrasMenu();
    void BuildWindowAndHelpMenus();
    void BuildTopToolbar();
    void BuildSideToolbar();
    void BuildStatusBar();
    void ConnectCommands();
    QAction* NewAction(const char* objectName, const QString& caption, const QString& hint = QString());
    QToolButton* NewButton(QToolBar* bar, const char* objectName, const QString& caption, const QString& hint,
                           QAction* mirroredAction = nullptr);
    void MarkNotBuilt(QObject* command);
    void SetToolButtonVisible(QToolButton* button, bool visible);

    // Life cycle (Main.cpp).
    void PlaceFromSettings();
    void StoreSizeAndPlace();
    void FirstActivation();
    void LoadLanguage();
    void ProcessCommandLine();
    void SetCommandEnabled(QObject* command, bool on);

    // Plan windows (Main_Commands.cpp).
    void WirePlanWindow(TPlanEditForm* form, QMdiSubWindow* subWindow);
    void GiveKeysToPlan(TPlanEditForm* form);
    void PlanActivated(QMdiSubWindow* subWindow);
    void MainByeBye(TPlanEditForm* form);
    void PlanStateChanged(TPlanEditForm* form);
    void OpenPlansWithDialog(const QString& folder, const QString& filter, const QString& title);
    void OpenPlan();
    void OpenSample();
    // "Umrisse importieren": an outline drawing into the active plan, and
    // "Module konvertieren": older module files and track libraries of the free
    // layout CAD program into catalogues (Main_Import.cpp).
    void ImportContour();
    void ConvertModules();
    void ConvertTrackLibrary(const std::string& file, std::vector<std::string>& written);
    // The print preview of the active plan, or of its selected elements.
    void PrintPlan(bool selectionOnly);
    template <typename Command>
    void ForActivePlan(Command command);
    void SetView(int view);
    void ConnectTrainCommands();
    void ToggleViewSetting(const char* settingName, bool on);
    void ToggleToolWindow(QWidget* window, bool show);
    void PlaceBesidePlans(QWidget& window);
    void OverviewPress(QMouseEvent* event);
    void OverviewMove(QMouseEvent* event);
    void PaintStatus(QPainter& painter);
    void ShowExceptionPicture(bool visible);

    QStringList commandLine;

    // State (named as the planner always called it).
    bool FirstActiv = true;
    QStringList toLoadList;
    bool NotYetReady = true;
    bool firstScan = true;
    bool OverviewMoving = false;
    bool overviewDragging = false;
    int LastovXPos = 0;
    int LastovYPos = 0;
    int nofChildsClosing = 0;
    bool ShowExceptionDistractor = false;
    bool shuttingDown = false;
    QString planFilter;
    QPointer<TPlanEditForm> activePlan;

    // Controls.
    QMdiArea* mdiArea = nullptr;
    QTimer* fileTimer = nullptr;
    // Tool windows without a stored place; placed beside the plans when first shown.
    QSet<QWidget*> toolWindowsToPlace;
    TRecentFiles* recentFiles = nullptr;
    TAutosaveKeeper* autosave = nullptr;
    QPointer<TLayoutCheckDlg> layoutCheck;
    TElementlistDLG* pieceList = nullptr;
    TPositionInfoDlg* positionInfo = nullptr;
    // The drawing toolbar and the Einfügen items that make drawn elements (Main_Draw.cpp).
    TDrawToolForm* drawTools = nullptr;
    void ConnectDrawCommands();

    QMenu* menuFile = nullptr;
    QMenu* menuReopen = nullptr;
    QMenu* menuEdit = nullptr;
    QMenu* menuInsert = nullptr;
    QMenu* menuView = nullptr;
    QMenu* menuExtras = nullptr;
    QMenu* menuWindow = nullptr;
    QMenu* menuHelp = nullptr;

    QAction* actNewPlan = nullptr;
    QAction* actOpenSample = nullptr;
    QAction* actOpenPlan = nullptr;
    QAction* actSave = nullptr;
    QAction* actSaveAs = nullptr;
    QAction* actExportPlan = nullptr;
    QAction* actImportContour = nullptr;
    QAction* actPrint = nullptr;
    QAction* actPrintSelection = nullptr;
    QAction* actClosePlan = nullptr;
    QAction* actExit = nullptr;
    QAction* actUndo = nullptr;
    QAction* actRedo = nullptr;
    QAction* actCut = nullptr;
    QAction* actCopy = nullptr;
    QAction* actPaste = nullptr;
    QAction* actDelete = nullptr;
    QAction* actSelectionToClipboard = nullptr;
    QAction* actColor = nullptr;
    std::vector<QAction*> insertActions;
    QAction* actSpecialObject = nullptr;
    QAction* actViews[4] = {};
    QAction* actLeftToolbar = nullptr;
    QAction* actQuickPick = nullptr;
    QAction* actStatusBar = nullptr;
    QAction* actTrainControls = nullptr;
    QAction* actOptions = nullptr;
    QAction* actResetSettings = nullptr;
    QAction* actLayoutCheck = nullptr;
    QAction* sepModules = nullptr;
    QAction* actConvertModules = nullptr;
    QAction* actManageModules = nullptr;
    QAction* actTile = nullptr;
    QAction* actCascade = nullptr;
    QAction* actArrangeIcons = nullptr;
    QAction* actHelp = nullptr;
    QAction* actTips = nullptr;
    QAction* actAbout = nullptr;

    QToolBar* topToolbar = nullptr;
    QToolBar* sideToolbar = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnCut = nullptr;
    QToolButton* btnCopy = nullptr;
    QToolButton* btnPaste = nullptr;
    QToolButton* btnDelete = nullptr;
    QToolButton* btnUndo = nullptr;
    QToolButton* btnRedo = nullptr;
    QToolButton* btnShowAll = nullptr;
    TTimerSpeedButton* btnZoomIn = nullptr;
    TTimerSpeedButton* btnZoomOut = nullptr;
    QToolButton* btn3d = nullptr;
    QToolButton* btnCab = nullptr;
    QToolButton* btnHidden = nullptr;
    QToolButton* btnWireFrame = nullptr;
    QToolButton* btnStartAnimation = nullptr;
    QToolButton* btnStopAnimation = nullptr;
    QToolButton* btnDrawTools = nullptr;
    QToolButton* btnPositionInfo = nullptr;
    QToolButton* btnPieceList = nullptr;
    QToolButton* btnModules = nullptr;
    QToolButton* btnLayer = nullptr;
    QToolButton* btnTranslate = nullptr;
    QToolButton* btnAddElement = nullptr;
    QButtonGroup* kindButtons = nullptr;
    TPaintBox* overviewBox = nullptr;
    TPaintBox* previewBox = nullptr;
    TPaintBox* statusPanel = nullptr;
    QLabel* typeLabel = nullptr;
    QLabel* infoLabel = nullptr;
    QLabel* exceptionPicture = nullptr;
    QWidget* sidePanel = nullptr;
};
