#include "Main.h"
#include "UDrawToolForm.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

#include "RecentFiles.h"
#include "UApplication.h"
#include "UAutosaveKeeper.h"
#include "UCommandLine.h"
#include "UElementListe.h"
#include "ULoxelLog.h"
#include "UPaintBox.h"
#include "UPlanEditForm.h"
#include "UPositionInfo.h"
#include "UQTP123PlanImporter.h"
#include "UQtLanguage.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

namespace {

constexpr int kFirstTickMs = 500;
constexpr int kLaterTickMs = 1500;
// Below this height the status bar would squeeze the plan away.
constexpr int kStatusBarMinWindowHeight = 480;

const char* const kDefaultPlanFilter =
    "Alle LOXEL Pläne|*.arf; *.LXP|LOXEL 4 Plan|*.arf|LOXEL 2 oder 3 Plan|*.LXP";

}  // namespace

THauptfenster::THauptfenster(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), commandLine(arguments), planFilter(QString::fromUtf8(kDefaultPlanFilter)) {
    setObjectName(QStringLiteral("Hauptfenster"));
    setWindowTitle(QStringLiteral("LOXEL 4"));
    // Older plans open through the model editor's importer.
    InstallLegacyPlanImporter();

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(mdiArea);

    BuildActions();
    BuildTopToolbar();
    BuildSideToolbar();
    BuildStatusBar();

    // The shared tool windows float beside the plans; they exist once for
    // the whole program.
    // A tool window that never had a place of its own would open in the
    // desktop's corner, over the menus; it first opens beside the plan.
    const bool pieceListPlaced = LocalRegistry->IndexOfName("ElementListDLG.Left") >= 0;
    const bool positionInfoPlaced = LocalRegistry->IndexOfName("PositionInfoDLG.Left") >= 0;
    pieceList = new TElementlistDLG(this);
    positionInfo = new TPositionInfoDlg(this);
    if (!pieceListPlaced)
        toolWindowsToPlace.insert(pieceList);
    if (!positionInfoPlaced)
        toolWindowsToPlace.insert(positionInfo);

    recentFiles = new TRecentFiles(this);
    recentFiles->fOnItemClick = [this](const QString& fileName) { OpenFileByExtension(fileName); };
    recentFiles->SetMenu(menuReopen);

    fileTimer = new QTimer(this);
    fileTimer->setObjectName(QStringLiteral("FileTimer"));
    fileTimer->setInterval(kFirstTickMs);
    connect(fileTimer, &QTimer::timeout, this, &THauptfenster::TimerTick);
    autosave = new TAutosaveKeeper(this, [this] { return CreatePlanWindow(); });

    ConnectCommands();

    LocalRegistry->SetIntValue("Basic.NofRun", LocalRegistry->GetIntValueDef("Basic.NofRun", 0) + 1);
    PlaceFromSettings();
    ApplyView();
    setAcceptDrops(true);
    recentFiles->Load();
    TLoxelApplication::showExceptionPicture = [this](bool visible) { ShowExceptionPicture(visible); };
    UpdateCommandState(false);
    TranslateWidget(this);
}

THauptfenster::~THauptfenster() {
    // The plan windows call back into this window when they go; they must go
    // while it is still whole.
    shuttingDown = true;
    TLoxelApplication::showExceptionPicture = nullptr;
    for (QMdiSubWindow* subWindow : mdiArea->subWindowList()) {
        delete subWindow;
    }
    recentFiles->Save();
}

void THauptfenster::PlaceFromSettings() {
    QSize screen(1024, 768);
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        screen = primary->availableGeometry().size();
    }
    const int height = LocalRegistry->GetIntValueDef("Main.Height", std::min(screen.height() - 20, 500));
    const int width = LocalRegistry->GetIntValueDef("Main.Width", std::min(screen.width() - 20, 700));
    const int top = LocalRegistry->GetIntValueDef("Main.Top", 20);
    const int left = LocalRegistry->GetIntValueDef("Main.Left", 20);
    // A size stored on a larger screen must not hide the window's frame.
    resize(std::clamp(width, 200, std::max(200, screen.width())),
           std::clamp(height, 150, std::max(150, screen.height())));
    move(std::clamp(left, 0, std::max(0, screen.width() - 100)),
         std::clamp(top, 0, std::max(0, screen.height() - 100)));
}

void THauptfenster::StoreSizeAndPlace() {
    const QRect place = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    LocalRegistry->SetIntValue("Main.Height", place.height());
    LocalRegistry->SetIntValue("Main.Width", place.width());
    LocalRegistry->SetIntValue("Main.Top", place.top());
    LocalRegistry->SetIntValue("Main.Left", place.left());
}

void THauptfenster::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FirstActiv) {
        FirstActiv = false;
        // Past the show, so that dialogs of the first activation open over a
        // visible main window.
        QTimer::singleShot(0, this, &THauptfenster::FirstActivation);
    }
}

void THauptfenster::FirstActivation() {
    // A plan may already be open (from the command line, or opened before
    // the event loop first ran): its commands stay available.
    UpdateCommandState(!PlanWindows().isEmpty());
    pieceList->PopButtonUp = [this] { btnPieceList->setChecked(false); };
    positionInfo->PopButtonUp = [this] { btnPositionInfo->setChecked(false); };
    if (std::any_of(commandLine.begin(), commandLine.end(),
                    [](const QString& argument) { return IsDevSwitch(argument.trimmed().toStdString()); })) {
        SetDevSwitch(true);
        SetToolButtonVisible(btnTranslate, true);
    }
    LoadLanguage();
    Retranslate();

    const QString platform = QGuiApplication::platformName();
    const bool canAsk =
        showStartDialogs && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    if (canAsk) {
        if (LocalRegistry->GetBooleanValueDef("Basic.WasRunBefore", false)) {
            if (LocalRegistry->GetBooleanValueDef("TipOfDay.ShowTips", true)) {
                ShowTipOfDay();
            }
        } else {
            ShowWelcome();
            ApplyView();
            LocalRegistry->SetBooleanValue("Basic.WasRunBefore", true);
        }
    }
    update();
    if (LocalRegistry->GetBooleanValueDef("Basic.LoxelExtra", false)) {
        sepModules->setVisible(false);
        actConvertModules->setVisible(false);
        actManageModules->setVisible(false);
    }
    NotYetReady = false;
    fileTimer->start(kFirstTickMs);
}

void THauptfenster::LoadLanguage() {
    TTranslator& translator = GlobalTranslator();
    translator.ScanForLanguages(GetProgramFolder());
    const bool extra = LocalRegistry->GetBooleanValueDef("Basic.LoxelExtra", false);
    const std::string wanted =
        LocalRegistry->GetStringValueDef("Basic.Language", extra ? "DeutschBranded" : "Deutsch");
    for (const std::string& entry : translator.LanguageList) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos || entry.compare(0, equals, wanted) != 0) {
            continue;
        }
        try {
            translator.LoadLanguage(entry.substr(equals + 1));
        } catch (const ELanguageFileError& error) {
            AppLog.Add(std::string("Language ") + wanted + " not loaded: " + error.what());
        }
        break;
    }
    // Qt's own dialogs speak the same language.
    InstallQtTranslations(ChosenLanguageCode());
}

void THauptfenster::Retranslate() {
    TranslateWidget(this);
    TranslateWidget(pieceList);
    TranslateWidget(positionInfo);
    TranslateWidget(drawTools);
    for (TPlanEditForm* form : PlanWindows()) {
        form->Retranslate();
    }
    menuReopen->setTitle(QString::fromStdString(TranslateDef("[Reopen]", "Neu öffnen")));
    // The toolbars' titles name them in the menu that shows and hides them.
    topToolbar->setWindowTitle(QString::fromStdString(TranslateDef("[TopToolbar]", "Werkzeugleiste")));
    sideToolbar->setWindowTitle(QString::fromStdString(TranslateDef("[SideToolbar]", "Linke Auswahl")));
    planFilter = QString::fromStdString(TranslateDef("[LoxelPlansFilter]", kDefaultPlanFilter));
}

void THauptfenster::TimerTick() {
    fileTimer->stop();
    if (firstScan) {
        firstScan = false;
        ProcessCommandLine();
        // After a crash the plans of that evening come before anything else.
        autosave->OfferRecovery();
        fileTimer->setInterval(kLaterTickMs);
    } else {
        if (!toLoadList.isEmpty()) {
            OpenFileByExtension(toLoadList.takeFirst());
        }
        if (nofChildsClosing > 0) {
            sideToolbar->update();
            statusPanel->update();
            --nofChildsClosing;
        }
    }
    if (!shuttingDown) {
        fileTimer->start();
    }
}

void THauptfenster::ProcessCommandLine() {
    // "/p": every plan named after it is printed through the print preview
    // right after it is opened.
    bool printOpened = false;
    for (const QString& argument : commandLine) {
        const std::string text = argument.trimmed().toStdString();
        if (IsDevSwitch(text)) {
            continue;
        }
        if (IsPrintSwitch(text)) {
            printOpened = true;
            continue;
        }
        if (IsSwitchArgument(text)) {
            AppLog.Add("Unknown command line switch ignored: " + text);
            continue;
        }
        const QString fileName = QString::fromStdString(WithDefaultPlanExtension(argument.toStdString()));
        if (QFileInfo::exists(fileName)) {
            TPlanEditForm* form = OpenFileByExtension(fileName);
            if (printOpened && form != nullptr && form == ActivePlan()) {
                PrintPlan(false);
            }
        } else {
            AppLog.Add("File of the command line not found: " + fileName.toStdString());
        }
    }
}

void THauptfenster::SecondInstanceLoadFile(const QString& argument) {
    if (!IsSwitchArgument(argument.toStdString())) {
        toLoadList.append(argument);
    }
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
}

void THauptfenster::closeEvent(QCloseEvent* event) {
    // Every plan window asks about its own unsaved changes; one that is kept
    // keeps the program running.
    mdiArea->closeAllSubWindows();
    if (!PlanWindows().isEmpty()) {
        event->ignore();
        return;
    }
    StoreSizeAndPlace();
    // No floating window may keep the program alive once the main window goes.
    pieceList->hide();
    positionInfo->hide();
    drawTools->hide();
    if (TTransAssi* assistant = TTransAssi::Instance()) {
        assistant->hide();
    }
    fileTimer->stop();
    event->accept();
}

void THauptfenster::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    const int view = LocalRegistry->GetIntValueDef("Views.Default", 0);
    const bool wanted = view != 3 || LocalRegistry->GetBooleanValueDef("Views.StatusBar", true);
    statusBar()->setVisible(wanted && height() > kStatusBarMinWindowHeight);
}

void THauptfenster::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void THauptfenster::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            OpenFileByExtension(url.toLocalFile());
        }
    }
}

bool THauptfenster::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the side toolbar shows or hides the exception
    // picture by hand.
    if (watched == sidePanel && event->type() == QEvent::MouseButtonDblClick) {
        ShowExceptionDistractor = !ShowExceptionDistractor;
        exceptionPicture->setVisible(ShowExceptionDistractor);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void THauptfenster::ShowExceptionPicture(bool visible) {
    ShowExceptionDistractor = visible;
    exceptionPicture->setVisible(visible);
    exceptionPicture->repaint();
}
