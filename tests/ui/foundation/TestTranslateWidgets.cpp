/*
 * Tests that the translator rewrites a window's texts from a language file, and that in developer
 * mode the assistant lists a window's texts as lines of such a file. Each test builds a fresh
 * sample window with MakePlanWindow, writes a language file into the shared temporary directory,
 * loads it into the global translator and calls TranslateWidget. An entry's key is a dotted path
 * that starts with the window's object name and goes through the named components only. In the
 * test file, "?C" lines set captions and titles, "?H" lines set tool tips, "?T" lines set the
 * memo's text and "!" lines set internal strings. The translator is global, so init resets its
 * lists and the developer switch before each test.
 */
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "UQtTranslatable.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

namespace {

// A small window as the German interface designs it. The button sits in an
// unnamed frame inside the named panel, as layouts and frames usually do.
struct TPlanWindow {
    // Owns the whole widget tree; every raw pointer below points into it and is valid only while
    // this window lives.
    std::unique_ptr<QWidget> window;
    QPushButton* button = nullptr;
    QLabel* label = nullptr;
    QCheckBox* check = nullptr;
    QPlainTextEdit* memo = nullptr;
    QGroupBox* group = nullptr;
    QTabWidget* tabs = nullptr;
    QWidget* page = nullptr;
    QMenu* menu = nullptr;
    QAction* openItem = nullptr;
};

// The given name becomes the window's object name, which is the first part of every entry path, so
// the caller picks which entries can reach this window.
TPlanWindow MakePlanWindow(const QString& name) {
    TPlanWindow w;
    w.window = std::make_unique<QWidget>();
    w.window->setObjectName(name);
    w.window->setWindowTitle("Plan");
    // Every widget later added to this layout is reparented to the window, so destroying the
    // window destroys them all.
    auto* layout = new QVBoxLayout(w.window.get());

    // The menu bar has no object name, so it does not appear in paths: the open item is addressed
    // as FileMenu.OpenItem.
    auto* menuBar = new QMenuBar(w.window.get());
    w.menu = menuBar->addMenu("Datei");
    w.menu->setObjectName("FileMenu");
    w.openItem = w.menu->addAction("Öffnen");
    w.openItem->setObjectName("OpenItem");
    layout->setMenuBar(menuBar);

    // The panel has no layout of its own; the frame is its direct child and has no object name,
    // which is why the button's path is Panel1.Button1 and not three parts.
    auto* panel = new QWidget;
    panel->setObjectName("Panel1");
    auto* frame = new QFrame(panel);
    auto* frameLayout = new QHBoxLayout(frame);
    // Created without a parent; adding it to the frame's layout makes it a child of the frame.
    w.button = new QPushButton("Laden");
    w.button->setObjectName("Button1");
    w.button->setToolTip("Plan laden");
    frameLayout->addWidget(w.button);
    layout->addWidget(panel);

    w.label = new QLabel("Gleis");
    w.label->setObjectName("Label1");
    layout->addWidget(w.label);
    w.check = new QCheckBox("Raster");
    w.check->setObjectName("CheckBox1");
    layout->addWidget(w.check);
    w.memo = new QPlainTextEdit("Zeile");
    w.memo->setObjectName("Memo1");
    layout->addWidget(w.memo);
    w.group = new QGroupBox("Optionen");
    w.group->setObjectName("GroupBox1");
    layout->addWidget(w.group);

    w.tabs = new QTabWidget;
    w.tabs->setObjectName("PageControl");
    // The page's object name, not its tab text, is the key, so the tab text is addressed as
    // PageControl.PlanPage.
    w.page = new QWidget;
    w.page->setObjectName("PlanPage");
    w.tabs->addTab(w.page, "Plan");
    w.tabs->addTab(new QWidget, "Info");  // an unnamed page is not translatable
    layout->addWidget(w.tabs);
    // Returning moves the owning pointer; the widgets stay where they are, so the raw pointers in
    // the copy stay valid.
    return w;
}

// Lines are joined with CR LF and stored as Latin-1, one byte per character, so "Öffnen" fits. A
// failed open returns from this helper only, and the calling test goes on.
void WriteLanguageFile(const QString& path, const QStringList& lines) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join("\r\n").toLatin1());
}

}  // namespace

class TestTranslateWidgets : public QObject {
    Q_OBJECT

  private slots:
    // The translator outlives single tests, so leftovers from a former test would otherwise change
    // the result of the next one.
    void init() {
        SetDevSwitch(false);
        GlobalTranslator().MDISpecialList.clear();
        GlobalTranslator().InternalStrings.clear();
    }
    void cleanup() { SetDevSwitch(false); }

    // Only a name with an underscore suffix counts as an instance of PlanEditForm; "PlanEditForm3"
    // is a different name. The caption row checks that "?C.PlanEditForm" applies to the exact name
    // only.
    void ClassEntriesReachEveryInstanceButNotSimilarNames_data() {
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<QString>("caption");
        QTest::newRow("the window") << "PlanEditForm" << true << "Plan window";
        // The own-caption entry has no window part; instances do not take it.
        QTest::newRow("an instance") << "PlanEditForm_3" << true << "Plan";
        QTest::newRow("another name") << "PlanEditForm3" << false << "Plan";
    }
    void ClassEntriesReachEveryInstanceButNotSimilarNames() {
        QFETCH(QString, windowName);
        QFETCH(bool, applies);
        QFETCH(QString, caption);
        LoadTestLanguage();
        TPlanWindow w = MakePlanWindow(windowName);

        // TranslateWidget reports whether any entry reached the window; the window named
        // PlanEditForm3 takes none.
        QCOMPARE(TranslateWidget(w.window.get()), applies);

        QCOMPARE(w.window->windowTitle(), caption);
        QCOMPARE(w.button->text(), applies ? QString("Load") : QString("Laden"));
        QCOMPARE(w.button->toolTip(), applies ? QString("Load the plan") : QString("Plan laden"));
        QCOMPARE(w.label->text(), QString("Gleis"));  // the entry is for another window
    }

    // One window, one file: each kind of widget must take its text from its own kind of entry.
    void CaptionsHintsAndMemoReachEveryKindOfComponent() {
        LoadTestLanguage();
        TPlanWindow w = MakePlanWindow("PlanEditForm");
        QVERIFY(TranslateWidget(w.window.get()));

        QCOMPARE(w.check->text(), QString("Grid"));
        QCOMPARE(w.group->title(), QString("Options"));
        // Only the named first page is translated; the second page has no object name, so its tab
        // keeps "Info".
        QCOMPARE(w.tabs->tabText(0), QString("Layout"));
        QCOMPARE(w.tabs->tabText(1), QString("Info"));
        QCOMPARE(w.menu->title(), QString("File"));
        QCOMPARE(w.openItem->text(), QString("Open"));
        QCOMPARE(w.openItem->toolTip(), QString("Open a plan"));
        // "&cr;&lf;" in the file gives two lines.
        QCOMPARE(w.memo->toPlainText(), QString("First line\nSecond line"));
        QCOMPARE(w.memo->blockCount(), 2);
    }

    // Renaming the button breaks the path Panel1.Button1; the entry is passed over without an
    // error while the others still apply.
    void PathsThatLeadNowhereAreSkipped() {
        LoadTestLanguage();
        TPlanWindow w = MakePlanWindow("PlanEditForm");
        w.button->setObjectName("Renamed");
        QVERIFY(TranslateWidget(w.window.get()));  // the other entries still apply
        QCOMPARE(w.button->text(), QString("Laden"));
        QCOMPARE(w.check->text(), QString("Grid"));
    }

    // The "!" line of the test file fills the internal strings; a key with no entry yields the
    // default given to TranslateDef.
    void InternalStringsComeFromTheSameFile() {
        LoadTestLanguage();
        QCOMPARE(QString::fromStdString(Translate("[Warning]")), QString("Attention"));
        QCOMPARE(QString::fromStdString(TranslateDef("[Unknown]", "Unbekannt")), QString("Unbekannt"));
    }

    // The assistant's fixed names are checked first, since the analysis lines below depend on the
    // names of its memo.
    void DeveloperModeAnalysesAnUntranslatedWindow() {
        TTransAssi assistant;
        QCOMPARE(assistant.objectName(), QString("TransAssi"));
        QCOMPARE(assistant.windowTitle(), QString("Translation-Assistent"));
        QCOMPARE(assistant.Memo1->objectName(), QString("Memo1"));
        TPlanWindow w = MakePlanWindow("OtherForm");
        // The newline in the memo comes out as &cr;&lf; in the listed line, the same escape the
        // test file uses.
        w.memo->setPlainText("a\nb");

        // Outside developer mode, translating leaves the assistant hidden whatever the result.
        TranslateWidget(w.window.get());
        QVERIFY(!assistant.isVisible());  // not in developer mode

        SetDevSwitch(true);
        // In developer mode TranslateWidget returns false, shows the local assistant and fills its
        // memo with one "?" line per text it found.
        QVERIFY(!TranslateWidget(w.window.get()));
        QVERIFY(assistant.isVisible());
        const QStringList lines = assistant.Memo1->toPlainText().split('\n');
        const QStringList expected = {
            "?C.OtherForm=Plan",
            "?COtherForm.FileMenu.OpenItem=Öffnen",
            "?COtherForm.FileMenu=Datei",
            "?COtherForm.Panel1.Button1=Laden",
            "?HOtherForm.Panel1.Button1=Plan laden",
            "?COtherForm.Label1=Gleis",
            "?COtherForm.CheckBox1=Raster",
            "?TOtherForm.Memo1=a&cr;&lf;b",
            "?COtherForm.GroupBox1=Optionen",
            "?COtherForm.PageControl.PlanPage=Plan",
        };
        for (const QString& line : expected) {
            QVERIFY2(lines.contains(line), qPrintable("missing: " + line + "\nin:\n" + lines.join('\n')));
        }
        // Comparing the count as well rules out extra lines, for example for the unnamed "Info"
        // page, the unnamed frame or the menu bar.
        QCOMPARE(lines.size(), expected.size());
    }

    void AnalysedLinesTranslateTheWindowBack() {
        // What the assistant lists is a language file a translator can edit.
        TTransAssi assistant;
        TPlanWindow original = MakePlanWindow("PlanEditForm");
        original.memo->setPlainText("x\ny");
        assistant.Analyze(original.window.get());
        // The assistant lists entries only, so the LANGUAGE header line is put in front before the
        // file is written.
        QStringList lines = {"LANGUAGE=Roundtrip"};
        lines += assistant.Memo1->toPlainText().split('\n');
        WriteLanguageFile(dir.filePath("Roundtrip.Linfo"), lines);
        GlobalTranslator().LoadLanguage(dir.filePath("Roundtrip.Linfo").toStdString());

        // The copy is named as an instance of PlanEditForm so the entries reach it, and its texts
        // are overwritten with "?" so the checked values can only have come from the file.
        TPlanWindow copy = MakePlanWindow("PlanEditForm_2");
        copy.button->setText("?");
        copy.tabs->setTabText(0, "?");
        copy.memo->setPlainText("?");
        QVERIFY(TranslateWidget(copy.window.get()));
        QCOMPARE(copy.button->text(), QString("Laden"));
        QCOMPARE(copy.tabs->tabText(0), QString("Plan"));
        QCOMPARE(copy.memo->toPlainText(), QString("x\ny"));
    }

    // Checks that a window placed in an MDI area counts as a window of its own and not as a
    // component of the main window.
    void ChildWindowsOfTheMainWindowListTheirComponentsUnderTheirOwnName() {
        QWidget main;
        main.setObjectName("MainForm");
        auto* area = new QMdiArea(&main);
        auto* child = new QWidget;
        child->setObjectName("PlanEditForm_1");
        child->setWindowTitle("Plan 1");
        auto* label = new QLabel("Gleis", child);
        label->setObjectName("Label1");
        area->addSubWindow(child);

        // The adapter finds the child through its QMdiArea sub window and reports the child's own
        // window title as its caption.
        TQtTranslatable adapter(child, false);
        QVERIFY(adapter.IsMDIChild());
        QCOMPARE(QString::fromStdString(adapter.Caption()), QString("Plan 1"));

        // The assistant belongs to the main window for placement only.
        TTransAssi assistant(&main);
        // Analysing the main window lists the child's label under the child's name, lists the
        // child itself as a component of MainForm, and leaves out the assistant although it is a
        // child of the main window.
        assistant.Analyze(&main);
        const QStringList lines = assistant.Memo1->toPlainText().split('\n');
        QVERIFY2(lines.contains("?CPlanEditForm_1.Label1=Gleis"), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("?CMainForm.PlanEditForm_1=Plan 1"), qPrintable(lines.join('\n')));
        QVERIFY2(!assistant.Memo1->toPlainText().contains("TransAssi"), qPrintable(lines.join('\n')));
    }

  private:
    // The header line has text in front of LANGUAGE=, the form a language file can have.
    void LoadTestLanguage() {
        const QString path = dir.filePath("Test.Linfo");
        WriteLanguageFile(path, {
                                    "Sprache: LANGUAGE=Test",
                                    "?C.PlanEditForm=Plan window",
                                    "?CPlanEditForm.Panel1.Button1=Load",
                                    "?HPlanEditForm.Panel1.Button1=Load the plan",
                                    "?CPlanEditForm.CheckBox1=Grid",
                                    "?CPlanEditForm.GroupBox1=Options",
                                    "?CPlanEditForm.PageControl.PlanPage=Layout",
                                    "?CPlanEditForm.FileMenu=File",
                                    "?CPlanEditForm.FileMenu.OpenItem=Open",
                                    "?HPlanEditForm.FileMenu.OpenItem=Open a plan",
                                    "?TPlanEditForm.Memo1=First line&cr;&lf;Second line",
                                    "?COtherForm.Label1=Other",
                                    "![Warning]=Attention",
                                });
        GlobalTranslator().LoadLanguage(path.toStdString());
    }

    // Shared by all tests of this object and removed with it; each test overwrites the file it
    // writes.
    QTemporaryDir dir;
};

QTEST_MAIN(TestTranslateWidgets)
#include "TestTranslateWidgets.moc"
