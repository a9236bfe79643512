// Building the main window's menus, toolbars and status bar. Every command
// carries an object name so that the language files reach its caption and
// hint.

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <string_view>

#include "Main.h"
#include "UPaintBox.h"
#include "UTimerSpeedButton.h"
#include "UToolIcons.h"

namespace {

// Commands whose work belongs to parts of the planner that are not in this
// version carry this mark: they are shown so the menus look complete, and
// stay disabled whatever the command state says.
const char* const kNotBuiltProperty = "loxelNotBuilt";

// The Einfügen items this version carries out.
bool IsBuiltInsertItem(std::string_view objectName) {
    // The match is exact and case-sensitive. All nine items in the Einfügen table in
    // BuildEditMenus are listed here, so none of them is marked now. A name added to that table
    // but not here comes out disabled.
    for (std::string_view built : {"InsertObjRepItem", "NewArcItem", "NewLineItem", "NewBezierItem",
                                   "NewRoomTableItem", "ReferencePointItem", "NewBuildingItem", "NewTreeItem",
                                   "SpecialObjectItem"}) {
        if (objectName == built) {
            return true;
        }
    }
    return false;
}

// One kind button's texts: the object name the language files use, the caption, and the tooltip.
struct TKindButton {
    const char* objectName;
    const char* caption;
    const char* hint;
};

// Order = rail kind 0..7 of SetCurrentRailType.
const TKindButton kKindButtons[] = {
    {"KindStraight", "Gerade", "Gerades Gleis"},
    {"KindCurve", "Bogen", "Gebogenes Gleis"},
    {"KindSwitch", "Weiche", "Weiche"},
    {"KindCrossing", "Kreuzung", "Kreuzung"},
    {"KindCrossingSwitch", "DKW", "Doppelkreuzungsweiche"},
    {"KindSpecial", "Spezial", "Spezialgleis"},
    {"KindFlex", "Flex", "Flexgleis"},
    {"KindConnection", "Verbinder", "Verbindungsgleis"},
};

}  // namespace

// The action is parented to the window, which owns it. An empty hint leaves both the tooltip and
// the status tip unset, as for SaveAsItem.
QAction* THauptfenster::NewAction(const char* objectName, const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromUtf8(objectName));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    return action;
}

// There are two modes. With mirroredAction, the default action supplies the text, icon, tips,
// enabled state and click, and caption and hint are ignored. Without it, the button shows caption
// and hint itself and must be enabled on its own. Either way the toolbar's holder action is named
// after the button plus "Holder", e.g. SaveButtonHolder.
QToolButton* THauptfenster::NewButton(QToolBar* bar, const char* objectName, const QString& caption,
                                      const QString& hint, QAction* mirroredAction) {
    auto* button = new QToolButton(bar);
    if (mirroredAction != nullptr) {
        button->setDefaultAction(mirroredAction);
    }
    button->setObjectName(QString::fromUtf8(objectName));
    if (mirroredAction == nullptr) {
        button->setText(caption);
        button->setToolTip(hint);
    }
    button->setAutoRaise(true);
    // A widget in a toolbar is shown and hidden through its holder action.
    QAction* holder = bar->addWidget(button);
    holder->setObjectName(QString::fromUtf8(objectName) + QStringLiteral("Holder"));
    return button;
}

// The property is set before disabling, so this call and every later SetCommandEnabled call leave
// the command disabled.
void THauptfenster::MarkNotBuilt(QObject* command) {
    command->setProperty(kNotBuiltProperty, true);
    SetCommandEnabled(command, false);
}

// A null command is ignored. Only a QAction or a QWidget is changed; any other QObject passes
// through untouched. For example, on = true with the mark set still gives disabled.
void THauptfenster::SetCommandEnabled(QObject* command, bool on) {
    if (command == nullptr) {
        return;
    }
    // An unmarked command has no such property; the invalid QVariant reads as false, so the
    // command simply follows on.
    const bool enabled = on && !command->property(kNotBuiltProperty).toBool();
    if (auto* action = qobject_cast<QAction*>(command)) {
        action->setEnabled(enabled);
    } else if (auto* widget = qobject_cast<QWidget*>(command)) {
        widget->setEnabled(enabled);
    }
}

// Needs topToolbar, so it only works after BuildTopToolbar. Hiding the holder lets the toolbar
// close the gap. A button the top toolbar does not hold is hidden directly instead.
void THauptfenster::SetToolButtonVisible(QToolButton* button, bool visible) {
    for (QAction* holder : topToolbar->actions()) {
        if (topToolbar->widgetForAction(holder) == button) {
            holder->setVisible(visible);
            return;
        }
    }
    button->setVisible(visible);
}

// The call order fixes the menu bar's order from left to right: Datei, Bearbeiten, Einfügen,
// Ansicht, Extras, Fenster, Hilfe. BuildTopToolbar mirrors actions made here, so this must run
// first.
void THauptfenster::BuildActions() {
    BuildFileMenu();
    BuildEditMenus();
    BuildViewMenu();
    BuildExtrasMenu();
    BuildWindowAndHelpMenus();
}

void THauptfenster::BuildFileMenu() {
    QStyle* st = style();
    actNewPlan = NewAction("NewPlanItem", QStringLiteral("&Neuer Plan ..."), QStringLiteral("Neuer Plan"));
    actNewPlan->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    actNewPlan->setShortcut(QKeySequence::New);
    actOpenSample = NewAction("OpenSampleItem", QStringLiteral("&Beispiel öffnen..."),
                              QStringLiteral("Beispiel Plan öffnen"));
    actOpenSample->setIcon(st->standardIcon(QStyle::SP_DirHomeIcon));
    actOpenPlan =
        NewAction("OpenPlanItem", QStringLiteral("&Plan öffnen ..."), QStringLiteral("Einen Plan öffnen"));
    actOpenPlan->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    actOpenPlan->setShortcut(QKeySequence::Open);
    actSave = NewAction("SaveItem", QStringLiteral("Plan speichern"), QStringLiteral("Den Plan speichern"));
    actSave->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    actSave->setShortcut(QKeySequence::Save);
    actSaveAs = NewAction("SaveAsItem", QStringLiteral("Plan speichern unter ..."));
    actExportPlan =
        NewAction("ExportPlanItem", QStringLiteral("Plan e&xportieren ..."), QStringLiteral("Exportieren"));
    actImportContour = NewAction("ImportContourItem", QStringLiteral("Umrisse &Importieren ..."));
    actPrint = NewAction("PrintItem", QStringLiteral("&Drucken ..."), QStringLiteral("Den Plan drucken"));
    actPrintSelection = NewAction("PrintSelectionItem", QStringLiteral("&Auswahl drucken ..."));
    actClosePlan = NewAction("ClosePlanItem", QStringLiteral("&Plan schliessen"));
    actExit = NewAction("ExitItem", QStringLiteral("&Beenden"));

    // The reopen submenu is created empty; nothing in this method adds entries to it.
    menuFile = menuBar()->addMenu(QStringLiteral("&Datei"));
    menuFile->setObjectName(QStringLiteral("FileMenu"));
    menuFile->addAction(actNewPlan);
    menuFile->addAction(actOpenSample);
    menuFile->addAction(actOpenPlan);
    menuReopen = menuFile->addMenu(QStringLiteral("Plan e&rneut öffnen"));
    menuReopen->setObjectName(QStringLiteral("ReopenMenu"));
    menuFile->addSeparator();
    menuFile->addAction(actSave);
    menuFile->addAction(actSaveAs);
    menuFile->addAction(actExportPlan);
    menuFile->addAction(actImportContour);
    menuFile->addSeparator();
    menuFile->addAction(actPrint);
    menuFile->addAction(actPrintSelection);
    menuFile->addSeparator();
    menuFile->addAction(actClosePlan);
    menuFile->addSeparator();
    menuFile->addAction(actExit);
}

void THauptfenster::BuildEditMenus() {
    QStyle* st = style();
    actUndo = NewAction("UndoItem", QStringLiteral("&Rückgängig"), QStringLiteral("Rückgängig"));
    // Undo is bound to Ctrl+Z on every platform instead of the platform's standard key list.
    actUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actUndo->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    actRedo = NewAction("RedoItem", QStringLiteral("&Wiederholen"), QStringLiteral("Wiederholen"));
    // The platform's keys for redo, and both of the usual ones everywhere.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // If the platform list holds only Ctrl+Y, Ctrl+Shift+Z is appended, giving both. The contains
    // check keeps each sequence in the list once.
    for (const QKeySequence& usual :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        if (!redoKeys.contains(usual)) {
            redoKeys << usual;
        }
    }
    actRedo->setShortcuts(redoKeys);
    actRedo->setIcon(st->standardIcon(QStyle::SP_ArrowForward));
    actCut = NewAction("CutItem", QStringLiteral("&Ausschneiden"), QStringLiteral("Ausschneiden"));
    actCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    actCopy = NewAction("CopyItem", QStringLiteral("&Kopieren"), QStringLiteral("Kopieren"));
    actCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    actPaste = NewAction("PasteItem", QStringLiteral("&Einfügen"), QStringLiteral("Einfügen"));
    actPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    actDelete = NewAction("DeleteItem", QStringLiteral("&Löschen"), QStringLiteral("Löschen"));
    actDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    // The same icon functions dress the matching top toolbar buttons, so menu and toolbar look
    // alike.
    actDelete->setIcon(DeleteIcon());
    actCut->setIcon(CutIcon());
    actCopy->setIcon(CopyIcon());
    actPaste->setIcon(PasteIcon());
    actSelectionToClipboard =
        NewAction("SelectionToClipboardItem", QStringLiteral("In Windows Zwischenablage kopieren"));
    actColor = NewAction("ColorItem", QStringLiteral("&Farbe ..."));

    menuEdit = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    menuEdit->setObjectName(QStringLiteral("EditMenu"));
    menuEdit->addAction(actUndo);
    menuEdit->addAction(actRedo);
    menuEdit->addSeparator();
    menuEdit->addAction(actCut);
    menuEdit->addAction(actCopy);
    menuEdit->addAction(actPaste);
    menuEdit->addAction(actDelete);
    menuEdit->addSeparator();
    menuEdit->addAction(actSelectionToClipboard);
    menuEdit->addAction(actColor);

    menuInsert = menuBar()->addMenu(QStringLiteral("Ein&fügen"));
    menuInsert->setObjectName(QStringLiteral("InsertMenu"));
    // The table drives the order of items, the separator placement, the built-or-not check and
    // insertActions.
    struct TInsertItem {
        const char* objectName;
        const char* caption;
        bool separatorBefore;
    };
    const TInsertItem items[] = {
        {"NewArcItem", "&Bogensegment ...", false},
        {"NewLineItem", "&Liniensegment ...", false},
        {"NewBezierItem", "&Beziersegment ...", false},
        {"NewBuildingItem", "&Gebäude ...", true},
        {"NewTreeItem", "B&aum ...", false},
        {"InsertObjRepItem", "&Aus Objektablage ...", false},
        {"NewRoomTableItem", "&Tisch Assistent...", false},
        {"SpecialObjectItem", "&Spezial Objekt...", false},
        {"ReferencePointItem", "&Referenzpunkt", false},
    };
    for (const TInsertItem& item : items) {
        if (item.separatorBefore) {
            menuInsert->addSeparator();
        }
        QAction* action = NewAction(item.objectName, QString::fromUtf8(item.caption));
        menuInsert->addAction(action);
        if (!IsBuiltInsertItem(item.objectName)) {
            MarkNotBuilt(action);
        }
        // insertActions keeps table order. ConnectSceneryCommands and ConnectSettingsCommands look
        // up their actions in it by object name.
        insertActions.push_back(action);
    }
    // Index 7 is SpecialObjectItem in table order (0 is NewArcItem, 8 is ReferencePointItem);
    // reordering the table changes which action this picks.
    actSpecialObject = insertActions[7];
}

void THauptfenster::BuildViewMenu() {
    menuView = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    menuView->setObjectName(QStringLiteral("ViewMenu"));
    // In the exclusive group, checking one view unchecks the others; none of the four is checked
    // here.
    auto* viewGroup = new QActionGroup(this);
    viewGroup->setExclusive(true);
    const char* const names[] = {"ViewSimpleItem", "ViewClassicItem", "ViewProfessionalItem",
                                 "ViewUserDefinedItem"};
    const char* const captions[] = {"Einfach", "Klassisch", "Profi", "BenutzerDefiniert"};
    // names and captions are parallel arrays; view 0..3 indexes both and actViews.
    for (int view = 0; view < 4; ++view) {
        actViews[view] = NewAction(names[view], QString::fromUtf8(captions[view]));
        actViews[view]->setCheckable(true);
        viewGroup->addAction(actViews[view]);
        menuView->addAction(actViews[view]);
    }
    menuView->addSeparator();
    actLeftToolbar = NewAction("LeftToolbarItem", QStringLiteral("Linke Auswahl"));
    actQuickPick = NewAction("QuickPickItem", QStringLiteral("Schnellauswahl"));
    actStatusBar = NewAction("StatusBarItem", QStringLiteral("Statusleiste"));
    // These three toggles share no group, so each one checks independently.
    for (QAction* toggle : {actLeftToolbar, actQuickPick, actStatusBar}) {
        toggle->setCheckable(true);
        menuView->addAction(toggle);
    }
    menuView->addSeparator();
    actTrainControls = NewAction("TrainControlsItem", QStringLiteral("&Zugsteuerung"));
    actTrainControls->setCheckable(true);
    menuView->addAction(actTrainControls);
}

void THauptfenster::BuildExtrasMenu() {
    menuExtras = menuBar()->addMenu(QStringLiteral("E&xtras"));
    menuExtras->setObjectName(QStringLiteral("ExtrasMenu"));
    actOptions = NewAction("OptionsItem", QStringLiteral("&Einstellungen ..."));
    actResetSettings = NewAction("ResetSettingsItem", QStringLiteral("&Einstellungen zurücksetzen"));
    actConvertModules = NewAction("ConvertModulesItem", QStringLiteral("Module Konvertieren ..."));
    actManageModules = NewAction("ManageModulesItem", QStringLiteral("Module Verwalten..."));
    menuExtras->addAction(actOptions);
    menuExtras->addAction(actResetSettings);
    actLayoutCheck = NewAction("LayoutCheckItem", QStringLiteral("&Anlage prüfen ..."),
                               QStringLiteral("Offene Enden, enge Radien und steile Steigungen finden"));
    menuExtras->addAction(actLayoutCheck);
    // The separator is kept as a named member, so code can reach it apart from the module items
    // that follow it.
    sepModules = menuExtras->addSeparator();
    sepModules->setObjectName(QStringLiteral("ModulesSeparator"));
    menuExtras->addAction(actConvertModules);
    menuExtras->addAction(actManageModules);
}

void THauptfenster::BuildWindowAndHelpMenus() {
    menuWindow = menuBar()->addMenu(QStringLiteral("&Fenster"));
    menuWindow->setObjectName(QStringLiteral("WindowMenu"));
    actTile = NewAction("TileItem", QStringLiteral("&Kacheln"));
    actCascade = NewAction("CascadeItem", QStringLiteral("&Ueberlappend"));
    actArrangeIcons = NewAction("ArrangeIconsItem", QStringLiteral("&Symbole anordnen"));
    menuWindow->addAction(actTile);
    menuWindow->addAction(actCascade);
    menuWindow->addAction(actArrangeIcons);

    menuHelp = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    menuHelp->setObjectName(QStringLiteral("HelpMenu"));
    actHelp = NewAction("HelpItem", QStringLiteral("&Inhalt"), QStringLiteral("Online Hilfe"));
    actHelp->setShortcut(QKeySequence(Qt::Key_F1));
    actHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    actTips = NewAction("TipsItem", QStringLiteral("&Tips anzeigen ..."));
    actAbout = NewAction("AboutItem", QStringLiteral("&Info ..."));
    menuHelp->addAction(actHelp);
    menuHelp->addAction(actTips);
    menuHelp->addAction(actAbout);
}

// Buttons that mirror an action share its enabled state; the others carry their own caption and
// are enabled through SetCommandEnabled on the button.
void THauptfenster::BuildTopToolbar() {
    topToolbar = addToolBar(QStringLiteral("Werkzeugleiste"));
    topToolbar->setObjectName(QStringLiteral("TopToolbar"));
    topToolbar->setMovable(false);
    QToolBar* bar = topToolbar;

    // Caption and hint are ignored here, because the mirrored action supplies them.
    NewButton(bar, "NewPlanButton", QString(), QStringLiteral("Neuer Plan"), actNewPlan);
    NewButton(bar, "OpenSampleButton", QString(), QStringLiteral("Beispiel Plan öffnen"), actOpenSample);
    NewButton(bar, "OpenPlanButton", QString(), QStringLiteral("Einen Plan öffnen"), actOpenPlan);
    btnSave = NewButton(bar, "SaveButton", QString(), QStringLiteral("Den Plan speichern"), actSave);
    // Export and Druck are separate buttons, not mirrors of actExportPlan and actPrint, so
    // enabling those actions does not reach them.
    btnExport =
        NewButton(bar, "ExportButton", QStringLiteral("Export"), QStringLiteral("Den Plan exportieren"));
    btnPrint = NewButton(bar, "PrintButton", QStringLiteral("Druck"), QStringLiteral("Den Plan drucken"));
    bar->addSeparator();
    btnCut = NewButton(bar, "CutButton", QStringLiteral("Ausschneiden"), QStringLiteral("Ausschneiden"));
    btnCut->setIcon(CutIcon());
    btnCopy = NewButton(bar, "CopyButton", QStringLiteral("Kopieren"), QStringLiteral("Kopieren"));
    btnCopy->setIcon(CopyIcon());
    btnPaste = NewButton(bar, "PasteButton", QStringLiteral("Einfügen"), QStringLiteral("Einfügen"));
    btnPaste->setIcon(PasteIcon());
    btnDelete = NewButton(bar, "DeleteButton", QStringLiteral("Löschen"), QStringLiteral("Löschen"));
    btnDelete->setIcon(DeleteIcon());
    btnUndo = NewButton(bar, "UndoButton", QStringLiteral("Rückgängig"), QStringLiteral("Rückgängig"));
    btnUndo->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    btnRedo = NewButton(bar, "RedoButton", QStringLiteral("Wiederholen"), QStringLiteral("Wiederholen"));
    btnRedo->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    bar->addSeparator();
    btnShowAll = NewButton(bar, "ShowAllButton", QStringLiteral("Alles"), QStringLiteral("Alles anzeigen"));
    btnShowAll->setIcon(ShowAllIcon());
    // The zoom buttons repeat while they are held.
    btnZoomIn = new TTimerSpeedButton(bar);
    // Added with addWidget and no named holder; SetToolButtonVisible still finds them through
    // widgetForAction.
    btnZoomOut = new TTimerSpeedButton(bar);
    const struct {
        TTimerSpeedButton* button;
        const char* name;
        const char* caption;
        const char* hint;
    } zooms[] = {{btnZoomIn, "ZoomInButton", "+", "Vergrössern/Näher"},
                 {btnZoomOut, "ZoomOutButton", "-", "Verkleinern/Weiter weg"}};
    for (const auto& zoom : zooms) {
        zoom.button->setObjectName(QString::fromUtf8(zoom.name));
        zoom.button->setText(QString::fromUtf8(zoom.caption));
        zoom.button->setToolTip(QString::fromUtf8(zoom.hint));
        zoom.button->SetTimeBtnState(TTimerSpeedButton::tbAllowTimer);
        // The icon is chosen by comparing pointers, since both buttons share the loop.
        zoom.button->setIcon(zoom.button == btnZoomIn ? ZoomInIcon() : ZoomOutIcon());
        bar->addWidget(zoom.button);
    }
    bar->addSeparator();
    btn3d = NewButton(bar, "View3dButton", QStringLiteral("3D"), QStringLiteral("3d Modus Aussenansicht"));
    btnCab = NewButton(bar, "CabButton", QStringLiteral("Führerstand"),
                       QStringLiteral("In den Modus für 3D Modus Führerstand"));
    btnHidden = NewButton(bar, "HiddenButton", QStringLiteral("H"), QStringLiteral("H"));
    btnWireFrame = NewButton(bar, "WireFrameButton", QStringLiteral("Draht"),
                             QStringLiteral("In den Modus für 3D darstellung wechseln"));
    btnStartAnimation =
        NewButton(bar, "StartAnimationButton", QStringLiteral("Start"), QStringLiteral("Animation starten"));
    btnStopAnimation = NewButton(bar, "StopAnimationButton", QStringLiteral("Stop"),
                                 QStringLiteral("Hält die Animation an (zum Bearbeiten empfohlen)"));
    bar->addSeparator();
    btnDrawTools =
        NewButton(bar, "DrawToolsButton", QStringLiteral("Werkzeuge"), QStringLiteral("Werkzeuge anzeigen"));
    btnPositionInfo = NewButton(bar, "PositionInfoButton", QStringLiteral("Position"),
                                QStringLiteral("Positionsinformationen"));
    btnPieceList = NewButton(bar, "PieceListButton", QStringLiteral("Liste"),
                             QStringLiteral("Schiene aus Liste auswählen"));
    // Tools, Position and Liste toggle independently, with no group.
    for (QToolButton* toggle : {btnDrawTools, btnPositionInfo, btnPieceList}) {
        toggle->setCheckable(true);
    }
    btnModules =
        NewButton(bar, "ModulesButton", QStringLiteral("M"), QStringLiteral("Verfügbare Module auswählen"));
    btnLayer = NewButton(bar, "LayerButton", QStringLiteral("Layer"), QStringLiteral("Layer"));
    btnTranslate =
        NewButton(bar, "TranslateButton", QStringLiteral("translate"), QStringLiteral("translate"));
    NewButton(bar, "HelpButton", QString(), QStringLiteral("Online Hilfe"), actHelp);

    // Hidden through their holders, so the toolbar leaves no gap for them.
    SetToolButtonVisible(btnHidden, false);
    SetToolButtonVisible(btnTranslate, false);
    // Start and stop take turns: stop shows only while the animation runs.
    SetToolButtonVisible(btnStopAnimation, false);
    // Draht is checkable but stays out of modeGroup, so it toggles apart from the three modes.
    for (QToolButton* radio : {btn3d, btnCab, btnHidden, btnWireFrame}) {
        radio->setCheckable(true);
    }
    // The group is owned by the window. Exactly one of 3D, Führerstand and H stays checked. H
    // starts checked while hidden, so neither visible mode button shows as pressed at first.
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->setExclusive(true);
    modeGroup->addButton(btn3d);
    modeGroup->addButton(btnCab);
    modeGroup->addButton(btnHidden);
    btnHidden->setChecked(true);
}

void THauptfenster::BuildSideToolbar() {
    sideToolbar = new QToolBar(QStringLiteral("Linke Auswahl"), this);
    sideToolbar->setObjectName(QStringLiteral("SideToolbar"));
    sideToolbar->setMovable(false);
    addToolBar(Qt::LeftToolBarArea, sideToolbar);

    sidePanel = new QWidget(sideToolbar);
    // The panel and its scroller stay unnamed, so the language files reach
    // the side toolbar's controls as "Hauptfenster.SideToolbar.<name>".
    auto* layout = new QVBoxLayout(sidePanel);
    // Margins of 2 pixels keep the controls close to the toolbar's edge.
    layout->setContentsMargins(2, 2, 2, 2);

    overviewBox = new TPaintBox(sidePanel);
    overviewBox->setObjectName(QStringLiteral("OverviewBox"));
    // The fixed sizes keep the paint boxes from resizing with the panel.
    overviewBox->setFixedSize(160, 120);
    overviewBox->setToolTip(QStringLiteral("Übersicht"));
    previewBox = new TPaintBox(sidePanel);
    previewBox->setObjectName(QStringLiteral("PreviewBox"));
    previewBox->setFixedSize(160, 100);
    previewBox->setToolTip(QStringLiteral("Dieses Gleis anfügen"));
    typeLabel = new QLabel(sidePanel);
    typeLabel->setObjectName(QStringLiteral("TypeLabel"));
    typeLabel->setWordWrap(true);
    infoLabel = new QLabel(sidePanel);
    infoLabel->setObjectName(QStringLiteral("InfoLabel"));
    infoLabel->setWordWrap(true);

    btnAddElement = new QToolButton(sidePanel);
    btnAddElement->setObjectName(QStringLiteral("AddElementButton"));
    btnAddElement->setText(QStringLiteral("Anfügen"));
    btnAddElement->setToolTip(QStringLiteral("Dieses Gleis anfügen"));

    // Two columns: kind k goes to row k/2, column k%2, so kind 5 (Spezial) sits at row 2, column
    // 1. The button id equals the kind, so the group's checked id is the rail kind 0..7. The bound
    // 8 matches the size of kKindButtons.
    auto* kinds = new QGridLayout;
    kindButtons = new QButtonGroup(this);
    kindButtons->setExclusive(true);
    for (int kind = 0; kind < 8; ++kind) {
        auto* button = new QToolButton(sidePanel);
        button->setObjectName(QString::fromUtf8(kKindButtons[kind].objectName));
        button->setText(QString::fromUtf8(kKindButtons[kind].caption));
        button->setToolTip(QString::fromUtf8(kKindButtons[kind].hint));
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        kindButtons->addButton(button, kind);
        kinds->addWidget(button, kind / 2, kind % 2);
    }

    // The warning label starts hidden and takes its place in the layout only once it is shown.
    exceptionPicture = new QLabel(QStringLiteral("⚠"), sidePanel);
    exceptionPicture->setObjectName(QStringLiteral("ExceptionPicture"));
    exceptionPicture->setAlignment(Qt::AlignCenter);
    exceptionPicture->setVisible(false);

    layout->addWidget(overviewBox);
    layout->addWidget(previewBox);
    layout->addWidget(typeLabel);
    layout->addWidget(infoLabel);
    layout->addWidget(btnAddElement);
    layout->addLayout(kinds);
    layout->addWidget(exceptionPicture);
    // The stretch holds the controls at the top when the panel is taller than they need.
    layout->addStretch();
    // In a low window the panel scrolls instead of keeping the window tall.
    auto* scroller = new QScrollArea(sideToolbar);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(sidePanel);
    // The width is the panel's preferred width plus the scroll bar's, so a vertical bar that
    // appears neither covers the controls nor calls for horizontal scrolling, which is switched
    // off.
    scroller->setFixedWidth(sidePanel->sizeHint().width() +
                            scroller->verticalScrollBar()->sizeHint().width());
    sideToolbar->addWidget(scroller);
    // The panel's events go through this window's eventFilter before the panel handles them.
    sidePanel->installEventFilter(this);
}

void THauptfenster::BuildStatusBar() {
    statusPanel = new TPaintBox(statusBar());
    statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    statusPanel->setMinimumSize(50, 18);
    // Stretch 1 lets the panel take the free width of the status bar; its minimum keeps it at
    // least 50 by 18 pixels.
    statusBar()->addWidget(statusPanel, 1);
    statusBar()->setSizeGripEnabled(true);
}
