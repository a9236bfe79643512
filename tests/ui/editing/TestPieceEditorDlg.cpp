// The catalogue piece editor in the real window: a placed piece opened from
// the plan's context menu, taken apart, given a connector, put together and
// saved into its catalogue; a new piece written as text and found among the
// catalogue's pieces.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "PlanFormTestSupport.h"
#include "PrintPreview.h"
#include "ScopedEnv.h"
#include "UBasicElements.h"
#include "UElements.h"
#include "UMessageBoxes.h"
#include "UModelEditor.h"
#include "UModules.h"
#include "UPieceEditor.h"
#include "UPieceEditorDlg.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UVectors.h"
#include "floatspin.h"

namespace {

// Each test loads a copy of this shipped plan, made in the test's temporary folder.
const QString kOval = QStringLiteral("Einsteiger-Oval.arf");

// The zero-delay shot runs in the first event loop turn after scheduling, which is inside the
// dialog's modal loop when the opening call follows directly. If the active modal widget is not a
// T at that moment, the answer is dropped. With T = QDialog it matches any dialog.
template <typename T>
void AnswerNextDialog(std::function<void(T&)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog != nullptr) {
            answer(*dialog);
        }
    });
}

// Searches all descendants by object name and returns null if none matches.
QAbstractButton* Button(QWidget& parent, const char* name) {
    return parent.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// Counts direct sub elements of e only; nested elements are not visited.
int CountOfClass(const TElement* e, const std::string& className) {
    int count = 0;
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        count += e->GetSubElement(i)->className == className ? 1 : 0;
    }
    return count;
}

// Closes the dialog when an answer ends early (a failed check), so that the
// test fails instead of waiting for a window nobody closes.
struct TCloseAtEnd {
    // Held by reference and filled by brace initialisation, as in const TCloseAtEnd
    // closer{editor}.
    QDialog& dialog;
    // Runs on every exit from the answering callback, including the early return of a failed
    // QVERIFY or QCOMPARE. That ends the modal loop the opening call is waiting in.
    ~TCloseAtEnd() {
        if (dialog.isVisible()) {
            dialog.reject();
        }
    }
};

// Message boxes answered at once; their texts are kept.
class TRecordingBoxes : public TMessageBoxHandler {
  public:
    // Every box is answered at once: boxes with only an Ok button get Ok, and all others get No,
    // so questions are declined. Each text is recorded, so a test can count the boxes shown during
    // one step.
    TMessageBoxAnswer Show(const TMessageBoxRequest& request) override {
        texts.push_back(request.text);
        return request.buttons == TMessageBoxButtons::Ok ? TMessageBoxAnswer::Ok : TMessageBoxAnswer::No;
    }
    std::vector<std::string> texts;
};

}  // namespace

class TestPieceEditorDlg : public QObject {
    Q_OBJECT

    std::unique_ptr<TScopedEnv> documents;
    std::unique_ptr<TShippedCatalogues> catalogues;
    TRecordingBoxes messageBoxes;
    QTemporaryDir dir;

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Saved catalogues go to the user's module folder: a folder of this test.
        documents = std::make_unique<TScopedEnv>("XDG_DOCUMENTS_DIR",
                                                 dir.filePath(QStringLiteral("docs")).toStdString());
        std::filesystem::create_directories(
            dir.filePath(QStringLiteral("docs/Tarvik/Loxel4/Modules")).toStdString());
        catalogues = std::make_unique<TShippedCatalogues>();
        SetMessageBoxHandler(&messageBoxes);
    }
    void cleanupTestCase() {
        // Teardown runs in reverse order: the handler is removed first, the library is ended, and
        // the environment variable is restored last.
        SetMessageBoxHandler(nullptr);
        catalogues.reset();
        documents.reset();
    }

    // A placed straight opened from the context menu: "S" gives connector
    // markers, "Neuer Anschluss" adds "c0", "C" combines, "Änderungen
    // annehmen" saves the piece with its third connector into the catalogue.
    void PlacedPieceEditedAndSaved() {
        // Built with default shared state, so no drawing toolbar serves this window.
        TPlanEditForm form({});
        form.resize(900, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Load(CopyOfShippedPlan(dir, kOval)));
        TElement* reference = nullptr;
        // The loop stops at the first placed reference whose catalogue piece is a straight.
        for (int i = 0; i < form.Editor().base->GetNofSubElements() && reference == nullptr; ++i) {
            auto* r = dynamic_cast<TRefExt*>(form.Editor().base->GetSubElement(i));
            if (r != nullptr && r->ref != nullptr && r->ref->GetAttributeValue("kind") == "straight") {
                reference = r;
            }
        }
        QVERIFY(reference != nullptr);
        form.Editor().ClearSelection();
        form.Editor().Select(reference);
        std::string moduleName;
        // Returns the catalogue element behind the selected reference and writes its module name
        // into moduleName.
        const TElement* piece = form.SelectedCataloguePiece(moduleName);
        QVERIFY(piece != nullptr);
        const std::string pieceName = piece->name;
        const int connectorsBefore = CountOfClass(piece, "Connector");

        bool editorSeen = false;
        // Scheduled before EditSelectedCataloguePiece, which opens the editor modally and returns
        // only when it closes.
        AnswerNextDialog<TPieceEditorDlg>([&](TPieceEditorDlg& editor) {
            const TCloseAtEnd closer{editor};
            editorSeen = true;
            // Before splitting, combining is not offered. After "S" there is no rail and accepting
            // is blocked until the piece is combined again.
            QVERIFY(!Button(editor, "ConvertToDrivableBtn")->isEnabled());
            QTest::mouseClick(Button(editor, "SplitBtn"), Qt::LeftButton);
            QCOMPARE(FirstRail(editor.PlanRoot()), nullptr);
            QVERIFY(!Button(editor, "AcceptBtn")->isEnabled());
            // Answers the new-connector dialog with x 20 and angle 90. It is scheduled before the
            // click that opens it.
            AnswerNextDialog<QDialog>([](QDialog& connector) {
                connector.findChild<TFloatSpinEdit*>(QStringLiteral("ConXSpin"))->SetValue(20);
                connector.findChild<TFloatSpinEdit*>(QStringLiteral("ConAngleSpin"))->SetValue(90);
                connector.accept();
            });
            QTest::mouseClick(Button(editor, "NewConnectorBtn"), Qt::LeftButton);
            TElement* marker = nullptr;
            QVERIFY(editor.PlanRoot()->FindElement("c0", marker));
            // The test expects the marker's panel to show -90 for the 90 entered in the dialog.
            QCOMPARE(ConnectorPanelOf(marker).angleDegrees, -90.0);
            QTest::mouseClick(Button(editor, "ConvertToDrivableBtn"), Qt::LeftButton);
            QVERIFY(FirstRail(editor.PlanRoot()) != nullptr);
            QVERIFY(Button(editor, "AcceptBtn")->isEnabled());
            QTest::mouseClick(Button(editor, "AcceptBtn"), Qt::LeftButton);
        });
        form.EditSelectedCataloguePiece();
        QVERIFY(editorSeen);

        TElement* saved = nullptr;
        QVERIFY(FindModuleElement(moduleName, pieceName, saved));
        // Same pointer: saving updated the catalogue element in place, so the piece held by the
        // plan is the saved one.
        QCOMPARE(saved, piece);
        QCOMPARE(CountOfClass(saved, "Connector"), connectorsBefore + 1);
        QCOMPARE(CountOfClass(saved, "Path"), 1);
        const std::string userFile = ModuleCatalogue.Objects(ModuleCatalogue.IndexOf(moduleName))->filename;
        // The file path must begin with the documents folder set in initTestCase, which shows the
        // catalogue went to the test's user module folder.
        QVERIFY(userFile.find(dir.filePath(QStringLiteral("docs")).toStdString()) == 0);
        QVERIFY(std::filesystem::exists(userFile));
    }

    // An empty new piece: only "C" is offered; the piece is written in the
    // text editor, combined, accepted, saved and then offered by a plan
    // window among the straights of its catalogue.
    void NewPieceWrittenAsTextAppearsInTheCatalogue() {
        // A rail with only a name and a kind, and no sub elements, so there is nothing to split.
        std::unique_ptr<TElement> piece(CreateElementWith("Rail", {{"name", "NEU-1"}, {"kind", "straight"}}));
        const std::string moduleName = "Piko A track";
        bool editorSeen = false;
        AnswerNextDialog<TPieceEditorDlg>([&](TPieceEditorDlg& editor) {
            const TCloseAtEnd closer{editor};
            editorSeen = true;
            QVERIFY(!Button(editor, "SplitBtn")->isEnabled());
            QVERIFY(Button(editor, "ConvertToDrivableBtn")->isEnabled());
            // Broken text first: a message, nothing changes.
            const std::string before = ElementFileBytes(editor.PlanRoot(), false);
            AnswerNextDialog<QDialog>([](QDialog& dumper) {
                dumper.findChild<QPlainTextEdit*>(QStringLiteral("DumpMemo"))
                    ->setPlainText(QStringLiteral("<Plan><LSeg"));
                dumper.accept();
            });
            // Exactly one new message box text is expected from the broken input.
            const std::size_t shown = messageBoxes.texts.size();
            QTest::mouseClick(Button(editor, "EditAsTextBtn"), Qt::LeftButton);
            QCOMPARE(ElementFileBytes(editor.PlanRoot(), false), before);
            QCOMPARE(messageBoxes.texts.size(), shown + 1);
            AnswerNextDialog<QDialog>([](QDialog& dumper) {
                // Two connector reference points, a at 0 facing -x and b at 123 facing +x, joined
                // by one 123-long segment marked as track.
                dumper.findChild<QPlainTextEdit*>(QStringLiteral("DumpMemo"))
                    ->setPlainText(QStringLiteral(
                        "<Plan>\n"
                        "<ReferencePoint name=\"a\" isconnector=\"true\" pos=\"0,0,0\" dir=\"-1,0,0\"/>\n"
                        "<ReferencePoint name=\"b\" isconnector=\"true\" pos=\"123,0,0\" dir=\"1,0,0\"/>\n"
                        "<LSeg pos=\"0,0,0\" dir=\"1,0,0\" len=\"123\" track=\"true\"/>\n"
                        "</Plan>\n"));
                dumper.accept();
            });
            QTest::mouseClick(Button(editor, "EditAsTextBtn"), Qt::LeftButton);
            QCOMPARE(CountOfClass(editor.PlanRoot(), "ReferencePoint"), 2);
            QCOMPARE(CountOfClass(editor.PlanRoot(), "LSeg"), 1);
            QTest::mouseClick(Button(editor, "ConvertToDrivableBtn"), Qt::LeftButton);
            QTest::mouseClick(Button(editor, "AcceptBtn"), Qt::LeftButton);
        });
        // Returns true when the editor is accepted, and the accepted piece is written into piece.
        // PanelTools and DiscardingKeepsThePiece expect false after Discard.
        QVERIFY(EditPieceInEditor(nullptr, *piece, moduleName));
        QVERIFY(editorSeen);
        // The two reference points become two connectors, alongside one Setting.
        QCOMPARE(CountOfClass(piece.get(), "Connector"), 2);
        QCOMPARE(CountOfClass(piece.get(), "Setting"), 1);
        // Saving into the catalogue is a separate step from editing. saved.message is shown if the
        // save fails.
        const TCatalogueSaveResult saved = SavePieceIntoCatalogue(moduleName, *piece);
        QVERIFY2(saved.ok, saved.message.c_str());

        TPlanEditForm form({});
        form.Logic().SetActiveModules({moduleName});
        bool listed = false;
        // Kind 0 is the list in which the new straight is expected to appear once its module is
        // active.
        for (const TElement* straight : form.Logic().PiecesOfKind(0)) {
            listed = listed || straight->name == "NEU-1";
        }
        QVERIFY(listed);
    }

    // The panel's other tools: the print preview of the piece, the connector
    // position panel of a marker being edited (one undo step per change) and
    // a new straight placed as track.
    void PanelTools() {
        TElement* catalogued = nullptr;
        QVERIFY(FindModuleElement("Piko A track", "55200", catalogued));
        // A deep copy is edited, so the catalogued 55200 itself is left as it was.
        std::unique_ptr<TElement> piece(catalogued->DeepCopy());
        bool editorSeen = false;
        AnswerNextDialog<TPieceEditorDlg>([&](TPieceEditorDlg& editor) {
            const TCloseAtEnd closer{editor};
            editorSeen = true;
            std::string previewTitle;
            // The preview is answered by its own zero-delay shot, scheduled just before the print
            // click. It records the title and rejects the preview so the click returns.
            QTimer::singleShot(0, [&previewTitle] {
                if (auto* preview = dynamic_cast<TPreviewForm*>(QApplication::activeModalWidget())) {
                    previewTitle = preview->Title;
                    preview->reject();
                }
            });
            QTest::mouseClick(Button(editor, "PrintPlanBtn"), Qt::LeftButton);
            QCOMPARE(previewTitle, std::string("LOXEL - 55200"));

            QTest::mouseClick(Button(editor, "SplitBtn"), Qt::LeftButton);
            TElement* marker = nullptr;
            QVERIFY(editor.PlanRoot()->FindElement("b", marker));
            const std::string dirBefore = marker->GetAttributeValue("dir");
            // Editing the marker shows the connector panel; qWaitFor keeps processing events until
            // the panel becomes visible or the wait times out.
            editor.Form()->Logic().BeginElementEdit(marker, false);
            auto* panel = editor.findChild<QWidget*>(QStringLiteral("ConnectorPanel"));
            QVERIFY(QTest::qWaitFor([panel] { return panel->isVisible(); }));
            QCOMPARE(editor.findChild<QLabel*>(QStringLiteral("ConnectorNameLbl"))->text(),
                     QStringLiteral("b"));
            // The exact x position the panel shows for connector b of this shipped piece.
            QCOMPARE(editor.findChild<TFloatSpinEdit*>(QStringLiteral("ConPosXSpin"))->Value(), 239.07);
            editor.findChild<TFloatSpinEdit*>(QStringLiteral("ConAngleSpin"))->SetValue(-90);
            QVERIFY(editor.PlanRoot()->FindElement("b", marker));
            const TVector3d turned = StrToVector3d(marker->GetAttributeValue("dir"));
            // An angle of -90 is expected to turn dir to x 0, z 1.
            QVERIFY(std::fabs(turned.x) < 1e-9 && std::fabs(turned.z - 1) < 1e-9);
            // A single undo restores the exact dir string, so the angle change was one undo step.
            editor.Form()->Undo();
            QVERIFY(editor.PlanRoot()->FindElement("b", marker));
            QCOMPARE(marker->GetAttributeValue("dir"), dirBefore);

            AnswerNextDialog<QDialog>([](QDialog& straight) {
                straight.findChild<TFloatSpinEdit*>(QStringLiteral("LengthSpin"))->SetValue(50);
                straight.accept();
            });
            QTest::mouseClick(Button(editor, "NewLSegBtn"), Qt::LeftButton);
            // Accepting the length dialog enters insertion mode; AcceptInsertion places the
            // segment without a mouse click.
            QVERIFY(editor.Form()->Logic().IsInserting());
            editor.Form()->Logic().AcceptInsertion();
            bool placed = false;
            for (int i = 0; i < editor.PlanRoot()->GetNofSubElements(); ++i) {
                const TElement* e = editor.PlanRoot()->GetSubElement(i);
                // Attributes are compared as strings, so the length must be stored as exactly
                // "50".
                placed = placed || (e->className == "LSeg" && e->GetAttributeValue("len") == "50" &&
                                    e->GetAttributeValue("track") == "true");
            }
            QVERIFY(placed);
            QTest::mouseClick(Button(editor, "DiscardBtn"), Qt::LeftButton);
        });
        QVERIFY(!EditPieceInEditor(nullptr, *piece, "Piko A track"));
        QVERIFY(editorSeen);
    }

    // "Änderungen Verwerfen" leaves the piece as it was.
    void DiscardingKeepsThePiece() {
        std::unique_ptr<TElement> piece(CreateElementWith("Rail", {{"name", "X"}, {"kind", "curve"}}));
        const std::string before = ElementFileBytes(piece.get(), false);
        AnswerNextDialog<TPieceEditorDlg>([](TPieceEditorDlg& editor) {
            const TCloseAtEnd closer{editor};
            // A connector is added and the piece is combined, so there are real changes for
            // Discard to throw away.
            editor.AddConnector(1, 2, 3);
            QTest::mouseClick(Button(editor, "ConvertToDrivableBtn"), Qt::LeftButton);
            QTest::mouseClick(Button(editor, "DiscardBtn"), Qt::LeftButton);
        });
        QVERIFY(!EditPieceInEditor(nullptr, *piece, "Piko A track"));
        // The serialised bytes match those taken before editing, so discarding left the piece
        // untouched.
        QCOMPARE(ElementFileBytes(piece.get(), false), before);
    }
};

QTEST_MAIN(TestPieceEditorDlg)
#include "TestPieceEditorDlg.moc"
