/*
 * Builds the "Module Auswählen..." dialog as a view over `logic`. Every user action, whether in
 * the filter combos, the All and Preferred check lists, the activated list or the tabs, is passed
 * to logic, and ShowState then redraws the widgets from logic. While ShowState writes widgets,
 * showingState makes the change signals this causes return without reaching logic. The size and
 * place are read from LocalRegistry when the dialog is built and written back on every close. The
 * export and catalogue buttons call the static hooks exportModuleList and printCatalogues.
 */
#include "UModuleSelectDLG.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

namespace {

// The starting size; a stored size from RestorePlacement replaces it.
constexpr int kDesignWidth = 440;
constexpr int kDesignHeight = 520;

// Tab positions; hidden pages keep theirs.
constexpr int kAllTabIndex = 0;
constexpr int kPrefTabIndex = 1;
constexpr int kExportTabIndex = 2;

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// Maps All, and any other value, to the first tab.
int TabIndexOf(TModuleSelectPage page) {
    switch (page) {
        case TModuleSelectPage::Preferred:
            return kPrefTabIndex;
        case TModuleSelectPage::ExportText:
            return kExportTabIndex;
        case TModuleSelectPage::All:
            break;
    }
    return kAllTabIndex;
}

// Any index other than the preferred and export tabs, such as -1, maps back to All.
TModuleSelectPage PageOfTab(int tabIndex) {
    if (tabIndex == kPrefTabIndex) {
        return TModuleSelectPage::Preferred;
    }
    return tabIndex == kExportTabIndex ? TModuleSelectPage::ExportText : TModuleSelectPage::All;
}

QComboBox* NewFilterBox(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // Typing must not add items, and the inline completion would turn "b"
    // into the first manufacturer beginning with it, defeating the quick
    // choice that selects only when the typed text is unambiguous.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    return box;
}

QListWidget* NewList(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

QPushButton* NewButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Return in a filter's edit field confirms the typed text; it must not
    // close the dialog.
    button->setAutoDefault(false);
    return button;
}

// The page is created without a parent; insertTab reparents it into the tab widget.
QWidget* PageWith(const char* name, QWidget* content) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(content);
    return page;
}

// A frame counts as visible if it overlaps any screen's available area, even by one pixel.
bool OnSomeScreen(const QRect& frame) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(frame)) {
            return true;
        }
    }
    return false;
}

}  // namespace

TSelectModuleDLG::TSelectModuleDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ModuleSelectDLG"));
    setWindowTitle(QStringLiteral("Module Auswählen..."));
    // Controls must exist before RestorePlacement reads the layout's minimumSizeHint.
    CreateControls();
    RestorePlacement();
    // Filled before ConnectControls, so the index change from adding the first item does not reach
    // logic.
    for (const std::string& item : logic.ManufacturerItems()) {
        Manufacturer->addItem(ToQt(item));
    }
    for (const std::string& item : logic.GaugeItems()) {
        Gauge->addItem(ToQt(item));
    }
    ShowState();
    ConnectControls();
    TranslateWidget(this);
    // Last, so the boxes end with no selected item and the translated caption as edit text;
    // signals are blocked, so logic keeps its own selection.
    ShowFilterCaptions();
}

TSelectModuleDLG::~TSelectModuleDLG() = default;

// Empty until the caller assigns them; both are static, so every dialog shares them.
std::function<void(QWidget*, const std::string&)> TSelectModuleDLG::exportModuleList;
std::function<void(QWidget*, const std::vector<std::string>&)> TSelectModuleDLG::printCatalogues;

void TSelectModuleDLG::CreateControls() {
    Manufacturer = NewFilterBox("Manufacturer", this);
    Gauge = NewFilterBox("Gauge", this);

    CheckListBox1 = NewList("CheckListBox1", this);
    PrefModulesCLB = NewList("PrefModulesCLB", this);

    FileNameEdit = new QLineEdit(ToQt(logic.ExportFileName()), this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    HTMLCBX = new QCheckBox(QStringLiteral("HTML"), this);
    HTMLCBX->setObjectName(QStringLiteral("HTMLCBX"));
    HTMLCBX->setChecked(logic.ExportAsHtml());
    GoBtn = NewButton("GoBtn", QStringLiteral("Los..."), this);
    // The button follows whether the hook is set when the dialog is built; assigning it later does
    // not enable an existing dialog's button.
    GoBtn->setEnabled(static_cast<bool>(exportModuleList));
    PrintCatalogueBtn = NewButton("PrintCatalogueBtn", QStringLiteral("Katalog"), this);
    PrintCatalogueBtn->setEnabled(static_cast<bool>(printCatalogues));
    auto* exportContent = new QWidget;
    auto* exportLayout = new QVBoxLayout(exportContent);
    exportLayout->setContentsMargins(0, 0, 0, 0);
    exportLayout->addWidget(FileNameEdit);
    exportLayout->addWidget(HTMLCBX);
    exportLayout->addWidget(GoBtn, 0, Qt::AlignLeft);
    exportLayout->addWidget(PrintCatalogueBtn, 0, Qt::AlignLeft);
    exportLayout->addStretch();

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl1"));
    AllTab = PageWith("AllTab", CheckListBox1);
    PrefTab = PageWith("PrefTab", PrefModulesCLB);
    ExportTextTab = PageWith("ExportTextTab", exportContent);
    PageControl->insertTab(kAllTabIndex, AllTab, QStringLiteral("Alle"));
    PageControl->insertTab(kPrefTabIndex, PrefTab, QStringLiteral("Bevorzugte"));
    PageControl->insertTab(kExportTabIndex, ExportTextTab, QStringLiteral("Modulliste"));

    ActivatedLabel = new QLabel(QStringLiteral("Übersicht aktivierte Module:"), this);
    ActivatedLabel->setObjectName(QStringLiteral("ActivatedLabel"));
    ActivatedList = NewList("ActivatedList", this);
    ActivatedLabel->setBuddy(ActivatedList);

    OKBtn = NewButton("OKBtn", QStringLiteral("OK"), this);
    CancelBtn = NewButton("CancelBtn", QStringLiteral("Abbrechen"), this);

    auto* filters = new QHBoxLayout;
    filters->addWidget(Manufacturer, 1);
    filters->addWidget(Gauge, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(PageControl, 3);
    layout->addWidget(ActivatedLabel);
    layout->addWidget(ActivatedList, 2);
    layout->addLayout(buttons);
    resize(kDesignWidth, kDesignHeight);
}

void TSelectModuleDLG::ConnectControls() {
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Changes caused by ShowState or by a quick choice do not reach logic: the first are filtered
    // by showingState, the second come with signals blocked.
    connect(Manufacturer, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showingState) {
            logic.SelectManufacturer(index);
            ShowState();
        }
    });
    connect(Gauge, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showingState) {
            logic.SelectGauge(index);
            ShowState();
        }
    });
    // Keys reach the combo box, which hands them to its edit field directly;
    // the edit field is watched too for the case it has the focus itself.
    for (QComboBox* box : {Manufacturer, Gauge}) {
        // lineEdit exists because NewFilterBox made the box editable.
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }

    // itemChanged also fires for setCheckState in ShowCheckList; CheckStateChanged returns early
    // then through showingState.
    connect(CheckListBox1, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { CheckStateChanged(TModuleCheckList::All, item); });
    connect(PrefModulesCLB, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { CheckStateChanged(TModuleCheckList::Preferred, item); });
    connect(CheckListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { CheckListDoubleClicked(TModuleCheckList::All, item); });
    connect(PrefModulesCLB, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { CheckListDoubleClicked(TModuleCheckList::Preferred, item); });
    connect(ActivatedList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        logic.DoubleClickActivated(ActivatedList->row(item));
        ShowState();
    });
    connect(PageControl, &QTabWidget::currentChanged, this, &TSelectModuleDLG::PageChanged);

    // textEdited ignores the setText at the HTML toggle, so a derived name does not echo back.
    connect(FileNameEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { logic.SetExportFileName(text.toStdString()); });
    connect(GoBtn, &QPushButton::clicked, this, [this] {
        if (exportModuleList) {
            exportModuleList(this, logic.ExportFileName());
        }
    });
    connect(PrintCatalogueBtn, &QPushButton::clicked, this, [this] {
        if (printCatalogues) {
            printCatalogues(this, logic.ActivatedList());
        }
    });
    // logic may derive a different file name for the chosen format, so the edit is refreshed from
    // it.
    connect(HTMLCBX, &QCheckBox::toggled, this, [this](bool html) {
        logic.SetExportAsHtml(html);
        FileNameEdit->setText(ToQt(logic.ExportFileName()));
    });
}

// ------------------------------------------------------------------ the caller's side

void TSelectModuleDLG::SetActiveModules(const std::vector<std::string>& names) {
    logic.SetActiveModules(names);
    ShowState();
}

std::vector<std::string> TSelectModuleDLG::ActivatedNames() const {
    return logic.ActivatedList();
}

void TSelectModuleDLG::HidePreferredPage() {
    logic.HidePreferredPage();
    ShowState();
}

// ------------------------------------------------------------------ place and size

void TSelectModuleDLG::RestorePlacement() {
    const int width = LocalRegistry->GetIntValueDef(kWidthKey, this->width());
    const int height = LocalRegistry->GetIntValueDef(kHeightKey, this->height());
    // The stored size defaults to the current size and is kept at least at minimumSizeHint, so a
    // tiny stored size cannot cut off controls.
    resize(std::max(width, minimumSizeHint().width()), std::max(height, minimumSizeHint().height()));
    // Without a stored place the window system centres the dialog on its
    // parent, which serves better than the corner of the screen. A place that
    // no screen shows any more (a monitor was removed) is not taken either.
    if (LocalRegistry->IndexOfName(kLeftKey) < 0 || LocalRegistry->IndexOfName(kTopKey) < 0) {
        return;
    }
    const QPoint place(LocalRegistry->GetIntValueDef(kLeftKey, x()),
                       LocalRegistry->GetIntValueDef(kTopKey, y()));
    // Example: a stored place of (3000, 100) with only one 1920-wide screen overlaps no screen, so
    // the dialog stays where it was placed.
    if (OnSomeScreen(QRect(place, size()))) {
        move(place);
    }
}

void TSelectModuleDLG::StorePlacement() {
    // Stored on every close, whether accepted or cancelled.
    LocalRegistry->SetIntValue(kHeightKey, height());
    LocalRegistry->SetIntValue(kWidthKey, width());
    LocalRegistry->SetIntValue(kTopKey, y());
    LocalRegistry->SetIntValue(kLeftKey, x());
}

void TSelectModuleDLG::done(int result) {
    StorePlacement();
    QDialog::done(result);
}

// ------------------------------------------------------------------ events

void TSelectModuleDLG::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on each show, so every exec hands DevSwitchSet() to logic afresh before redrawing.
    logic.Activate(DevSwitchSet());
    ShowState();
}

bool TSelectModuleDLG::eventFilter(QObject* watched, QEvent* event) {
    // The key has reached the edit field when it is released, so the text
    // read here includes it.
    QComboBox* box = nullptr;
    if (watched == Manufacturer || watched == Manufacturer->lineEdit()) {
        box = Manufacturer;
    } else if (watched == Gauge || watched == Gauge->lineEdit()) {
        box = Gauge;
    }
    // Only key releases are acted on. The event is passed on unchanged, so typing is never
    // swallowed.
    if (box != nullptr && event->type() == QEvent::KeyRelease) {
        const std::string typed = box->currentText().toStdString();
        const bool chosen =
            box == Manufacturer ? logic.QuickChooseManufacturer(typed) : logic.QuickChooseGauge(typed);
        if (chosen) {
            // logic already holds the quick choice, so the box shows it with signals blocked
            // rather than sending it again.
            ShowFilterSelection(box, box == Manufacturer ? logic.ManufacturerIndex() : logic.GaugeIndex());
            ShowState();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSelectModuleDLG::CheckStateChanged(TModuleCheckList which, QListWidgetItem* item) {
    if (showingState) {
        return;
    }
    // The row is taken from the item's own list, and which tells logic which list it belongs to.
    logic.SetChecked(which, item->listWidget()->row(item), item->checkState() == Qt::Checked);
    ShowState();
}

void TSelectModuleDLG::CheckListDoubleClicked(TModuleCheckList which, QListWidgetItem* item) {
    // Double-clicks come only from the user, so no showingState check is needed.
    logic.DoubleClickItem(which, item->listWidget()->row(item));
    ShowState();
}

void TSelectModuleDLG::PageChanged(int tabIndex) {
    // setCurrentIndex and setTabVisible in ShowPages emit currentChanged; this guard keeps those
    // from turning into page changes in logic.
    if (showingState) {
        return;
    }
    logic.ChangePage(PageOfTab(tabIndex));
    ShowState();
}

// ------------------------------------------------------------------ showing the state

void TSelectModuleDLG::ShowFilterCaptions() {
    const QSignalBlocker manufacturerBlocker(Manufacturer);
    const QSignalBlocker gaugeBlocker(Gauge);
    Manufacturer->setCurrentIndex(-1);
    Manufacturer->setEditText(ToQt(TranslateDef("[Manufacturer]", "Hersteller")));
    Gauge->setCurrentIndex(-1);
    Gauge->setEditText(ToQt(TranslateDef("[Gauge]", "Massstab")));
}

void TSelectModuleDLG::ShowFilterSelection(QComboBox* box, int index) {
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index);
}

void TSelectModuleDLG::ShowState() {
    // The previous flag is restored rather than cleared, so a ShowState nested inside another does
    // not end the outer one's protection.
    const bool wasShowing = showingState;
    showingState = true;
    ShowPages();
    ShowCheckList(CheckListBox1, TModuleCheckList::All);
    ShowCheckList(PrefModulesCLB, TModuleCheckList::Preferred);
    ShowActivatedList();
    showingState = wasShowing;
}

void TSelectModuleDLG::ShowPages() {
    // Tabs are hidden rather than removed, so the fixed tab indices stay valid.
    PageControl->setTabVisible(kPrefTabIndex, logic.PreferredPageVisible());
    PageControl->setTabVisible(kExportTabIndex, logic.ExportPageVisible());
    PageControl->setCurrentIndex(TabIndexOf(logic.ActivePage()));
}

void TSelectModuleDLG::ShowCheckList(QListWidget* list, TModuleCheckList which) {
    const std::vector<TModuleCheckItem>& items = logic.Items(which);
    // Rebuilds only when the count or any name differs. Example: the same three names with one
    // check changed only update the check states.
    bool sameNames = list->count() == static_cast<int>(items.size());
    for (int i = 0; sameNames && i < list->count(); ++i) {
        sameNames = list->item(i)->text() == ToQt(items[static_cast<std::size_t>(i)].name);
    }
    // Rebuilding only when the names changed keeps the user's place in the
    // list while checking.
    if (!sameNames) {
        list->clear();
        for (const TModuleCheckItem& entry : items) {
            auto* item = new QListWidgetItem(ToQt(entry.name), list);
            // User-checkable, so clicking a check box emits itemChanged.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < list->count(); ++i) {
        list->item(i)->setCheckState(items[static_cast<std::size_t>(i)].checked ? Qt::Checked
                                                                                : Qt::Unchecked);
    }
}

void TSelectModuleDLG::ShowActivatedList() {
    // The selected row is kept across the rebuild and clamped to the new end. Example: row 5 with
    // three entries left becomes row 2.
    const int current = ActivatedList->currentRow();
    ActivatedList->clear();
    for (const std::string& name : logic.ActivatedList()) {
        ActivatedList->addItem(ToQt(name));
    }
    if (ActivatedList->count() > 0 && current >= 0) {
        ActivatedList->setCurrentRow(std::min(current, ActivatedList->count() - 1));
    }
}

// ------------------------------------------------------------------ convenience

std::optional<std::vector<std::string>> ChooseModulesWithDialog(QWidget* parent,
                                                                const std::vector<std::string>& active) {
    TSelectModuleDLG dialog(parent);
    // Set before exec, so logic.Activate in showEvent runs after the active modules are known.
    dialog.SetActiveModules(active);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.ActivatedNames();
}
