// The program settings dialog on a real settings file: what the user changes
// and confirms is in "loxel.ini" (and "preferred.ini") afterwards, a folder
// that cannot serve is refused with a message and the old value stays, and
// the repository page renames and deletes objects in their file.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "AppTestSupport.h"
#include "UElements.h"
#include "UModules.h"
#include "UOptions.h"
#include "UQtMessageBoxes.h"
#include "URegisterElements.h"
#include "URepository.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

// Path of "loxel.ini" inside the settings data folder; the tests read this file back after the
// dialog has saved.
std::string SettingsFile() {
    return GetDataFolder(dfSettings, false) + "loxel.ini";
}

// Needs the CRLF terminator, so "Print.PenWidth=7" does not match a line "Print.PenWidth=70". The
// start of the line is not anchored, so a longer key that ends in the same text would still match.
bool FileHasLine(const std::string& file, const std::string& line) {
    const std::string bytes = ReadFileBytes(file);
    return bytes.find(line + "\r\n") != std::string::npos;
}

// Finds an exact, case-sensitive match of the item text. With duplicates it takes the first one,
// and it returns nullptr when nothing matches.
QListWidgetItem* ItemNamed(QListWidget* list, const QString& name) {
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

}  // namespace

// Each test runs against a fresh environment and settings file, because init and cleanup wrap
// every single test function.
class TestOptionsDLG : public QObject {
    Q_OBJECT

  private slots:
    // Runs before every test. It builds a new environment, then loads settings, the module
    // library, the element classes and the catalogue in that order. Finally it routes message
    // boxes to boxes, so tests can queue answers instead of blocking on a dialog.
    void init() {
        env = std::make_unique<TAppTestEnvironment>();
        QVERIFY(LoadSettings());
        InitModuleLibrary();
        RegisterElementClasses();
        LoadModuleCatalogue();
        SetMessageBoxHandler(&boxes);
    }
    // Undoes init in reverse order. Queued answers are cleared and the handler is detached.
    // Settings are saved while the environment still exists, and only then is the environment
    // released.
    void cleanup() {
        TQtMessageBoxHandler::ClearScript();
        SetMessageBoxHandler(nullptr);
        ClearModuleLibrary();
        SaveSettings();
        env.reset();
    }

    void confirmedValuesReachTheSettingsFile_data();
    void confirmedValuesReachTheSettingsFile();
    void cancelChangesNothing();
    void missingFolderIsRefusedAndTheOldOneStays_data();
    void missingFolderIsRefusedAndTheOldOneStays();
    void emptyFolderReturnsToTheDefault();
    void preferredCataloguesAreStored();
    void foldersAndLogOnlyInTheExpertViews();
    void repositoryObjectsAreRenamedAndDeleted();

  private:
    // Owns the test folder that File and folder.path point into; it is replaced in every init.
    std::unique_ptr<TAppTestEnvironment> env;
    // Receives every message box while installed. Answers are queued and the answered requests are
    // collected through the static QueueAnswer and TakeAnsweredRequests.
    TQtMessageBoxHandler boxes;
};

// Each row pairs one change to the open dialog with the exact line expected in loxel.ini after OK.
// A checkbox click toggles the box, so each checkbox row expects the opposite of the state the
// dialog opened with.
void TestOptionsDLG::confirmedValuesReachTheSettingsFile_data() {
    QTest::addColumn<std::function<void(TOptionsDLG&)>>("change");
    QTest::addColumn<QString>("line");
    using TChange = std::function<void(TOptionsDLG&)>;
    QTest::newRow("tips") << TChange([](TOptionsDLG& d) { d.ShowTipsCBX->click(); })
                          << QStringLiteral("TipOfDay.ShowTips=false");
    QTest::newRow("new plan dialog") << TChange([](TOptionsDLG& d) { d.ShowNewDlgCBX->click(); })
                                     << QStringLiteral("Main.ShowNewDlg=false");
    QTest::newRow("black and white") << TChange([](TOptionsDLG& d) { d.LinesBWCBX->click(); })
                                     << QStringLiteral("Print.LinesBW=true");
    QTest::newRow("pen width") << TChange([](TOptionsDLG& d) { d.PenWidthSpin->setValue(7); })
                               << QStringLiteral("Print.PenWidth=7");
    // Setting 250 expects 200 in the file, so the spin box range clamps the value to 200 before it
    // is stored.
    QTest::newRow("page numbers") << TChange([](TOptionsDLG& d) { d.NRSizeSpin->setValue(250); })
                                  << QStringLiteral("Print.NRSize=200");
    QTest::newRow("top margin") << TChange([](TOptionsDLG& d) { d.TopMarginSpin->setValue(22); })
                                << QStringLiteral("Inventory.Print.TopMargin=22");
    QTest::newRow("export header") << TChange([](TOptionsDLG& d) { d.ExportHeaderCBX->click(); })
                                   << QStringLiteral("Inventory.Print.ExportHeader=false");
    // Zero minutes is stored literally as 0 rather than dropped from the file.
    QTest::newRow("recovery copies off")
        << TChange([](TOptionsDLG& d) { d.AutosaveMinutesSpin->setValue(0); })
        << QStringLiteral("Autosave.Minutes=0");
    QTest::newRow("language") << TChange([](TOptionsDLG& d) {
        d.LanguageList->setCurrentItem(ItemNamed(d.LanguageList, QStringLiteral("English")));
    }) << QStringLiteral("Basic.Language=English");
}

// Shared body for all rows. It opens the dialog, applies the row's change, presses OK, requires an
// Accepted result, and then searches loxel.ini for the row's line. The qPrintable argument names
// the missing line in the failure output.
void TestOptionsDLG::confirmedValuesReachTheSettingsFile() {
    QFETCH(std::function<void(TOptionsDLG&)>, change);
    QFETCH(QString, line);
    TOptionsDLG dialog;
    dialog.show();
    change(dialog);
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY2(FileHasLine(SettingsFile(), line.toStdString()), qPrintable(line));
}

// The dialog must show the registry value 3 on opening. After it is edited to 9 and cancelled, the
// registry still holds 3. The file may not exist yet, because nothing has saved it in this test.
void TestOptionsDLG::cancelChangesNothing() {
    LocalRegistry->SetIntValue("Print.PenWidth", 3);
    TOptionsDLG dialog;
    dialog.show();
    QCOMPARE(dialog.PenWidthSpin->value(), 3);
    dialog.PenWidthSpin->setValue(9);
    QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    QCOMPARE(LocalRegistry->GetIntValueDef("Print.PenWidth", 1), 3);
    QVERIFY(!fs::exists(SettingsFile()) || !FileHasLine(SettingsFile(), "Print.PenWidth=9"));
}

// Each row gives the folder name typed into the plan folder edit and a fragment that the single
// error message must contain.
void TestOptionsDLG::missingFolderIsRefusedAndTheOldOneStays_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QStringLiteral("no-such-folder") << QStringLiteral("gibt es nicht");
    QTest::newRow("a file") << QStringLiteral("a-file") << QStringLiteral("kein Verzeichnis");
}

void TestOptionsDLG::missingFolderIsRefusedAndTheOldOneStays() {
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // Makes "a-file" exist as a regular file, so that row tests an existing path that is not a
    // directory.
    WriteFileBytes(env->folder.path / "a-file", "x");
    const std::string before = GetDataFolder(dfPlans, false);
    // View 2 is one of the views that show the folders page (see
    // foldersAndLogOnlyInTheExpertViews).
    LocalRegistry->SetIntValue("Views.Default", 2);
    TOptionsDLG dialog;
    dialog.show();
    dialog.folderEdits[0]->setText(env->File(typed.toStdString()));
    // Exactly one Ok is queued to dismiss the error message that OK raises.
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    const auto asked = TQtMessageBoxHandler::TakeAnsweredRequests();
    QCOMPARE(asked.size(), std::size_t(1));
    QVERIFY2(QString::fromStdString(asked[0].text).contains(message), asked[0].text.c_str());
    // Refusal keeps the dialog open and switches to the folders page, so the user sees the
    // rejected field.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.OptionSelect->currentWidget(), dialog.FoldersPage);
    QCOMPARE(GetDataFolder(dfPlans, false), before);
}

// A chosen plan folder is stored with a trailing "/". Clearing the edit removes the PlanPath line
// again, and the folder falls back to a path containing "Tarvik/Loxel4/".
void TestOptionsDLG::emptyFolderReturnsToTheDefault() {
    const fs::path elsewhere = env->folder.path / "Elsewhere";
    fs::create_directories(elsewhere);
    LocalRegistry->SetIntValue("Views.Default", 3);
    {
        TOptionsDLG dialog;
        dialog.show();
        dialog.folderEdits[0]->setText(QString::fromStdString(elsewhere.string()));
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    }
    QCOMPARE(GetDataFolder(dfPlans, false), elsewhere.string() + "/");
    QVERIFY(FileHasLine(SettingsFile(), "Main.PlanPath=" + elsewhere.string() + "/"));
    {
        TOptionsDLG dialog;
        dialog.show();
        QCOMPARE(dialog.folderEdits[0]->text().toStdString(), elsewhere.string() + "/");
        dialog.folderEdits[0]->clear();
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    }
    QVERIFY(!FileHasLine(SettingsFile(), "Main.PlanPath=" + elsewhere.string() + "/"));
    QVERIFY(GetDataFolder(dfPlans, false).find("Tarvik/Loxel4/") != std::string::npos);
}

// All and then None leave every catalogue unchecked, so only the two checked below are stored.
// Roco is checked before Piko, yet the stored order is Piko then Roco, so the stored order does
// not follow the order of checking.
void TestOptionsDLG::preferredCataloguesAreStored() {
    TOptionsDLG dialog;
    dialog.show();
    QVERIFY(dialog.preferredModList->count() >= 10);
    QTest::mouseClick(dialog.AllBtn, Qt::LeftButton);
    QTest::mouseClick(dialog.NoneBtn, Qt::LeftButton);
    QListWidgetItem* piko = ItemNamed(dialog.preferredModList, QStringLiteral("Piko A track"));
    QListWidgetItem* roco = ItemNamed(dialog.preferredModList, QStringLiteral("Roco geoLine"));
    QVERIFY(piko != nullptr && roco != nullptr);
    roco->setCheckState(Qt::Checked);
    piko->setCheckState(Qt::Checked);
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    const std::vector<std::string> expected = {"Piko A track", "Roco geoLine"};
    QCOMPARE(PreferredModules, expected);
    // preferred.ini holds one name per line, each ending in CRLF.
    QCOMPARE(ReadFileBytes(GetDataFolder(dfSettings, false) + "preferred.ini"),
             std::string("Piko A track\r\nRoco geoLine\r\n"));
}

// Views 0 and 1 hide the folders and log pages; views 2 and 3 show them.
void TestOptionsDLG::foldersAndLogOnlyInTheExpertViews() {
    for (int view = 0; view < 4; ++view) {
        LocalRegistry->SetIntValue("Views.Default", view);
        TOptionsDLG dialog;
        const bool expert = view >= 2;
        QCOMPARE(dialog.OptionSelect->isTabVisible(dialog.OptionSelect->indexOf(dialog.FoldersPage)), expert);
        QCOMPARE(dialog.OptionSelect->isTabVisible(dialog.OptionSelect->indexOf(dialog.LogPage)), expert);
    }
    // With the second argument true, the general, print and objects pages are all hidden.
    TOptionsDLG onlyPreferred(nullptr, true);
    for (QWidget* page : {onlyPreferred.GeneralPage, onlyPreferred.PrintPage, onlyPreferred.ObjectsPage}) {
        QVERIFY(!onlyPreferred.OptionSelect->isTabVisible(onlyPreferred.OptionSelect->indexOf(page)));
    }
}

// Builds Test.arf with two objects, "Haus" and "Schuppen", both made from the same Box element,
// then saves it. The block ends the repository before the dialog loads the file.
void TestOptionsDLG::repositoryObjectsAreRenamedAndDeleted() {
    const std::string file = GetDataFolder(dfObjects, false) + "Test.arf";
    {
        TRepositoryFile repository;
        repository.fileName = file;
        repository.base = NewRepositoryTree();
        std::unique_ptr<TElement> box(CreateElementWith("Box", {{"name", "1"}}));
        QVERIFY(AddRepositoryObject(repository.base.get(), "Haus", 87, box.get()));
        QVERIFY(AddRepositoryObject(repository.base.get(), "Schuppen", 87, box.get()));
        std::string reason;
        QVERIFY(SaveRepository(repository, reason));
    }
    TOptionsDLG dialog;
    dialog.show();
    dialog.OptionSelect->setCurrentWidget(dialog.ObjectsPage);
    QListWidgetItem* repositoryItem = ItemNamed(dialog.RepositoryList, QStringLiteral("Test.arf"));
    QVERIFY(repositoryItem != nullptr);
    dialog.RepositoryList->setCurrentItem(repositoryItem);
    QCOMPARE(dialog.ObjectList->count(), 2);

    // askName is replaced so the rename returns answer without prompting the user.
    std::string answer = "Schuppen";
    dialog.askName = [&answer](const std::string&, const std::string&, const std::string&) { return answer; };
    dialog.ObjectList->setCurrentRow(0);
    // Renaming "Haus" to the existing name "Schuppen" is refused: the one queued Ok answers a
    // message, and the file keeps both names unchanged.
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
    QTest::mouseClick(dialog.RenameObjectBtn, Qt::LeftButton);
    QCOMPARE(RepositoryObjectNames(LoadRepository(file).base.get()),
             (std::vector<std::string>{"Haus", "Schuppen"}));

    // Row 0 is still "Haus". This rename needs no queued answer and replaces the name in place, so
    // "Bahnhof" takes the first position.
    answer = "Bahnhof";
    dialog.ObjectList->setCurrentRow(0);
    QTest::mouseClick(dialog.RenameObjectBtn, Qt::LeftButton);
    QCOMPARE(RepositoryObjectNames(LoadRepository(file).base.get()),
             (std::vector<std::string>{"Bahnhof", "Schuppen"}));

    // Row 1 is "Schuppen". It is deleted after the Yes confirmation, and both the file and the
    // list shrink to one entry.
    dialog.ObjectList->setCurrentRow(1);
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Yes);
    QTest::mouseClick(dialog.DeleteObjectBtn, Qt::LeftButton);
    QCOMPARE(RepositoryObjectNames(LoadRepository(file).base.get()), (std::vector<std::string>{"Bahnhof"}));
    QCOMPARE(dialog.ObjectList->count(), 1);
    // The file before the last change is kept beside it.
    QVERIFY(fs::exists(file + ".bak"));
}

// Creates the application object that the widgets need and runs every private slot as a test.
QTEST_MAIN(TestOptionsDLG)
#include "TestOptionsDLG.moc"
