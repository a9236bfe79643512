// Older plans, older module files and outline drawings brought into the
// real planner as a user does it: opened by extension (File > Open, a drop,
// the command line and the recent files all go that way), through
// "Umrisse importieren" on an open plan and through "Module konvertieren".

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "../../exchange/LegacyFileWriter.h"
#include "AppTestSupport.h"
#include "Main.h"
#include "RecentFiles.h"
#include "UBasicElements.h"
#include "UElements.h"
#include "UModelEditor.h"
#include "UModules.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UPlannerStart.h"
#include "UQtMessageBoxes.h"
#include "USettings.h"

namespace {

// Same session setup as elsewhere: window stays null unless Start returns -1.
struct TRun {
    TAppTestEnvironment env;
    TPlannerSession session;
    THauptfenster* window = nullptr;

    TRun() {
        TPlannerStartOptions options;
        options.showStartDialogs = false;
        if (session.Start({}, options) == -1) {
            window = session.MainWindow();
        }
    }
};

// Chooses file in every file dialog that opens while it lives; a dialog
// that does not close at once (its folder still loading) is asked again.
class TFileChooser {
  public:
    // Runs every 20 ms while the chooser lives. A dialog that stays open after accept is still the
    // active modal widget on the next tick and is filled in again.
    explicit TFileChooser(const QString& file) {
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [file] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialog->setDirectory(QFileInfo(file).absolutePath());
                dialog->selectFile(QFileInfo(file).fileName());
                // selectFile leaves the name field alone while it has the
                // focus; the whole path typed there is what a user would do.
                if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(QFileInfo(file).absoluteFilePath());
                // Accepting ends the dialog's modal loop, so the command that opened it continues
                // with the chosen file.
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        poll.start();
    }

  private:
    QTimer poll;
};

// Counts e itself and all its descendants at any depth whose className matches. For example, a
// base holding a group of two LSeg gives 2 for "LSeg".
int Count(const TElement* e, const std::string& className) {
    int n = e->className == className ? 1 : 0;
    for (int i = 0; i < e->GetNofSubElements(); ++i) n += Count(e->GetSubElement(i), className);
    return n;
}

// A generation 2 plan of two straights of the installed Piko A catalogue,
// joined to each other, and a text.
std::string OldPlan() {
    TLegacyFileWriter f;
    f.CString("QTP2.0PLN", 301).Int32(2);
    for (int i = 0; i < 2; ++i) {
        // Piece i is numbered i + 1 and placed 239.07 along x from the origin times i.
        f.Point(239.07 * i, 0).Double(0).Int32(i + 1).Int32(0).Int32(0);
        f.CString("Piko A track", 26).CString("55200", 21).Point(0, 0).Int32(0);
        // The value 2 - i gives 2 for piece 1 and 1 for piece 2, so each piece names the other.
        f.Int32(1).Int32(2 - i).Zeros(8).Byte(0);
    }
    // The single text "Bahnhof" is the one Text element the test counts.
    f.Int32(0).Int32(1).Point(100, 50).Counted("Bahnhof");
    return f.bytes;
}

// Builds a DXF text of group-code and value lines, each ended by CR LF. It holds two LINE entities
// on layer "Wand" and one CIRCLE; the tests expect the two lines as two LSeg.
std::string Drawing() {
    std::string text;
    for (const char* line : {"0",  "SECTION", "2",  "ENTITIES", "0",  "LINE",   "8", "Wand",   "10", "0",
                             "20", "0",       "11", "3000",     "21", "0",      "0", "LINE",   "10", "3000",
                             "20", "0",       "11", "3000",     "21", "2000",   "0", "CIRCLE", "10", "5",
                             "20", "5",       "40", "1",        "0",  "ENDSEC", "0", "EOF"}) {
        text += std::string(line) + "\r\n";
    }
    return text;
}

// A module file holding the catalogue "Alte Gleise" with the one piece "G100", which the
// conversion test expects to come out as a straight.
std::string OldModule() {
    TLegacyFileWriter f;
    f.CString("", 129).CString("QTP2.0MDL", 10).CString("Alte Gleise", 26).CString("h0", 5);
    f.CString("Hersteller", 33).CString("", 33).CString("", 129).Double(16.5).Double(30).Int32(1);
    f.CString("G100", 21).CString("", 51).Byte(0).CString("", 26).Single(0).Single(100).Single(0);
    f.Int32(3);
    f.Int32(300).Word(0).Point(0, 0).Double(3.141592653589793).Int32(0);
    f.Int32(300).Word(0).Point(100, 0).Double(0).Int32(1);
    f.Int32(100).Word(2).Point(0, 0).Point(100, 0).Double(0);
    return f.bytes;
}

}  // namespace

class TestImportCommands : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { TAppTestEnvironment::UseOwnConfigFolder(); }
    void cleanup() { TQtMessageBoxHandler::ClearScript(); }
    void olderPlanOpensInANewWindowThatAsksForANewName();
    void damagedOlderPlanIsToldAndOtherPlansStay();
    void drawingOpensReadyToPlaceAndIsPlacedByAClick();
    void outlineCommandImportsIntoTheActivePlan();
    void moduleConversionWritesACatalogueThePlannerOffers();
    void trackLibraryConversionWritesCataloguesThePlannerOffers();
    void fileThatIsNoTrackLibraryIsRefusedAndNothingWritten();
};

void TestImportCommands::olderPlanOpensInANewWindowThatAsksForANewName() {
    TRun run;
    QVERIFY(run.window != nullptr);
    const QString file = run.env.File("Anlage.LXP");
    WriteFileBytes(file.toStdString(), OldPlan());
    TPlanEditForm* form = run.window->OpenFileByExtension(file);
    QVERIFY(form != nullptr);
    const TElement* base = form->Editor().base;
    // Both pieces arrive as RefExt elements and the text as one Text element.
    QCOMPARE(Count(base, "RefExt"), 2);
    QCOMPARE(Count(base, "Text"), 1);
    // The pieces found their catalogue piece: the plan draws them.
    TElement* first = nullptr;
    // Pieces keep the numbers they were written with, so piece 1 is found by the name "1".
    QVERIFY(base->FindElement("1", first));
    QVERIFY(GetRailDefinition(first) != nullptr);
    // Never saved over the old file.
    QVERIFY(form->GetFileName().isEmpty());
    QVERIFY(form->IsModified());
    // The old file is still entered in the recent files, at the top.
    QCOMPARE(run.window->RecentFiles().FileName(0), file);
    // Opening asked nothing of the user.
    QVERIFY(TQtMessageBoxHandler::TakeAnsweredRequests().empty());
}

void TestImportCommands::damagedOlderPlanIsToldAndOtherPlansStay() {
    TRun run;
    // A QPointer becomes null if the window is deleted, which the check after the failed open
    // relies on.
    QPointer<TPlanEditForm> good =
        run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
    QVERIFY(good != nullptr);
    const int elements = good->Editor().base->GetNofSubElements();
    const QString file = run.env.File("kaputt.lxp");
    // A valid header followed by 400 bytes of 0xFF.
    WriteFileBytes(file.toStdString(), "QTP2.0PLN" + std::string(400, '\xFF'));
    // Answers the one expected error message.
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
    run.window->OpenFileByExtension(file);
    // Exactly one message box was shown for the damaged file.
    QCOMPARE(TQtMessageBoxHandler::TakeAnsweredRequests().size(), 1u);
    QVERIFY(good != nullptr);
    QCOMPARE(good->Editor().base->GetNofSubElements(), elements);
}

void TestImportCommands::drawingOpensReadyToPlaceAndIsPlacedByAClick() {
    TRun run;
    const QString file = run.env.File("Raum.dxf");
    WriteFileBytes(file.toStdString(), Drawing());
    TPlanEditForm* form = run.window->OpenFileByExtension(file);
    QVERIFY(form != nullptr);
    // The drawing is not added on opening; it hangs at the pointer until it is accepted.
    QVERIFY(form->Logic().IsInserting());
    const int before = form->Editor().base->GetNofSubElements();
    QCOMPARE(Count(form->Editor().base, "LSeg"), 0);
    form->Logic().AcceptInsertion();
    const TElement* base = form->Editor().base;
    // Accepting adds one top-level element, a group holding the two LSeg; the circle adds no LSeg.
    QCOMPARE(base->GetNofSubElements(), before + 1);
    QCOMPARE(Count(base, "Group"), 1);
    QCOMPARE(Count(base, "LSeg"), 2);
    // One undo step takes the outline away again.
    QVERIFY(form->CanUndo());
    // A single undo removes the whole insertion.
    form->Undo();
    QCOMPARE(Count(form->Editor().base, "LSeg"), 0);
}

void TestImportCommands::outlineCommandImportsIntoTheActivePlan() {
    TRun run;
    TPlanEditForm* form =
        run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
    QVERIFY(form != nullptr);
    const int elements = form->Editor().base->GetNofSubElements();
    auto* item = run.window->findChild<QAction*>(QStringLiteral("ImportContourItem"));
    QVERIFY(item != nullptr && item->isEnabled());
    const QString file = run.env.File("Raum.dxf");
    WriteFileBytes(file.toStdString(), Drawing());
    {
        // Scoped so that polling ends once the import command returns.
        TFileChooser chooser(file);
        item->trigger();
    }
    // The outline goes into the open plan, and no second plan window is created.
    QCOMPARE(run.window->PlanWindows().size(), 1);
    QVERIFY(form->Logic().IsInserting());
    form->Logic().AcceptInsertion();
    QCOMPARE(form->Editor().base->GetNofSubElements(), elements + 1);

    // A 3DS file that is none: told, nothing hangs at the pointer.
    const QString wrong = run.env.File("kein.3ds");
    WriteFileBytes(wrong.toStdString(), "kein Modell");
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
    {
        TFileChooser chooser(wrong);
        item->trigger();
    }
    QCOMPARE(TQtMessageBoxHandler::TakeAnsweredRequests().size(), 1u);
    // After a failed import, no insertion is pending.
    QVERIFY(!form->Logic().IsInserting());
    QCOMPARE(form->Editor().base->GetNofSubElements(), elements + 1);
}

void TestImportCommands::moduleConversionWritesACatalogueThePlannerOffers() {
    TRun run;
    // The command belongs to the expert views.
    LocalRegistry->SetIntValue("Views.Default", 2);
    run.window->ApplyView();
    auto* item = run.window->findChild<QAction*>(QStringLiteral("ConvertModulesItem"));
    QVERIFY(item != nullptr && item->isEnabled());
    const QString file = run.env.File("alt.mdl");
    WriteFileBytes(file.toStdString(), OldModule());
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
    {
        TFileChooser chooser(file);
        item->trigger();
    }
    // The catalogue file is named after the catalogue name stored in the module file.
    const std::string target = GetDataFolder(dfModules, false) + "Alte Gleise.arf";
    QVERIFY(std::filesystem::exists(target));
    const std::vector<TMessageBoxRequest> told = TQtMessageBoxHandler::TakeAnsweredRequests();
    QCOMPARE(told.size(), 1u);
    // The confirmation names the written file by its full path.
    QVERIFY(told[0].text.find(target) != std::string::npos);
    TElement* piece = nullptr;
    // The new catalogue is found at once by its name and the piece name.
    QVERIFY(FindModuleElement("Alte Gleise", "G100", piece));
    QCOMPARE(piece->GetAttributeValue("kind"), std::string("straight"));
}

// A library of the free layout CAD program as Debian installs it.
const char* const kInstalledLibrary = "/usr/share/xtrkcad/params/BachmannEZ-N.xtp";

void TestImportCommands::trackLibraryConversionWritesCataloguesThePlannerOffers() {
    if (!QFileInfo::exists(QString::fromUtf8(kInstalledLibrary)))
        QSKIP("xtrkcad-common is not installed (scripts/install-deps.sh --tests installs it)");
    TRun run;
    LocalRegistry->SetIntValue("Views.Default", 2);
    run.window->ApplyView();
    auto* item = run.window->findChild<QAction*>(QStringLiteral("ConvertModulesItem"));
    QVERIFY(item != nullptr && item->isEnabled());
    TElement* piece = nullptr;
    // Checked beforehand, so the later find proves the conversion made the catalogue.
    QVERIFY(!FindModuleElement("Bachmann EZ Track N Scale", "44829A", piece));
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
    {
        TFileChooser chooser(QString::fromUtf8(kInstalledLibrary));
        item->trigger();
    }
    const std::string target = GetDataFolder(dfModules, false) + "Bachmann EZ Track N Scale.arf";
    QVERIFY(std::filesystem::exists(target));
    const std::vector<TMessageBoxRequest> told = TQtMessageBoxHandler::TakeAnsweredRequests();
    QCOMPARE(told.size(), 1u);
    QVERIFY(told[0].text.find(target) != std::string::npos);
    // Offered at once, without a restart, with the library's geometry in
    // millimetres (a 4 1/2 inch straight).
    QVERIFY(FindModuleElement("Bachmann EZ Track N Scale", "44829A", piece));
    QCOMPARE(piece->GetAttributeValue("kind"), std::string("straight"));
    // 4 1/2 inches times 25.4 millimetres per inch gives 114.3.
    QCOMPARE(piece->GetAttributeValue("info1"), std::string("114.3"));
    int index = 0;
    // The catalogue also appears in the list of module infos without a restart.
    QVERIFY(GetModuleInfos().Find("Bachmann EZ Track N Scale", index));
}

void TestImportCommands::fileThatIsNoTrackLibraryIsRefusedAndNothingWritten() {
    TRun run;
    LocalRegistry->SetIntValue("Views.Default", 2);
    run.window->ApplyView();
    auto* item = run.window->findChild<QAction*>(QStringLiteral("ConvertModulesItem"));
    QVERIFY(item != nullptr);
    const QString file = run.env.File("Einkaufsliste.xtp");
    WriteFileBytes(file.toStdString(), "Milch\nBrot\n");
    // The catalogue count before the attempt, which must not change.
    const int catalogues = GetModuleInfos().Count();
    TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
    {
        TFileChooser chooser(file);
        item->trigger();
    }
    const std::vector<TMessageBoxRequest> told = TQtMessageBoxHandler::TakeAnsweredRequests();
    QCOMPARE(told.size(), 1u);
    // The refusal names the file that was chosen.
    QVERIFY(told[0].text.find("Einkaufsliste.xtp") != std::string::npos);
    QCOMPARE(GetModuleInfos().Count(), catalogues);
    std::error_code ec;
    // The modules folder is either empty or could not be read, for example because it was never
    // created; either way nothing was written.
    QVERIFY(std::filesystem::is_empty(GetDataFolder(dfModules, false), ec) || ec);
}

QTEST_MAIN(TestImportCommands)
#include "TestImportCommands.moc"
