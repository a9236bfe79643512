// The language files shipped in the installation folder against the windows
// they translate: a user who picks English or French sees the menus, pages and
// tool windows in that language, every entry of the files reaches a component
// that exists, and every translatable text of the windows has its entry.

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include "PrintPreview.h"
#include "UExportDlg.h"

#include "AboutDLG.h"
#include "AppTestSupport.h"
#include "Main.h"
#include "UApplication.h"
#include "UElementListe.h"
#include "ULayerConfigDlg.h"
#include "ULayerDlg.h"
#include "UDrawDialogs.h"
#include "UDrawToolForm.h"
#include "UMastEditor.h"
#include "URailNamesDlg.h"
#include "URailViewDlg.h"
#include "UScaleDlg.h"
#include "USteigungDLG.h"
#include "UErrorDlg.h"
#include "UInternetOptionsDlg.h"
#include "ULayoutCheckDlg.h"
#include "UModuleSelectDLG.h"
#include "UAdminModulesDLG.h"
#include "UNewPlanDlg.h"
#include "U3dPreview.h"
#include "UAddObjectToRepDlg.h"
#include "UOptions.h"
#include "URepositoryDlg.h"
#include "BuildingDlg.h"
#include "UConvertBitmaps.h"
#include "ULokEditor.h"
#include "UTreeEditor.h"
#include "UPlanEditForm.h"
#include "UPlannerStart.h"
#include "UPositionInfo.h"
#include "UQtLanguage.h"
#include "UQtTranslatable.h"
#include "URecoveryDlg.h"
#include "UTipOfDay.h"
#include "UTransAssi.h"
#include "UUpdateAssistMain.h"
#include "UWelcome.h"

namespace {

namespace fs = std::filesystem;

// A file of the installation folder, which the build fills from data/.
fs::path InstalledFile(const std::string& name) {
    return fs::path(std::string(LOXEL_BIN_DIR) + "/" + name);
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The lines of a file written with CR LF, without their line ends.
std::vector<std::string> CrLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The dialogs of the settings, the catalogue administration and the object
// repository, and the free-standing 3D preview.
void AddSettingsDialogs(std::vector<std::unique_ptr<QWidget>>& dialogs) {
    dialogs.push_back(std::make_unique<TOptionsDLG>());
    dialogs.push_back(std::make_unique<TP3dDlg>());
    dialogs.push_back(std::make_unique<TRepository>());
    dialogs.push_back(std::make_unique<TAddObjectToRepDlg>());
    dialogs.push_back(std::make_unique<TBuildingEditor>());
    dialogs.push_back(std::make_unique<TTreeEditorDlg>());
    dialogs.push_back(std::make_unique<TConvertBitmapDLG>());
    dialogs.push_back(std::make_unique<THLEditor>());
    dialogs.push_back(std::make_unique<TAdminModulesDLG>());
}

// Every window of the planner that exists in this version, built as the
// program builds it, addressed by its object name.
struct TWindows {
    TAppTestEnvironment env;
    TPlannerSession session;
    THauptfenster* main = nullptr;
    TPlanEditForm* plan = nullptr;
    std::vector<std::unique_ptr<QWidget>> dialogs;
    std::map<std::string, QWidget*> byName;

    // withPlan: open a plan window too. It is an MDI child of the main window
    // and would be listed with it by the analysis.
    explicit TWindows(bool withPlan) {
        TPlannerStartOptions options;
        options.showStartDialogs = false;
        if (session.Start({}, options) != -1) {
            return;
        }
        main = session.MainWindow();
        if (withPlan) {
            plan = main->CreatePlanWindow();
        }
        dialogs.push_back(std::make_unique<TAboutDLG>());
        dialogs.push_back(std::make_unique<TNewPlanDlg>(1));
        dialogs.push_back(std::make_unique<TTipOfDayDLG>());
        dialogs.push_back(std::make_unique<TWelcomeDLG>());
        dialogs.push_back(std::make_unique<TSelectModuleDLG>());
        // The updater's windows share the language files.
        dialogs.push_back(std::make_unique<TUpdateAssistMain>());
        dialogs.push_back(std::make_unique<TErrorDlg>());
        dialogs.push_back(std::make_unique<TInternetOptionsDlg>(TProxySettings{}));
        dialogs.push_back(std::make_unique<TPreviewForm>(TPrintLayout{}, nullptr));
        // The plan window's dialogs of the element operations.
        const std::vector<TLayerLine> layers(2);
        dialogs.push_back(std::make_unique<TLayerDlg>(layers, 0));
        dialogs.push_back(std::make_unique<TLayerConfigDlg>(layers, [](int, const std::string&, int) {}));
        dialogs.push_back(std::make_unique<TRailViewDlg>(TRailDisplay{}, TRailDisplay{}));
        dialogs.push_back(std::make_unique<TRailNamesDlg>(TRailNames{}));
        dialogs.push_back(std::make_unique<TScaleDlg>(std::vector<std::string>{"1:87 HO"}, "1:87 HO"));
        dialogs.push_back(std::make_unique<TSteigungDLG>(std::vector<TElement*>{}));
        AddSettingsDialogs(dialogs);
        dialogs.push_back(std::make_unique<TExportDlg>(TExportKind::Metafile, true));
        dialogs.push_back(std::make_unique<TRecoveryDlg>(std::vector<TRecoveryEntry>{}));
        dialogs.push_back(std::make_unique<TLayoutCheckDlg>([] { return nullptr; }));
        // The drawing tools and their dialogs.
        dialogs.push_back(std::make_unique<TDrawToolForm>());
        dialogs.push_back(std::make_unique<TNEckDlg>());
        dialogs.push_back(std::make_unique<TDefineRangeDlg>());
        for (TNewSegmentDlg::TKind kind :
             {TNewSegmentDlg::TKind::Arc, TNewSegmentDlg::TKind::Straight, TNewSegmentDlg::TKind::Bezier}) {
            dialogs.push_back(std::make_unique<TNewSegmentDlg>(kind, std::vector<TFlexChoice>{}, true));
        }
        dialogs.push_back(std::make_unique<TPoleEditDlg>());
        std::vector<QWidget*> all = {main, main->PieceListWindow(), main->PositionInfoWindow(), plan};
        for (const auto& dialog : dialogs) {
            all.push_back(dialog.get());
        }
        for (QWidget* window : all) {
            if (window != nullptr) {
                byName[window->objectName().toStdString()] = window;
            }
        }
    }
};

// The deferred entries name their window before the first "."; a window's
// own caption has an empty window part and names the window as its path.
std::string WindowOfEntry(const std::string& entry) {
    const std::string key = entry.substr(1, entry.find('=') - 1);
    const std::size_t dot = key.find('.');
    return dot == 0 ? key.substr(1) : key.substr(0, dot);
}

std::string KeyOfEntry(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// The translatable texts of every window as "?" lines, as the developer
// mode's analysis lists them for a translator.
std::vector<std::string> AnalyseAllWindows() {
    std::vector<std::string> entries;
    const auto analyse = [&entries](QWidget* window) {
        GlobalTranslator().MDISpecialList.clear();
        TQtTranslatable adapter(window);
        GlobalTranslator().Analyze(&adapter, "", true, nullptr);
        entries.insert(entries.end(), GlobalTranslator().MDISpecialList.begin(),
                       GlobalTranslator().MDISpecialList.end());
    };
    {
        TWindows windows(false);
        for (const auto& [name, window] : windows.byName) {
            analyse(window);
        }
    }
    // A plan window is analysed on its own; inside the main window it
    // would be listed below the window area.
    TWindows withPlan(true);
    analyse(withPlan.plan);
    GlobalTranslator().MDISpecialList.clear();
    return entries;
}

// Texts that the program writes itself: an entry for one of them would
// overwrite the plan's name, the user's remark or the installation's facts
// whenever the language is applied.
const char* const kFilledByProgram[] = {
    "?C.PlanEditForm",
    "?TPlanEditForm.PageControl.InfoPage.RemarkMemo",
    "?CAboutDLG.VersionLabel",
    "?CAboutDLG.DataFolderLabel",
    "?CSteigungDLG.HelixInfo",
};

// Texts that read the same in every language: the product's name, symbols
// and the translator's own button.
const char* const kSameInEveryLanguage[] = {
    "?C.Hauptfenster",
    "?CAboutDLG.ProductLabel",
    "?CHauptfenster.SideToolbar.ExceptionPicture",
    "?CHauptfenster.TopToolbar.ZoomInButton",
    "?CHauptfenster.TopToolbar.ZoomOutButton",
    "?CHauptfenster.TopToolbar.HiddenButton",
    "?HHauptfenster.TopToolbar.HiddenButton",
    "?CHauptfenster.TopToolbar.ModulesButton",
    "?CHauptfenster.TopToolbar.TranslateButton",
    "?HHauptfenster.TopToolbar.TranslateButton",
};

// ---- What a user sees, window by window ----

// One text on screen and where it is.
struct TShownText {
    QString where;
    QString text;
};

// The text as a reader compares it: without access-key marks, surrounding
// blanks, a trailing ellipsis or colon, in lower case.
QString Normalised(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&'))
            text.remove(i, 1);  // "&&" keeps one "&"
    }
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0x2026)))
        text.chop(1);
    return text.trimmed().toLower();
}

// Texts without a single letter (numbers, symbols) belong to no language.
bool HasNoWords(const QString& text) {
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

QString PathOf(const QObject* object) {
    QStringList names;
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        names.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                : o->objectName());
    }
    return names.join(QLatin1Char('.'));
}

// Texts the program fills in itself (the plan's file, the piece under the
// pointer, the version, the tips of the language's own tips file, figures).
bool FilledByProgram(const QObject* object) {
    static const QStringList names = {
        QStringLiteral("VersionLabel"), QStringLiteral("DataFolderLabel"),  QStringLiteral("TypeLabel"),
        QStringLiteral("InfoLabel"),    QStringLiteral("TipTitle"),         QStringLiteral("TipText"),
        QStringLiteral("ProductLabel"), QStringLiteral("ExceptionPicture"), QStringLiteral("TranslateButton"),
        QStringLiteral("lookInCombo"),  QStringLiteral("fileNameEdit"),     QStringLiteral("HiddenButton"),
        QStringLiteral("ScaleBox"),     QStringLiteral("Manufacturer"),     QStringLiteral("Gauge"),
        // Repository files and scale labels.
        QStringLiteral("ObjectBasesList"), QStringLiteral("FromScale"), QStringLiteral("ToScale"),
        QStringLiteral("RepositoryList"),
    };
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        if (names.contains(o->objectName()))
            return true;
        // Lists show pieces, catalogues and files, which are not texts of the program.
        if (qobject_cast<const QAbstractItemView*>(o) != nullptr && !qobject_cast<const QHeaderView*>(o))
            return true;
    }
    return false;
}

void AddText(std::vector<TShownText>& out, const QObject* object, const char* what, const QString& text) {
    if (text.trimmed().isEmpty() || HasNoWords(text) || FilledByProgram(object))
        return;
    // A file or folder the program shows.
    if (text.contains(QLatin1Char('/')))
        return;
    // The product's name, alone or in front of the plan's.
    if (text.startsWith(QLatin1String("LOXEL")))
        return;
    out.push_back({PathOf(object) + QLatin1Char(' ') + QLatin1String(what), text});
}

// Every caption, label, button, menu item, tool tip, status tip, tab title,
// group box title, list choice and column title of the window.
std::vector<TShownText> ShownTexts(QWidget* window) {
    std::vector<TShownText> out;
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    if (window->objectName() != QLatin1String("PlanEditForm")) {  // the plan's name
        AddText(out, window, "title", title);
    }
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        AddText(out, w, "tooltip", w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w))
            AddText(out, w, "text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            AddText(out, w, "text", button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            AddText(out, w, "title", group->title());
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            AddText(out, w, "placeholder", edit->placeholderText());
        if (auto* menu = qobject_cast<QMenu*>(w))
            AddText(out, w, "title", menu->title());
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                AddText(out, w, "tab", tabs->tabText(i));
                AddText(out, w, "tab tooltip", tabs->tabToolTip(i));
            }
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) {
                // A file filter shows its patterns behind the name.
                AddText(out, w, "item", combo->itemText(i).section(QStringLiteral(" ("), 0, 0));
            }
        }
        if (auto* header = qobject_cast<QHeaderView*>(w); header != nullptr && header->model() != nullptr) {
            for (int i = 0; i < header->count(); ++i) {
                AddText(out, w, "column",
                        header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString());
            }
        }
    }
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->isSeparator())
            continue;
        AddText(out, action, "text", action->text());
        AddText(out, action, "status tip", action->statusTip());
        QString plain = action->text();
        plain.remove(QLatin1Char('&'));
        plain.remove(QStringLiteral("..."));
        if (action->toolTip() != plain.trimmed())
            AddText(out, action, "tooltip", action->toolTip());
    }
    return out;
}

// The texts of a language file, as normalised texts: captions, hints, memo
// texts and the code texts (a file filter's names one by one).
std::set<QString> TextsOfFile(const std::string& file) {
    TTranslator language;
    language.LoadLanguage(InstalledFile(file).string());
    std::set<QString> texts;
    const auto add = [&texts](const std::string& entry) {
        const QString text = QString::fromStdString(entry.substr(entry.find('=') + 1));
        texts.insert(Normalised(text));
        for (const QString& part : text.split(QLatin1Char('|'))) texts.insert(Normalised(part));
        for (const QString& line : text.split(QStringLiteral("&cr;&lf;"))) texts.insert(Normalised(line));
    };
    for (const std::string& entry : language.MDISpecialList) add(entry);
    for (const std::string& entry : language.InternalStrings) add(entry);
    return texts;
}

// Words that are written the same in the language and in English.
std::set<QString> SameAsInEnglish(const QString& language) {
    std::set<QString> words = {QStringLiteral("loxel 4 se"), QStringLiteral("3d"), QStringLiteral("m"),
                               QStringLiteral("html"), QStringLiteral("ok")};
    // The editors' measure symbols, coordinate names and signs.
    for (const char* w : {"l", "w", "h", "rh", "rl", "hh", "vdl", "x", "y", "z", "0", "+", "-", "x = z", "transparent",
                          "purelines", "export"})
        words.insert(QString::fromLatin1(w));
    if (language == QLatin1String("Deutsch")) {
        for (const char* w : {"plan", "export", "start", "stop", "flex", "position", "layer", "info", "name",
                              "absolute position", "auto flex", "position (in mm)",
                              "radius"})
            words.insert(QString::fromLatin1(w));
    }
    if (language == QLatin1String("Français")) {
        for (const char* w : {"plan", "export", "position", "module", "info", "type", "flex", "date"})
            words.insert(QString::fromLatin1(w));
    }
    return words;
}

// Qt's own texts of its file dialogs and of a plan window's frame before
// any translation.
std::set<QString> UntranslatedQtTexts() {
    InstallQtTranslations("en");
    std::set<QString> texts;
    for (const QFileDialog::AcceptMode mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        QFileDialog dialog;
        PrepareFileDialog(dialog, QString());
        dialog.setAcceptMode(mode);
        for (const TShownText& shown : ShownTexts(&dialog)) texts.insert(Normalised(shown.text));
    }
    QMdiArea area;
    area.addSubWindow(new QWidget);
    for (const TShownText& shown : ShownTexts(&area)) texts.insert(Normalised(shown.text));
    return texts;
}

// Texts of Qt's own making: the file dialogs and the frame of a plan window.
bool MadeByQt(const TShownText& text) {
    return text.where.contains(QLatin1String("QMdiSubWindow")) &&
           !text.where.contains(QLatin1String("PlanEditForm"));
}

// Opens the file dialog that triggering the action shows and returns what
// it shows.
std::vector<TShownText> FileDialogTexts(QAction* action) {
    std::vector<TShownText> texts;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &texts] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            texts = ShownTexts(dialog);
            dialog->reject();
        }
    });
    poll->start();
    action->trigger();
    return texts;
}

void AddLanguageRows() {
    QTest::addColumn<QString>("file");
    QTest::newRow("English") << QStringLiteral("English.Linfo");
    QTest::newRow("French") << QStringLiteral("Français.Linfo");
}

}  // namespace

class TestLanguages : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { TAppTestEnvironment::UseOwnConfigFolder(); }
    void cleanup() {
        // The next test expects the built-in German texts.
        GlobalTranslator().InternalStrings.clear();
        GlobalTranslator().MDISpecialList.clear();
        InstallQtTranslations("en");
    }

    void chosenLanguageReachesTheWindows_data();
    void chosenLanguageReachesTheWindows();
    void everyEntryReachesAComponent_data() { AddLanguageRows(); }
    void everyEntryReachesAComponent();
    void everyWindowTextHasAnEntry_data() { AddLanguageRows(); }
    void everyWindowTextHasAnEntry();
    void everyLineHasAKnownForm_data();
    void everyLineHasAKnownForm();
    void codeTextsKeepTheirShape_data() { AddLanguageRows(); }
    void codeTextsKeepTheirShape();
    void tipsComeInTheLanguage_data();
    void tipsComeInTheLanguage();
    void everyShownTextIsOfTheChosenLanguage_data();
    void everyShownTextIsOfTheChosenLanguage();
};

void TestLanguages::chosenLanguageReachesTheWindows_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");
    // File menu, "Plan speichern unter ...", the reopen menu (a code text),
    // the turnout button and its hint, the plan window's settings tab and
    // grid switch, a caption of its information page, the piece list's
    // title, the position window's check box and hint.
    QTest::newRow("English") << QStringLiteral("English")
                             << QStringList{"&File",
                                            "Save plan as ...",
                                            "&Reopen plan",
                                            "Turnout",
                                            "Turnout (switch)",
                                            "Plan settings",
                                            "Grid on",
                                            "Track length [m]",
                                            "Choose a track from a list",
                                            "Properties",
                                            "Shows the position properties of the active object",
                                            "Names at once"};
    QTest::newRow("French") << QStringLiteral("Français")
                            << QStringList{"&Fichier",
                                           "Enregistrer le plan sous ...",
                                           "&Rouvrir un plan",
                                           "Aiguillage",
                                           "Aiguillage",
                                           "Paramètres du plan",
                                           "Activer la grille",
                                           "Longueur de voie [m]",
                                           "Choisir une voie dans une liste",
                                           "Propriétés",
                                           "Affiche les propriétés de position de l'objet actif",
                                           "Noms immédiatement"};
}

void TestLanguages::chosenLanguageReachesTheWindows() {
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    TAppTestEnvironment env;
    TPlannerSession session;
    TPlannerStartOptions options;
    options.showStartDialogs = false;
    QCOMPARE(session.Start({}, options), -1);
    // The language is read on the first activation, which follows the show.
    LocalRegistry->SetStringValue("Basic.Language", language.toStdString());
    THauptfenster* window = session.MainWindow();
    const auto find = [window](const char* name) { return window->findChild<QObject*>(QLatin1String(name)); };
    QTRY_COMPARE(qobject_cast<QMenu*>(find("FileMenu"))->title(), expected[0]);
    QCOMPARE(qobject_cast<QAction*>(find("SaveAsItem"))->text(), expected[1]);
    QCOMPARE(qobject_cast<QMenu*>(find("ReopenMenu"))->title(), expected[2]);
    auto* turnout = qobject_cast<QAbstractButton*>(find("KindSwitch"));
    QCOMPARE(turnout->text(), expected[3]);
    QCOMPARE(turnout->toolTip(), expected[4]);

    TPlanEditForm* plan = window->CreatePlanWindow();
    QVERIFY(plan != nullptr);
    auto* pages = plan->findChild<QTabWidget*>(QStringLiteral("PageControl"));
    QCOMPARE(pages->tabText(1), expected[5]);
    QCOMPARE(plan->findChild<QCheckBox*>(QStringLiteral("RasterOnCheck"))->text(), expected[6]);
    QCOMPARE(plan->findChild<QLabel*>(QStringLiteral("TrackLenCaption"))->text(), expected[7]);
    QCOMPARE(plan->findChild<QComboBox*>(QStringLiteral("TextModeBox"))->itemText(0), expected[11]);

    QCOMPARE(window->PieceListWindow()->windowTitle(), expected[8]);
    auto* propCheck = window->PositionInfoWindow()->findChild<QCheckBox*>(QStringLiteral("PropCheck"));
    QCOMPARE(propCheck->text(), expected[9]);
    QCOMPARE(propCheck->toolTip(), expected[10]);
}

void TestLanguages::everyEntryReachesAComponent() {
    QFETCH(QString, file);
    GlobalTranslator().LoadLanguage(InstalledFile(file.toStdString()).string());
    const std::vector<std::string> entries = GlobalTranslator().MDISpecialList;
    QVERIFY(entries.size() > 100);
    TWindows windows(true);
    QVERIFY(windows.main != nullptr);
    QStringList failures;
    for (const std::string& entry : entries) {
        const auto window = windows.byName.find(WindowOfEntry(entry));
        const std::size_t equals = entry.find('=');
        const char* property = entry[0] == 'C' ? "Caption" : entry[0] == 'H' ? "Hint" : "Text";
        if (window == windows.byName.end()) {
            failures << QString::fromStdString("no such window: " + entry);
            continue;
        }
        TQtTranslatable adapter(window->second);
        if (!GlobalTranslator().SetComponentText(&adapter, "." + entry.substr(1, equals - 1), property,
                                                 entry.substr(equals + 1))) {
            failures << QString::fromStdString("no such component: " + entry);
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
}

void TestLanguages::everyWindowTextHasAnEntry() {
    QFETCH(QString, file);
    const std::vector<std::string> analysed = AnalyseAllWindows();
    QVERIFY(analysed.size() > 100);

    TTranslator language;
    language.LoadLanguage(InstalledFile(file.toStdString()).string());
    std::set<std::string> covered;
    for (const std::string& entry : language.MDISpecialList) {
        covered.insert("?" + KeyOfEntry(entry));
    }
    std::set<std::string> exempt(std::begin(kSameInEveryLanguage), std::end(kSameInEveryLanguage));
    exempt.insert(std::begin(kFilledByProgram), std::end(kFilledByProgram));
    QStringList missing;
    for (const std::string& entry : analysed) {
        const std::string key = KeyOfEntry(entry);
        if (covered.count(key) == 0 && exempt.count(key) == 0) {
            missing << QString::fromStdString(entry);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable("untranslated:\n" + missing.join(QLatin1Char('\n'))));
    for (const char* key : kFilledByProgram) {
        QVERIFY2(covered.count(key) == 0, key);
    }
}

void TestLanguages::everyLineHasAKnownForm_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("English") << QStringLiteral("English.Linfo") << QByteArray("LANGUAGE=English");
    // Windows-1252: "ç" is the single byte 0xE7.
    QTest::newRow("French") << QStringLiteral("Français.Linfo")
                            << QByteArray(
                                   "LANGUAGE=Fran\xe7"
                                   "ais");
}

void TestLanguages::everyLineHasAKnownForm() {
    QFETCH(QString, file);
    QFETCH(QByteArray, header);
    const std::string bytes = ReadBytes(InstalledFile(file.toStdString()));
    QVERIFY(bytes.size() > 1000);
    QVERIFY2(bytes.substr(bytes.size() - 2) == "\r\n", "the last line ends with CR LF");
    const std::vector<std::string> lines = CrLfLines(bytes);
    QCOMPARE(QByteArray::fromStdString(lines.front()), header);

    // Code texts under a bracketed key; deferred captions, hints and memo
    // texts for a window's component. Texts are Windows-1252 without the
    // bytes that code page leaves undefined, and without stray line ends.
    const std::regex codeText(R"(!\[[^\]=]+\]=[^\r\n]+)");
    const std::regex componentText(R"(\?[CHT][A-Za-z0-9_]*\.[A-Za-z0-9_]+(\.[A-Za-z0-9_]+)*=[^\r\n]+)");
    const std::regex undefinedByte("[\x81\x8d\x8f\x90\x9d]");
    std::set<std::string> keys;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const QByteArray shown = QByteArray::fromStdString(line);
        QVERIFY2(std::regex_match(line, codeText) || std::regex_match(line, componentText), shown);
        QVERIFY2(!std::regex_search(line, undefinedByte), shown);
        QVERIFY2(keys.insert(KeyOfEntry(line)).second, "twice: " + shown);
    }
}

void TestLanguages::codeTextsKeepTheirShape() {
    QFETCH(QString, file);
    TTranslator language;
    language.LoadLanguage(InstalledFile(file.toStdString()).string());

    // The question follows the plan's file name directly: the leading blank
    // must stay.
    const std::string question = language.TranslateDef("[is not saved, save now?]", "");
    QVERIFY(question.size() > 1 && question[0] == ' ' && question[1] != ' ');

    // A file dialog filter: names and patterns alternate, and the patterns
    // are those of the German filter.
    const auto fields = [](const std::string& filter) {
        return QString::fromStdString(filter).split(QLatin1Char('|'));
    };
    const QStringList german =
        fields("Alle LOXEL Pläne|*.arf; *.LXP|LOXEL 4 Plan|*.arf|LOXEL 2 oder 3 Plan|*.LXP");
    const QStringList translated = fields(language.TranslateDef("[LoxelPlansFilter]", ""));
    QCOMPARE(translated.size(), german.size());
    for (qsizetype i = 1; i < german.size(); i += 2) {
        QCOMPARE(translated[i], german[i]);
    }

    // Message titles and buttons, the labels of piece information, the
    // messages of the main window and the filter captions of the module
    // choice all have their text.
    for (const char* key : {"[Confirmation]",  "[Information]",
                            "[Warning]",       "[Error]",
                            "[Yes]",           "[No]",
                            "[Cancel]",        "[OK]",
                            "[LenShort]",      "[RadShort]",
                            "[AngShort]",      "[LenLong]",
                            "[RadLong]",       "[AngLong]",
                            "[Reopen]",        "[ImportNotAvailable]",
                            "[PlanNotLoaded]", "[ReallyStandard?]",
                            "[NoHelpFile]",    "[Manufacturer]",
                            "[Gauge]"}) {
        QVERIFY2(!language.TranslateDef(key, "").empty(), key);
    }
    // The messages, titles and filters of the import commands.
    for (const char* key :
         {"[ContourNotImported]", "[ImportContourTitle]", "[OutlineFilter]", "[ConvertModulesTitle]",
          "[ConvertModulesFilter]", "[ModulesConverted]", "[ModuleNotConverted]", "[ModuleNotSaved]"}) {
        QVERIFY2(!language.TranslateDef(key, "").empty(), key);
    }
}

void TestLanguages::tipsComeInTheLanguage_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("firstTitle");
    QTest::addColumn<QString>("secondTitle");
    QTest::newRow("English") << QStringLiteral("English.Linfo") << QStringLiteral("Sample plans")
                             << QStringLiteral("Recently opened plans");
    QTest::newRow("French") << QStringLiteral("Français.Linfo") << QStringLiteral("Plans d'exemple")
                            << QStringLiteral("Plans récemment ouverts");
}

void TestLanguages::tipsComeInTheLanguage() {
    QFETCH(QString, file);
    QFETCH(QString, firstTitle);
    QFETCH(QString, secondTitle);
    TAppTestEnvironment env;
    TTipOfDayDLG german;
    german.LoadTips(TTipOfDayDLG::TipsFileName());
    QVERIFY(german.TipCount() > 10);

    GlobalTranslator().LoadLanguage(InstalledFile(file.toStdString()).string());
    TTipOfDayDLG dialog;
    dialog.LoadTips(TTipOfDayDLG::TipsFileName());
    // Every German tip has its translation.
    QCOMPARE(dialog.TipCount(), german.TipCount());
    auto* title = dialog.findChild<QLabel*>(QStringLiteral("TipTitle"));
    QCOMPARE(title->text(), firstTitle);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("NextButton")), Qt::LeftButton);
    QCOMPARE(title->text(), secondTitle);
}

void TestLanguages::everyShownTextIsOfTheChosenLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("file");
    // German is built in: its check is that nothing English shows.
    QTest::newRow("Deutsch") << QStringLiteral("Deutsch") << QString();
    QTest::newRow("English") << QStringLiteral("English") << QStringLiteral("English.Linfo");
    QTest::newRow("French") << QStringLiteral("Français") << QStringLiteral("Français.Linfo");
}

void TestLanguages::everyShownTextIsOfTheChosenLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, file);
    const bool german = file.isEmpty();
    const std::set<QString> english = TextsOfFile("English.Linfo");
    const std::set<QString> own = german ? std::set<QString>{} : TextsOfFile(file.toStdString());
    const std::set<QString> same = SameAsInEnglish(language);
    const std::set<QString> qtEnglish = UntranslatedQtTexts();

    TAppTestEnvironment env;
    TPlannerSession session;
    TPlannerStartOptions options;
    options.showStartDialogs = false;
    QCOMPARE(session.Start({}, options), -1);
    LocalRegistry->SetStringValue("Basic.Language", language.toStdString());
    THauptfenster* main = session.MainWindow();
    // The language is loaded by the first activation, which ends by starting
    // the file timer.
    QTRY_VERIFY(main->FileTimer()->isActive());

    TPlanEditForm* plan = main->CreatePlanWindow();
    std::vector<std::unique_ptr<QWidget>> dialogs;
    dialogs.push_back(std::make_unique<TAboutDLG>());
    dialogs.push_back(std::make_unique<TNewPlanDlg>(0));
    dialogs.push_back(std::make_unique<TNewPlanDlg>(1));
    dialogs.push_back(std::make_unique<TTipOfDayDLG>());
    dialogs.push_back(std::make_unique<TWelcomeDLG>());
    dialogs.push_back(std::make_unique<TSelectModuleDLG>());
    dialogs.push_back(std::make_unique<TPreviewForm>(TPrintLayout{}, nullptr));
    AddSettingsDialogs(dialogs);
    dialogs.push_back(std::make_unique<TExportDlg>(TExportKind::Metafile, true));
    std::vector<TShownText> shown;
    for (QWidget* window :
         std::vector<QWidget*>{main, plan, main->PieceListWindow(), main->PositionInfoWindow()}) {
        const std::vector<TShownText> texts = ShownTexts(window);
        shown.insert(shown.end(), texts.begin(), texts.end());
    }
    for (const auto& dialog : dialogs) {
        const std::vector<TShownText> texts = ShownTexts(dialog.get());
        shown.insert(shown.end(), texts.begin(), texts.end());
    }
    shown.push_back(
        {QStringLiteral("status bar"), THauptfenster::ProductNotice().section(QStringLiteral(" – "), 1)});
    auto* about = dynamic_cast<TAboutDLG*>(dialogs.front().get());
    shown.push_back(
        {QStringLiteral("about data folder"), about->findChild<QLabel*>(QStringLiteral("DataFolderLabel"))
                                                  ->text()
                                                  .section(QLatin1Char(':'), 0, 0)});

    // Qt's file dialogs: their own texts come from Qt's catalogue of the
    // language, the title from the language file.
    std::vector<TShownText> fileDialogs;
    std::copy_if(shown.begin(), shown.end(), std::back_inserter(fileDialogs), MadeByQt);
    shown.erase(std::remove_if(shown.begin(), shown.end(), MadeByQt), shown.end());
    for (const char* item : {"OpenPlanItem", "OpenSampleItem", "SaveAsItem"}) {
        const std::vector<TShownText> texts = FileDialogTexts(main->findChild<QAction*>(QLatin1String(item)));
        QVERIFY2(!texts.empty(), item);
        fileDialogs.insert(fileDialogs.end(), texts.begin(), texts.end());
    }

    QStringList foreign;
    const auto isEnglish = [&](const QString& text) {
        const QString n = Normalised(text);
        return (english.count(n) > 0 || qtEnglish.count(n) > 0) && same.count(n) == 0;
    };
    for (const TShownText& text : shown) {
        const bool ok = german
                            ? !isEnglish(text.text)
                            : own.count(Normalised(text.text)) > 0 || same.count(Normalised(text.text)) > 0;
        if (!ok)
            foreign << text.where + QStringLiteral(": ") + text.text;
    }
    for (const TShownText& text : fileDialogs) {
        const QString n = Normalised(text.text);
        const bool fromQt = language == QLatin1String("English")
                                ? qtEnglish.count(n) > 0
                                : qtEnglish.count(n) == 0 || same.count(n) > 0;
        const bool ok = german ? fromQt && !isEnglish(text.text) : own.count(n) > 0 || fromQt;
        if (!ok)
            foreign << text.where + QStringLiteral(": ") + text.text;
    }
    foreign.removeDuplicates();
    for (const QString& line : foreign) qWarning("%s", qPrintable(line));
    QVERIFY2(foreign.isEmpty(), qPrintable(QStringLiteral("not in ") + language + QStringLiteral(":\n") +
                                           foreign.join(QLatin1Char('\n'))));
}

// The planner's own application object, as in the program.
int main(int argc, char** argv) {
    TLoxelApplication application(argc, argv);
    TestLanguages test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestLanguages.moc"
