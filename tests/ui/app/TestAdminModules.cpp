// "Module Verwalten" in the real planner: editing a shipped catalogue writes
// a user copy (the installation's file stays as it is) that new look-ups
// find at once, new catalogues and pieces are written, and names that
// cannot serve are refused before anything is written.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "AppTestSupport.h"
#include "Main.h"
#include "UAdminModules.h"
#include "UAdminModulesDLG.h"
#include "UElements.h"
#include "UModules.h"
#include "UPlannerStart.h"
#include "UQtMessageBoxes.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

// Builds the test environment before the planner session, since members are built in the order
// they are declared: the session starts with the documents, runtime and program folders already
// redirected. It is also torn down after the session, in reverse order. window stays null unless
// Start returns -1.
struct TRun {
    TAppTestEnvironment env;
    TPlannerSession session;
    THauptfenster* window = nullptr;

    TRun() {
        TPlannerStartOptions options;
        options.showStartDialogs = false;
        // -1 is the result taken as a started planner here; any other value leaves window null,
        // and the tests then fail on their null checks.
        if (session.Start({}, options) == -1) {
            window = session.MainWindow();
            // The catalogue commands belong to the expert views.
            LocalRegistry->SetIntValue("Views.Default", 2);
            window->ApplyView();
        }
    }
};

// Name of a catalogue from the installation. The first test checks through the dialog that its
// file is piko-a.arf.
const char* const kShipped = "Piko A track";

// Path of that catalogue's file in the build tree's installation. Tests read its bytes before and
// after editing to show that the change went to a user copy and not to this file.
std::string InstalledFile() {
    return (fs::path(LOXEL_BIN_DIR) / "Modules" / "piko-a.arf").string();
}

// Matches the whole text, case included. QVERIFY2 returns only from this helper, so a caller goes
// on after a failed look-up; the failure is still recorded, with the text as its message.
void Select(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    list->setCurrentItem(found.front());
}

}  // namespace

// initTestCase runs once before any test, so QSettings never sees the real configuration folder.
// cleanup runs after every test function and every data row, so a queued message-box answer that
// was not used cannot answer a box in the next test.
class TestAdminModules : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { TAppTestEnvironment::UseOwnConfigFolder(); }
    void cleanup() { TQtMessageBoxHandler::ClearScript(); }
    void editedShippedCatalogueBecomesAUserCopyFoundAtOnce();
    void newCatalogueAndPieceAreWritten();
    void unusableNamesAreRefusedAndNothingIsWritten_data();
    void unusableNamesAreRefusedAndNothingIsWritten();
    void backupNamesFollowTheClock();
    void pieceAcceptedInTheEditorIsSavedWithTheCatalogue();
};

// The menu command opens the dialog modally, so trigger() does not return until the dialog closes.
// The zero-delay single shot therefore runs inside the dialog's own event loop. A failed QVERIFY
// in the lambda returns only from the lambda, which leaves seen false; the check after trigger()
// catches that.
void TestAdminModules::editedShippedCatalogueBecomesAUserCopyFoundAtOnce() {
    TRun run;
    QVERIFY(run.window != nullptr);
    auto* item = run.window->findChild<QAction*>(QStringLiteral("ManageModulesItem"));
    QVERIFY(item != nullptr && item->isEnabled() && item->isVisible());
    // Taken before the dialog opens, so the comparison at the end covers everything the dialog
    // wrote.
    const std::string installedBytes = ReadFileBytes(InstalledFile());
    bool seen = false;
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<TAdminModulesDLG*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        QVERIFY(!dialog->ModuleInfoGroup->isVisible());
        Select(dialog->ModuleList, QString::fromUtf8(kShipped));
        QVERIFY(dialog->ModuleInfoGroup->isVisible());
        QCOMPARE(dialog->ManufacturerList->currentText(), QStringLiteral("Piko"));
        QCOMPARE(fs::path(dialog->FileNameEdit->text().toStdString()).filename().string(),
                 std::string("piko-a.arf"));
        dialog->AuthorEdit->setFocus();
        QTest::keyClicks(dialog->AuthorEdit, QStringLiteral("Erika"));
        Select(dialog->ElementList, QStringLiteral("55200"));
        QCOMPARE(dialog->Info1Edit->text(), QStringLiteral("239.07"));
        QVERIFY(dialog->kindButtons[0]->isChecked());
        // Selecting all first makes the typed "240" replace "239.07" instead of being appended to
        // it.
        dialog->Info1Edit->selectAll();
        QTest::keyClicks(dialog->Info1Edit, QStringLiteral("240"));
        dialog->kindButtons[7]->click();  // flex
        QVERIFY(dialog->LFlexCBX->isEnabled());
        dialog->LFlexCBX->click();
        // Closing asks once and saves on yes.
        TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Yes);
        // OK first asks whether to save, and the queued Yes answers that question. Closing the
        // dialog ends the modal loop, and trigger() returns.
        dialog->OKBtn->click();
        seen = true;
    });
    item->trigger();
    QVERIFY(seen);
    // Exactly one question was answered: the save question asked on closing.
    QCOMPARE(TQtMessageBoxHandler::TakeAnsweredRequests().size(), 1u);

    // The user copy keeps the shipped file's name but lies in the folder that
    // GetDataFolder(dfModules, false) returns, inside this test's documents folder.
    const std::string userCopy = GetDataFolder(dfModules, false) + "piko-a.arf";
    QVERIFY(fs::exists(userCopy));
    QVERIFY(ReadFileBytes(InstalledFile()) == installedBytes);
    TElement* piece = nullptr;
    // FindModuleElement goes through the catalogues the program knows at run time, so the new
    // values show that the edit is seen without a restart.
    QVERIFY(FindModuleElement(kShipped, "55200", piece));
    QCOMPARE(piece->GetAttributeValue("info1"), std::string("240"));
    QCOMPARE(piece->GetAttributeValue("kind"), std::string("flex"));
    QCOMPARE(piece->GetAttributeValue("lflex"), std::string("true"));
    TElement* saved = nullptr;
    QVERIFY(LoadElementFile(userCopy, saved));
    // LoadElementFile hands over the root it allocates. The unique_ptr frees it even when a later
    // QCOMPARE returns early. piece points into this tree, so it must not outlive owned.
    std::unique_ptr<TElement> owned(saved);
    QCOMPARE(saved->GetAttributeValue("author"), std::string("Erika"));
    QVERIFY(saved->FindElement("55200", piece));
    QCOMPARE(piece->GetAttributeValue("info1"), std::string("240"));
    int index = 0;
    // The catalogue list entry now names the user copy, so later look-ups read that file.
    QVERIFY(GetModuleInfos().Find(kShipped, index));
    QCOMPARE(GetModuleInfos().Objects(index)->filename, userCopy);
}

void TestAdminModules::newCatalogueAndPieceAreWritten() {
    TRun run;
    // The dialog is built and shown directly instead of opened modally through the menu, so each
    // click below runs to its end before the next line.
    TAdminModulesDLG dialog(run.window);
    dialog.show();
    std::vector<std::string> names = {"Meine Gleise", "G1"};
    // Stands in for the name prompt. It is asked first for the catalogue's name and then for the
    // piece's name, and it hands out the two names in that order.
    dialog.askName = [&names] {
        const std::string name = names.front();
        names.erase(names.begin());
        return name;
    };
    dialog.NewModuleBtn->click();
    // The catalogue's file is written as soon as it is created, before OK, and is named after the
    // catalogue with ".arf" added.
    const std::string file = GetDataFolder(dfModules, false) + "Meine Gleise.arf";
    QVERIFY(fs::exists(file));
    QVERIFY(!dialog.ModuleList->findItems(QStringLiteral("Meine Gleise"), Qt::MatchExactly).isEmpty());
    QCOMPARE(dialog.ModuleList->currentItem()->text(), QStringLiteral("Meine Gleise"));
    dialog.NewElement->click();
    QCOMPARE(dialog.ElementList->count(), 1);
    // OK asks whether to save; Yes writes the new piece into the catalogue's file.
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Yes);
    dialog.OKBtn->click();
    TElement* root = nullptr;
    QVERIFY(LoadElementFile(file, root));
    std::unique_ptr<TElement> owned(root);
    TElement* piece = nullptr;
    QVERIFY(root->FindElement("G1", piece));
    // A piece made with NewElement is expected as a Rail of the straight kind.
    QCOMPARE(piece->className, std::string("Rail"));
    QCOMPARE(piece->GetAttributeValue("kind"), std::string("straight"));
    QVERIFY(FindModuleElement("Meine Gleise", "G1", piece));
}

// The rows are the shipped name differing only in case (names are compared without case), a path
// climbing out of the folder, a hidden name and the parent folder itself.
void TestAdminModules::unusableNamesAreRefusedAndNothingIsWritten_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("taken, other case") << QStringLiteral("piko a TRACK");
    QTest::newRow("path") << QStringLiteral("../../etc/gleise");
    QTest::newRow("hidden") << QStringLiteral(".gleise");
    QTest::newRow("parent") << QStringLiteral("..");
}

// The dialog is never shown; askName returns the row's name. The Ok is queued for the refusal
// message, and exactly one answered request shows the user was told once. After the refusal the
// number of catalogues is unchanged, the user modules folder is missing or empty, and no catalogue
// is active.
void TestAdminModules::unusableNamesAreRefusedAndNothingIsWritten() {
    QFETCH(QString, name);
    TRun run;
    TAdminModulesDLG dialog(run.window);
    dialog.askName = [&name] { return name.toStdString(); };
    const int catalogues = GetModuleInfos().Count();
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
    dialog.NewModuleBtn->click();
    QCOMPARE(TQtMessageBoxHandler::TakeAnsweredRequests().size(), 1u);
    QCOMPARE(GetModuleInfos().Count(), catalogues);
    // With the error_code overloads a folder that cannot be read gives false instead of throwing.
    std::error_code ec;
    QVERIFY(!fs::exists(GetDataFolder(dfModules, false), ec) ||
            fs::is_empty(GetDataFolder(dfModules, false), ec));
    QVERIFY(!dialog.logic.activeModule);
}

void TestAdminModules::backupNamesFollowTheClock() {
    // Local time of the test: 1 January 2026, 12:00 is day 46023.5.
    setenv("TZ", "UTC", 1);
    tzset();
    struct TCase {
        std::time_t now;
        const char* name;
    };
    const TCase cases[] = {
        {1767268800, "m.arf.46023.5000.bak"},  // 2026-01-01 12:00:00
        {1767225600, "m.arf.46023.0000.bak"},  // midnight
        {1767225609, "m.arf.46023.0001.bak"},  // 9 s later: the next step
        {1767225604, "m.arf.46023.0000.bak"},  // within the same step
        {0, "m.arf.25569.0000.bak"},           // 1970-01-01
    };
    // One day is 86400 s. 1767268800 − 1767225600 = 43200 s, half a day, which gives .5000. 9 s is
    // about 0.000104 day, which gives .0001. 4 s is about 0.000046 day, which still gives .0000.
    for (const TCase& c : cases) QCOMPARE(ModuleBackupName("m.arf", c.now), std::string(c.name));
}

// "Im Editor öffnen" hands the active piece to the piece editor; what the
// editor gives back is saved with the catalogue like any other change.
void TestAdminModules::pieceAcceptedInTheEditorIsSavedWithTheCatalogue() {
    TRun run;
    QVERIFY(run.window != nullptr);
    auto* item = run.window->findChild<QAction*>(QStringLiteral("ManageModulesItem"));
    QVERIFY(item != nullptr);
    std::string pieceName;
    std::string moduleSeen;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TAdminModulesDLG*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        // The planner hands in the real piece editor; a scripted one stands
        // in for the user here.
        QVERIFY(static_cast<bool>(TAdminModulesDLG::editPiece));
        // editPiece is a static hook, so setting it here also changes what the dialog calls. The
        // scripted editor records the catalogue's name, changes a remark and accepts by returning
        // true.
        TAdminModulesDLG::editPiece = [&](QWidget*, TElement& piece, const std::string& module) {
            moduleSeen = module;
            piece.SetAttribute("remarks", "im Editor geändert");
            return true;
        };
        Select(dialog->ModuleList, QString::fromUtf8(kShipped));
        // The editor button stays off while no piece is chosen. The count check makes sure row 1
        // exists before item(1) is read.
        QVERIFY(!dialog->EditorBtn->isEnabled());
        QVERIFY(dialog->ElementList->count() > 1);
        // Taken before the edit, so the piece can be looked up by name in the saved file.
        pieceName = dialog->ElementList->item(1)->text().toStdString();
        dialog->ElementList->setCurrentRow(1);
        QVERIFY(dialog->EditorBtn->isEnabled());
        dialog->EditorBtn->click();
        TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Yes);
        dialog->OKBtn->click();
        seen = true;
    });
    item->trigger();
    QVERIFY(seen);
    QCOMPARE(moduleSeen, std::string(kShipped));
    QCOMPARE(TQtMessageBoxHandler::TakeAnsweredRequests().size(), 1u);
    TElement* saved = nullptr;
    // The accepted change is saved into the user copy, under the shipped file's name.
    QVERIFY(LoadElementFile(GetDataFolder(dfModules, false) + "piko-a.arf", saved));
    std::unique_ptr<TElement> owned(saved);
    TElement* piece = nullptr;
    QVERIFY(saved->FindElement(pieceName, piece));
    QCOMPARE(piece->GetAttributeValue("remarks"), std::string("im Editor geändert"));
}

QTEST_MAIN(TestAdminModules)
#include "TestAdminModules.moc"
