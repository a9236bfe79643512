/*
 * Builds the program settings dialog. The constructor loads a TProgramOptions from the local
 * registry and builds six tab pages, then ShowValues copies the loaded values into the widgets.
 * Most edits stay in the widgets until accept runs TakeValues, checks the folders and stores
 * everything. The preferred-module checks are the exception: they write straight into
 * options.preferredMods. The log and object pages are filled only when their tab becomes current,
 * through PageShown. On the object page, choosing a repository loads it into the repository
 * member, and each object delete or rename saves that file at once and then reloads it.
 */
#include "UOptions.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "UElements.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "UModuleSelectDLG.h"
#include "UModules.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

namespace {

// The list always starts with this language, and language entries with the same name are skipped
// so it appears only once.
constexpr const char* kGerman = "Deutsch";

// QString::fromStdString reads the bytes as UTF-8.
QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// The object name makes the widget findable by name. Turning off autoDefault keeps a focused
// button from taking Enter, so Enter reaches OKBtn, the one button made default.
QPushButton* NewButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QCheckBox* NewCheck(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLabel* NewLabel(const char* name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// QSpinBox clamps setValue to the range, so a stored value outside it is shown as the nearest
// bound and TakeValues reads back that bound. For example, with a range of 0..10 a stored 15 shows
// as 10 and is saved as 10.
QSpinBox* NewSpin(const char* name, TIntRange range, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(range.min, range.max);
    return spin;
}

QListWidget* NewList(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

// The message for a folder the dialog refuses.
std::string FolderMessage(TFolderProblem problem, const std::string& folder) {
    // Each refused case gives its translated caption, a line break and the folder. None yields an
    // empty string, and accept only calls this when FirstUnusableFolder returned an index.
    switch (problem) {
        case TFolderProblem::Missing:
            return TranslateDef("[FolderMissing]", "Dieses Verzeichnis gibt es nicht:") + "\n" + folder;
        case TFolderProblem::NotAFolder:
            return TranslateDef("[FolderNotAFolder]", "Das ist kein Verzeichnis:") + "\n" + folder;
        case TFolderProblem::NotWritable:
            return TranslateDef("[FolderNotWritable]",
                                "In dieses Verzeichnis kann nicht geschrieben werden:") +
                   "\n" + folder;
        case TFolderProblem::None:
            break;
    }
    return {};
}

std::string AskNameWithDialog(QWidget* parent, const std::string& caption, const std::string& prompt,
                              const std::string& old) {
    // The text is trimmed and cancelling returns an empty string, so an answer of only spaces also
    // comes back empty, the value askName callers treat as cancelled.
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, ToQt(caption), ToQt(prompt), QLineEdit::Normal, ToQt(old), &ok);
    return ok ? text.trimmed().toStdString() : std::string();
}

}  // namespace

TOptionsDLG::TOptionsDLG(QWidget* parent, bool onlyPreferred) : QDialog(parent) {
    setObjectName(QStringLiteral("OptionsDLG"));
    setWindowTitle(QStringLiteral("Programm Einstellungen"));
    // The default askName captures this, so the input dialog is parented to the options dialog and
    // lives no longer than it.
    askName = [this](const std::string& caption, const std::string& prompt, const std::string& old) {
        return AskNameWithDialog(this, caption, prompt, old);
    };
    // allModules keeps every module name in GetModuleInfos order. It fills the preferred list and
    // is the set the Alle button copies.
    const TModuleInfoList infos = GetModuleInfos();
    for (int i = 0; i < infos.Count(); ++i) {
        allModules.push_back(infos.Strings(i));
    }
    // startLanguage keeps the language loaded at opening, so LanguageChanged can tell after accept
    // whether TakeValues picked another one.
    options.Load(*LocalRegistry, PreferredModules);
    startLanguage = options.language;

    // The pages must exist before the visibility calls, which find them with indexOf, and before
    // ShowValues, which writes into their widgets.
    OptionSelect = new QTabWidget(this);
    OptionSelect->setObjectName(QStringLiteral("OptionSelect"));
    PreferredPage = BuildPreferredPage();
    GeneralPage = BuildGeneralPage();
    PrintPage = BuildPrintPage();
    FoldersPage = BuildFoldersPage();
    LogPage = BuildLogPage();
    ObjectsPage = BuildObjectsPage();
    OptionSelect->addTab(PreferredPage, QStringLiteral("Bevorzugte Module"));
    OptionSelect->addTab(GeneralPage, QStringLiteral("Allgemein"));
    OptionSelect->addTab(PrintPage, QStringLiteral("Drucken/Exportieren"));
    OptionSelect->addTab(FoldersPage, QStringLiteral("Verzeichnisse"));
    OptionSelect->addTab(LogPage, QStringLiteral("Programm Log"));
    OptionSelect->addTab(ObjectsPage, QStringLiteral("Objekte verwalten"));
    // Only views 2 and 3 show Verzeichnisse and Programm Log, and onlyPreferred leaves only
    // Bevorzugte Module. For example, view 0 without onlyPreferred shows four tabs, view 3 shows
    // all six, and onlyPreferred shows one.
    const int view = LocalRegistry->GetIntValueDef("Views.Default", 0);
    const bool expert = view == 2 || view == 3;
    OptionSelect->setTabVisible(OptionSelect->indexOf(FoldersPage), expert && !onlyPreferred);
    OptionSelect->setTabVisible(OptionSelect->indexOf(LogPage), expert && !onlyPreferred);
    for (QWidget* page : {GeneralPage, PrintPage, ObjectsPage}) {
        OptionSelect->setTabVisible(OptionSelect->indexOf(page), !onlyPreferred);
    }
    // This is connected after the tabs are added, so the currentChanged fired by the first addTab
    // never reaches PageShown. The first page needs no lazy filling.
    connect(OptionSelect, &QTabWidget::currentChanged, this, &TOptionsDLG::PageShown);

    OKBtn = NewButton("OKBtn", QStringLiteral("OK"), this);
    // This is the one default button; every other button has autoDefault switched off by
    // NewButton.
    OKBtn->setDefault(true);
    CancelBtn = NewButton("CancelBtn", QStringLiteral("Abbrechen"), this);
    connect(OKBtn, &QPushButton::clicked, this, &TOptionsDLG::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TOptionsDLG::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(OptionSelect, 1);
    layout->addLayout(buttons);
    resize(560, 480);

    // ShowValues needs every page built. TranslateWidget runs after all pages and buttons exist.
    ShowValues();
    TranslateWidget(this);
}

TOptionsDLG::~TOptionsDLG() = default;

QWidget* TOptionsDLG::BuildPreferredPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("PrefModulesTab"));
    preferredModList = NewList("preferredModList", page);
    AllBtn = NewButton("AllBtn", QStringLiteral("Alle"), page);
    NoneBtn = NewButton("NoneBtn", QStringLiteral("Keine"), page);
    ByManufacturerBtn = NewButton("ByManufacturerBtn", QStringLiteral("Nach Hersteller wählen"), page);
    // Items are made checkable here without a state. ShowValues sets every check through
    // ShowPreferredChecks.
    for (const std::string& name : allModules) {
        auto* item = new QListWidgetItem(ToQt(name), preferredModList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    // itemChanged also fires while ShowPreferredChecks sets states. The showingPreferred flag lets
    // PreferredItemChanged tell those apart from user clicks.
    connect(preferredModList, &QListWidget::itemChanged, this, &TOptionsDLG::PreferredItemChanged);
    // A double click toggles the entry, as a click on its box does.
    connect(preferredModList, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // Alle copies every known module, then sorts the copy, because ShowPreferredChecks looks names
    // up with binary_search.
    connect(AllBtn, &QPushButton::clicked, this, [this] {
        options.preferredMods = allModules;
        SortPreferred(options.preferredMods);
        ShowPreferredChecks();
    });
    // With an empty list, every item is shown unchecked by the binary_search lookup.
    connect(NoneBtn, &QPushButton::clicked, this, [this] {
        options.preferredMods.clear();
        ShowPreferredChecks();
    });
    connect(ByManufacturerBtn, &QPushButton::clicked, this, &TOptionsDLG::ChooseByManufacturer);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AllBtn);
    buttons->addWidget(NoneBtn);
    buttons->addStretch();
    buttons->addWidget(ByManufacturerBtn);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(preferredModList, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* TOptionsDLG::BuildGeneralPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("GeneralTab"));
    ShowNewDlgCBX =
        NewCheck("ShowNewDlgCBX", QStringLiteral("Dialog beim Öffnen eines neuen Plans anzeigen"), page);
    ShowTipsCBX = NewCheck("ShowTipsCBX", QStringLiteral("Tipps des Tages anzeigen"), page);
    auto* group = new QGroupBox(QStringLiteral(" Wählen Sie Ihre Sprache aus "), page);
    group->setObjectName(QStringLiteral("LanguageGroup"));
    LanguageList = NewList("LanguageList", group);
    // German is built in; the other languages are the language files found.
    new QListWidgetItem(QString::fromLatin1(kGerman), LanguageList);
    // The program folder is scanned only when the translator has no languages yet; an already
    // filled list is reused.
    if (GlobalTranslator().LanguageList.empty()) {
        GlobalTranslator().ScanForLanguages(GetProgramFolder());
    }
    for (const std::string& entry : GlobalTranslator().LanguageList) {
        // The shown name is the text before the first '='. LanguageClicked passes the text after
        // it to LoadLanguage.
        const std::string name = entry.substr(0, entry.find('='));
        if (name != kGerman) {
            new QListWidgetItem(ToQt(name), LanguageList);
        }
    }
    // This uses itemClicked, not currentItemChanged, so ShowValues setting the current item loads
    // nothing; only a user click starts a preview.
    connect(LanguageList, &QListWidget::itemClicked, this, &TOptionsDLG::LanguageClicked);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(LanguageList);
    AutosaveMinutesSpin = NewSpin("AutosaveMinutesSpin", kAutosaveMinutesRange, page);
    auto* autosaveRow = new QFormLayout;
    autosaveRow->addRow(NewLabel("AutosaveMinutesLabel",
                                 QStringLiteral("Wiederherstellungskopie alle ... Minuten (0: nie):"), page),
                        AutosaveMinutesSpin);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(ShowNewDlgCBX);
    layout->addWidget(ShowTipsCBX);
    layout->addLayout(autosaveRow);
    layout->addWidget(group, 1);
    return page;
}

QWidget* TOptionsDLG::BuildPrintPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("PrintTab"));
    LinesBWCBX = NewCheck("LinesBWCBX", QStringLiteral("Schwarz Weiss Drucken"), page);
    PenWidthSpin = NewSpin("PenWidthSpin", kPenWidthRange, page);
    NRSizeSpin = NewSpin("NRSizeSpin", kNRSizeRange, page);
    auto* top = new QFormLayout;
    top->addRow(LinesBWCBX);
    top->addRow(NewLabel("PenWidthLabel", QStringLiteral("Strich Dicke:"), page), PenWidthSpin);
    top->addRow(NewLabel("NRSizeLabel", QStringLiteral("Grösse Seitennummern : "), page), NRSizeSpin);

    auto* group = new QGroupBox(QStringLiteral("Inventar Drucken"), page);
    group->setObjectName(QStringLiteral("InventoryGroup"));
    // The four margins share kMarginRange, and cell height and font height share kCellRange, so
    // they clamp alike.
    TopMarginSpin = NewSpin("TopMarginSpin", kMarginRange, group);
    LeftMarginSpin = NewSpin("LeftMarginSpin", kMarginRange, group);
    BottomMarginSpin = NewSpin("BottomMarginSpin", kMarginRange, group);
    RightMarginSpin = NewSpin("RightMarginSpin", kMarginRange, group);
    CellHeightSpin = NewSpin("CellHeightSpin", kCellRange, group);
    FontHeightSpin = NewSpin("FontHeightSpin", kCellRange, group);
    ShowPicturesCBX = NewCheck("ShowPicturesCBX", QStringLiteral("Schienenbilder drucken"), group);
    FileNameCBX = NewCheck("FileNameCBX", QStringLiteral("Inventar: Dateiname Drucken"), group);
    ExportHeaderCBX = NewCheck("ExportHeaderCBX", QStringLiteral("Inventar: Kopfzeilen Exportieren"), group);
    // Each grid row holds two label and spin pairs; the three check boxes span all four columns.
    auto* grid = new QGridLayout(group);
    grid->addWidget(NewLabel("TopMarginLabel", QStringLiteral("Oben :"), group), 0, 0);
    grid->addWidget(TopMarginSpin, 0, 1);
    grid->addWidget(NewLabel("LeftMarginLabel", QStringLiteral("Links :"), group), 0, 2);
    grid->addWidget(LeftMarginSpin, 0, 3);
    grid->addWidget(NewLabel("BottomMarginLabel", QStringLiteral("Unten :"), group), 1, 0);
    grid->addWidget(BottomMarginSpin, 1, 1);
    grid->addWidget(NewLabel("RightMarginLabel", QStringLiteral("Rechts :"), group), 1, 2);
    grid->addWidget(RightMarginSpin, 1, 3);
    grid->addWidget(NewLabel("CellHeightLabel", QStringLiteral("Zell-Höhe:"), group), 2, 0);
    grid->addWidget(CellHeightSpin, 2, 1);
    grid->addWidget(NewLabel("FontHeightLabel", QStringLiteral("Zellen Text:"), group), 2, 2);
    grid->addWidget(FontHeightSpin, 2, 3);
    grid->addWidget(ShowPicturesCBX, 3, 0, 1, 4);
    grid->addWidget(FileNameCBX, 4, 0, 1, 4);
    grid->addWidget(ExportHeaderCBX, 5, 0, 1, 4);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* TOptionsDLG::BuildFoldersPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("FoldersTab"));
    // Row i of these parallel arrays is also index i of options.folders and of EditedFolders,
    // which ChooseFolder and accept use, so all must stay in the same order.
    const char* const labelNames[] = {"PlanPathLabel", "ModulePathLabel", "PicturePathLabel",
                                      "RepositoryPathLabel"};
    const char* const captions[] = {"Pläne:", "Schienen Module:", "Bild Daten:", "Objekt Ablage:"};
    const char* const editNames[] = {"PlanPathEdit", "ModulePathEdit", "PicturePathEdit",
                                     "RepositoryPathEdit"};
    const char* const buttonNames[] = {"PlanPathBtn", "ModulePathBtn", "PicturePathBtn", "RepositoryPathBtn"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(editNames[i]));
        auto* button = NewButton(buttonNames[i], QStringLiteral("..."), page);
        // i is captured by value, so each button opens ChooseFolder for its own row.
        connect(button, &QPushButton::clicked, this, [this, i] { ChooseFolder(i); });
        grid->addWidget(NewLabel(labelNames[i], QString::fromUtf8(captions[i]), page), i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(button, i, 2);
        folderEdits.push_back(edit);
        folderButtons.push_back(button);
    }
    auto* note =
        NewLabel("FoldersNote",
                 QStringLiteral("Achtung: Ein leeres Feld stellt das Standardverzeichnis wieder her. "
                                "Die Dateien werden nicht verschoben; Module in einem neuen Verzeichnis "
                                "werden sofort gefunden."),
                 page);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}

QWidget* TOptionsDLG::BuildLogPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("LogTab"));
    // The list stays empty here; FillLog refills it each time the tab becomes current.
    LogList = NewList("LogList", page);
    SaveLogBtn = NewButton("SaveLogBtn", QStringLiteral("Speichern"), page);
    connect(SaveLogBtn, &QPushButton::clicked, this, &TOptionsDLG::SaveLog);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(LogList, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(SaveLogBtn);
    layout->addLayout(row);
    return page;
}

QWidget* TOptionsDLG::BuildObjectsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ObjectsTab"));
    RepositoryList = NewList("RepositoryList", page);
    ObjectList = NewList("ObjectList", page);
    DeleteRepositoryBtn = NewButton("DeleteRepositoryBtn", QStringLiteral("Löschen"), page);
    RenameRepositoryBtn = NewButton("RenameRepositoryBtn", QStringLiteral("Umbenennen"), page);
    DeleteObjectBtn = NewButton("DeleteObjectBtn", QStringLiteral("Löschen"), page);
    RenameObjectBtn = NewButton("RenameObjectBtn", QStringLiteral("Umbenennen"), page);
    // Every selection change loads the new repository at once. FillRepositories blocks this while
    // it rebuilds the list and then calls RepositoryChosen itself.
    connect(RepositoryList, &QListWidget::currentRowChanged, this, [this] { RepositoryChosen(); });
    connect(DeleteRepositoryBtn, &QPushButton::clicked, this, &TOptionsDLG::DeleteRepository);
    connect(RenameRepositoryBtn, &QPushButton::clicked, this, &TOptionsDLG::RenameRepository);
    connect(DeleteObjectBtn, &QPushButton::clicked, this, &TOptionsDLG::DeleteObject);
    connect(RenameObjectBtn, &QPushButton::clicked, this, &TOptionsDLG::RenameObject);
    auto* grid = new QGridLayout(page);
    grid->addWidget(NewLabel("RepositoriesLabel", QStringLiteral("Objektablagen:"), page), 0, 0);
    grid->addWidget(NewLabel("ObjectsLabel", QStringLiteral("Objekte:"), page), 0, 1);
    grid->addWidget(RepositoryList, 1, 0);
    grid->addWidget(ObjectList, 1, 1);
    auto* repoButtons = new QHBoxLayout;
    repoButtons->addWidget(DeleteRepositoryBtn);
    repoButtons->addWidget(RenameRepositoryBtn);
    auto* objectButtons = new QHBoxLayout;
    objectButtons->addWidget(DeleteObjectBtn);
    objectButtons->addWidget(RenameObjectBtn);
    grid->addLayout(repoButtons, 2, 0);
    grid->addLayout(objectButtons, 2, 1);
    return page;
}

void TOptionsDLG::ShowValues() {
    ShowPreferredChecks();
    ShowNewDlgCBX->setChecked(options.showNewDlg);
    ShowTipsCBX->setChecked(options.showTips);
    AutosaveMinutesSpin->setValue(options.autosaveMinutes);
    // If the stored language is not in the list, the current item is left as it is. TakeValues
    // then takes whatever item is current, or keeps the stored language if none is.
    const QList<QListWidgetItem*> language =
        LanguageList->findItems(ToQt(options.language), Qt::MatchExactly);
    if (!language.isEmpty()) {
        LanguageList->setCurrentItem(language.front());
    }
    LinesBWCBX->setChecked(options.linesBW);
    PenWidthSpin->setValue(options.penWidth);
    NRSizeSpin->setValue(options.nrSize);
    TopMarginSpin->setValue(options.topMargin);
    LeftMarginSpin->setValue(options.leftMargin);
    BottomMarginSpin->setValue(options.bottomMargin);
    RightMarginSpin->setValue(options.rightMargin);
    CellHeightSpin->setValue(options.cellHeight);
    FontHeightSpin->setValue(options.fontHeight);
    ShowPicturesCBX->setChecked(options.showPictures);
    FileNameCBX->setChecked(options.printFileName);
    ExportHeaderCBX->setChecked(options.exportHeader);
    // Only as many folders are copied as there are both edits and stored values. For example, with
    // two stored folders, rows 2 and 3 keep their empty text.
    for (std::size_t i = 0; i < folderEdits.size() && i < options.folders.size(); ++i) {
        folderEdits[i]->setText(ToQt(options.folders[i]));
    }
}

// preferredMods is not read here, because the list's check handlers already wrote into it.
void TOptionsDLG::TakeValues() {
    options.showNewDlg = ShowNewDlgCBX->isChecked();
    options.showTips = ShowTipsCBX->isChecked();
    options.autosaveMinutes = AutosaveMinutesSpin->value();
    if (LanguageList->currentItem() != nullptr) {
        options.language = LanguageList->currentItem()->text().toStdString();
    }
    options.linesBW = LinesBWCBX->isChecked();
    options.penWidth = PenWidthSpin->value();
    options.nrSize = NRSizeSpin->value();
    options.topMargin = TopMarginSpin->value();
    options.leftMargin = LeftMarginSpin->value();
    options.bottomMargin = BottomMarginSpin->value();
    options.rightMargin = RightMarginSpin->value();
    options.cellHeight = CellHeightSpin->value();
    options.fontHeight = FontHeightSpin->value();
    options.showPictures = ShowPicturesCBX->isChecked();
    options.printFileName = FileNameCBX->isChecked();
    options.exportHeader = ExportHeaderCBX->isChecked();
    // folders is rebuilt with one trimmed entry per edit in row order, so it holds four entries
    // afterwards. An empty entry asks for the default folder.
    options.folders.clear();
    for (QLineEdit* edit : folderEdits) {
        options.folders.push_back(edit->text().trimmed().toStdString());
    }
}

void TOptionsDLG::ShowPreferredChecks() {
    // The flag stays set for the whole loop, so the itemChanged signals from setCheckState do not
    // feed back into preferredMods.
    showingPreferred = true;
    for (int i = 0; i < preferredModList->count(); ++i) {
        QListWidgetItem* item = preferredModList->item(i);
        const std::string name = item->text().toStdString();
        // binary_search is only correct when preferredMods is sorted in ascending std::string
        // order. A name not found shows unchecked.
        const bool on = std::binary_search(options.preferredMods.begin(), options.preferredMods.end(), name);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    showingPreferred = false;
}

void TOptionsDLG::PreferredItemChanged(QListWidgetItem* item) {
    if (!showingPreferred) {
        // Only user changes get here. The call receives the item's name and whether it is now
        // checked.
        SetPreferred(options.preferredMods, item->text().toStdString(), item->checkState() == Qt::Checked);
    }
}

void TOptionsDLG::ChooseByManufacturer() {
    // The module dialog starts from the current preferred set with its own preferred page hidden.
    // Only on accept does its activated list replace ours, and it is sorted for
    // ShowPreferredChecks.
    TSelectModuleDLG dialog(this);
    dialog.SetActiveModules(options.preferredMods);
    dialog.HidePreferredPage();
    if (dialog.exec() == QDialog::Accepted) {
        options.preferredMods = dialog.ActivatedNames();
        SortPreferred(options.preferredMods);
        ShowPreferredChecks();
    }
}

// A preview of the language: it is loaded at once and the dialog shows it.
// The main window keeps it on "OK" and loads the stored one again otherwise.
void TOptionsDLG::LanguageClicked(QListWidgetItem* item) {
    // Clicks are ignored unless the Allgemein page is current.
    if (item == nullptr || OptionSelect->currentWidget() != GeneralPage) {
        return;
    }
    const std::string wanted = item->text().toStdString();
    for (const std::string& entry : GlobalTranslator().LanguageList) {
        const std::size_t equals = entry.find('=');
        // The name must equal the whole text before '='. For example, the entry "A=x" matches a
        // click on "A" but not one on "AB", and entries without '=' never match.
        if (equals == std::string::npos || entry.compare(0, equals, wanted) != 0) {
            continue;
        }
        try {
            // On success the whole dialog is retranslated, so the preview is visible at once.
            GlobalTranslator().LoadLanguage(entry.substr(equals + 1));
            TranslateWidget(this);
        } catch (const ELanguageFileError& error) {
            // A failed load is only logged, and the dialog is not retranslated.
            AppLog.Add("Language " + wanted + " not loaded: " + error.what());
        }
        // Only the first matching entry is tried.
        return;
    }
}

void TOptionsDLG::ChooseFolder(int index) {
    // The folder dialog starts at the edit's current text. Cancelling returns an empty string and
    // leaves the edit unchanged.
    const QString chosen = QFileDialog::getExistingDirectory(
        this, ToQt(TranslateDef("[SelectDir]", "Verzeichnis Auswählen")), folderEdits[index]->text());
    if (chosen.isEmpty()) {
        return;
    }
    // The installation's own folder of that kind is never the user's.
    namespace fs = std::filesystem;
    // With an error_code, equivalent returns false and sets ec when a path cannot be resolved, for
    // example when one does not exist. Such a choice is therefore kept, not refused.
    std::error_code ec;
    // The row's kind comes from EditedFolders at the same index. Choosing that folder leaves the
    // edit unchanged.
    const std::string own = GetDataFolder(EditedFolders()[static_cast<std::size_t>(index)].kind, true);
    if (fs::equivalent(chosen.toStdString(), own, ec)) {
        return;
    }
    // The stored text always ends with a path delimiter.
    folderEdits[index]->setText(ToQt(IncludeTrailingPathDelimiter(chosen.toStdString())));
}

void TOptionsDLG::FillLog() {
    LogList->clear();
    // The list is rebuilt on each visit, so lines logged since the last one appear. The view then
    // scrolls to the newest line.
    for (int i = 0; i < AppLog.Count(); ++i) {
        LogList->addItem(ToQt(AppLog.Line(i)));
    }
    LogList->scrollToBottom();
}

void TOptionsDLG::SaveLog() {
    const std::string root = GetDataFolder(dfRoot, false);
    std::error_code ec;
    // The data root is created so the save dialog can propose a file in it; a failure here is
    // ignored through ec.
    std::filesystem::create_directories(root, ec);
    // The button's own caption is the dialog title, and loxel.log in the data root is the proposed
    // file.
    const QString file = QFileDialog::getSaveFileName(this, SaveLogBtn->text(), ToQt(root + "loxel.log"));
    if (file.isEmpty()) {
        return;
    }
    // A write failure only warns; the dialog stays as it is.
    if (!AppLog.SaveToFile(file.toStdString())) {
        ShowWarning(TranslateDef("[LogNotSaved]", "Das Programm Log konnte nicht gespeichert werden:") +
                    "\n" + file.toStdString());
    }
}

void TOptionsDLG::PageShown(int index) {
    // The log and object pages show things that can change while the dialog is open, so they are
    // refilled each time they become current.
    QWidget* page = OptionSelect->widget(index);
    if (page == LogPage) {
        FillLog();
    } else if (page == ObjectsPage) {
        FillRepositories();
    }
}

void TOptionsDLG::FillRepositories() {
    // The chosen display name is remembered so the same entry can be chosen again after the
    // rebuild. If it is gone, none may be current.
    const QString current = RepositoryList->currentItem() ? RepositoryList->currentItem()->text() : QString();
    // Signals stay blocked while clearing and refilling, so currentRowChanged does not load each
    // passing selection. RepositoryChosen runs once at the end instead.
    RepositoryList->blockSignals(true);
    RepositoryList->clear();
    for (const TRepositoryEntry& entry : ListRepositories(GetDataFolder(dfObjects, false), std::string())) {
        auto* item = new QListWidgetItem(ToQt(entry.displayName), RepositoryList);
        // The list shows the display name, and the file path is kept under UserRole for
        // ChosenRepositoryPath.
        item->setData(Qt::UserRole, ToQt(entry.path));
    }
    const QList<QListWidgetItem*> again = RepositoryList->findItems(current, Qt::MatchExactly);
    if (!again.isEmpty()) {
        RepositoryList->setCurrentItem(again.front());
    }
    RepositoryList->blockSignals(false);
    RepositoryChosen();
}

std::string TOptionsDLG::ChosenRepositoryPath() const {
    const QListWidgetItem* item = RepositoryList->currentItem();
    // An empty path means no repository is chosen, and every caller returns or clears on it.
    return item == nullptr ? std::string() : item->data(Qt::UserRole).toString().toStdString();
}

void TOptionsDLG::RepositoryChosen() {
    const std::string path = ChosenRepositoryPath();
    // With no choice, the repository is a default TRepositoryFile. A damaged file is still loaded
    // and shown, and FillObjects then disables the object buttons.
    repository = path.empty() ? TRepositoryFile() : LoadRepository(path);
    if (!path.empty() && repository.damaged) {
        ShowWarning(TranslateDef("[RepositoryDamaged]",
                                 "Die Objektablage ist beschädigt. Sie wird gezeigt, aber nicht verändert:") +
                    "\n" + path + "\n" + repository.problem);
    }
    FillObjects();
}

void TOptionsDLG::FillObjects() {
    ObjectList->clear();
    for (const std::string& name : RepositoryObjectNames(repository.base.get())) {
        ObjectList->addItem(ToQt(name));
    }
    // Object edits need a loaded, undamaged repository. Repository buttons need only a chosen
    // entry, so a damaged file can still be deleted or renamed.
    const bool writable = repository.base != nullptr && !repository.damaged;
    DeleteObjectBtn->setEnabled(writable);
    RenameObjectBtn->setEnabled(writable);
    DeleteRepositoryBtn->setEnabled(RepositoryList->currentItem() != nullptr);
    RenameRepositoryBtn->setEnabled(RepositoryList->currentItem() != nullptr);
}

void TOptionsDLG::SaveChosenRepository() {
    std::string reason;
    // reason receives SaveRepository's explanation and is shown only on failure.
    if (!SaveRepository(repository, reason)) {
        ShowWarning(
            TranslateDef("[RepositoryNotSaved]", "Die Objektablage konnte nicht gespeichert werden:") + "\n" +
            repository.fileName + "\n" + reason);
    }
    // The file is reloaded even after a failed save, so the lists show what is on disk rather than
    // the unsaved change.
    RepositoryChosen();
}

void TOptionsDLG::DeleteObject() {
    const QListWidgetItem* item = ObjectList->currentItem();
    // This repeats the damaged check behind FillObjects' disabled buttons.
    if (item == nullptr || repository.damaged) {
        return;
    }
    const std::string name = item->text().toStdString();
    if (!ConfirmYesNo(TranslateDef("[DeleteObject?]", "Objekt löschen?") + "\n" + name)) {
        return;
    }
    // The file is saved only when an object was actually removed.
    if (DeleteRepositoryObject(repository.base.get(), name)) {
        SaveChosenRepository();
    }
}

void TOptionsDLG::RenameObject() {
    const QListWidgetItem* item = ObjectList->currentItem();
    if (item == nullptr || repository.damaged) {
        return;
    }
    const std::string oldName = item->text().toStdString();
    const std::string newName =
        askName(TranslateDef("[RenameObject]", "Objekt umbenennen"),
                TranslateDef("[InputNewName]", "Geben Sie den neuen Namen ein"), oldName);
    // An empty name (cancel) or an unchanged name does nothing.
    if (newName.empty() || newName == oldName) {
        return;
    }
    if (RenameRepositoryObject(repository.base.get(), oldName, newName)) {
        SaveChosenRepository();
    } else {
        ShowInformation(TranslateDef("[NameTaken]", "Diesen Namen gibt es schon:") + "\n" + newName);
    }
}

void TOptionsDLG::DeleteRepository() {
    const std::string path = ChosenRepositoryPath();
    if (path.empty() ||
        !ConfirmYesNo(
            TranslateDef("[DeleteRepository?]", "Objektablage löschen? Die Datei wird in .bak umbenannt.") +
            "\n" + path)) {
        return;
    }
    std::string reason;
    // The list is rebuilt whether or not the delete worked, and FillRepositories chooses the same
    // entry again if it still exists.
    if (!DeleteRepositoryFile(path, reason)) {
        ShowWarning(TranslateDef("[RepositoryNotChanged]", "Die Objektablage konnte nicht geändert werden:") +
                    "\n" + path + "\n" + reason);
    }
    FillRepositories();
}

void TOptionsDLG::RenameRepository() {
    const std::string path = ChosenRepositoryPath();
    if (path.empty()) {
        return;
    }
    // The old name is the file name; it is compared with the file name RepositoryFileName makes
    // from the typed text, so typing back a name that maps to the current file changes nothing.
    const std::string oldName = std::filesystem::path(path).filename().string();
    const std::string typed =
        askName(TranslateDef("[RenameRepository]", "Objektablage umbenennen"),
                TranslateDef("[InputNewName]", "Geben Sie den neuen Namen ein"), oldName);
    const std::string fileName = RepositoryFileName(typed);
    if (typed.empty() || fileName == oldName) {
        return;
    }
    // reason starts as "invalid name" for the case where RepositoryFileName gives an empty name.
    // Otherwise RenameRepositoryFile's reason is shown.
    std::string reason = "invalid name";
    if (fileName.empty() ||
        !RenameRepositoryFile(path, (std::filesystem::path(path).parent_path() / fileName).string(),
                              reason)) {
        ShowWarning(TranslateDef("[RepositoryNotChanged]", "Die Objektablage konnte nicht geändert werden:") +
                    "\n" + path + "\n" + reason);
    }
    FillRepositories();
}

void TOptionsDLG::accept() {
    // The widgets are read first, so the folder check sees what the user typed.
    TakeValues();
    TFolderProblem problem = TFolderProblem::None;
    const int bad = FirstUnusableFolder(options.folders, problem);
    // A refused folder keeps the dialog open: its tab is shown, its edit gets focus, and nothing
    // is stored.
    if (bad >= 0) {
        OptionSelect->setCurrentWidget(FoldersPage);
        folderEdits[static_cast<std::size_t>(bad)]->setFocus();
        ShowWarning(FolderMessage(problem, options.folders[static_cast<std::size_t>(bad)]));
        return;
    }
    // The module folder is read before and after the folders are stored, because StoreFolders can
    // change what GetDataFolder returns.
    const std::string oldModules = GetDataFolder(dfModules, false);
    options.Store(*LocalRegistry);
    StoreFolders(*LocalRegistry, options.folders);
    // The global PreferredModules takes the dialog's list before it is written to its own file.
    PreferredModules = options.preferredMods;
    WritePreferredModules();
    // Catalogues in a new module folder are offered at once.
    const std::string newModules = GetDataFolder(dfModules, false);
    if (newModules != oldModules) {
        ScanModuleFolder(newModules);
    }
    std::string settingsFile;
    // A failed settings write is only logged; the dialog still closes as accepted.
    if (!WriteSettingsNow(&settingsFile)) {
        AppLog.Add("Cannot write the settings to " + settingsFile);
    }
    QDialog::accept();
}
