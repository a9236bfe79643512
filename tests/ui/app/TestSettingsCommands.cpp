// Settings reached from the main window as a user reaches them: the print
// preview's "Optionen" opens the program settings on their printing page, and
// the recovery interval set in Extras › Einstellungen drives the autosave
// timer at once.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "AppTestSupport.h"
#include "Main.h"
#include "UAutosaveKeeper.h"
#include "UElements.h"
#include "UModelEditor.h"
#include "UOptions.h"
#include "UPlanEditForm.h"
#include "UPlannerStart.h"
#include "UQtMessageBoxes.h"
#include "USettings.h"

namespace {

// One application start per test. env is declared before session, so it is constructed before the
// session starts and destroyed after the session ends.
struct TRun {
    TAppTestEnvironment env;
    TPlannerSession session;
    // Stays null unless Start returned -1, which this code takes as a started session; Trigger and
    // the tests use it unchecked.
    THauptfenster* window = nullptr;

    TRun() {
        TPlannerStartOptions options;
        options.showStartDialogs = false;
        if (session.Start({}, options) == -1) {
            window = session.MainWindow();
        }
    }
    // Looks the action up by object name among all of the window's descendants. The action must
    // exist, since the lookup result is triggered directly.
    void Trigger(const char* name) const {
        window->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    }
};

// Runs act on the modal window whose object name is name, once it is open.
void WhenModalOpens(const QString& name, std::function<void(QWidget*)> act) {
    // The timer has no parent: it deletes itself via deleteLater once it has found the window.
    // Polling works because a modal dialog's exec runs its own event loop, in which this timer
    // keeps firing every 20 ms.
    auto* poll = new QTimer;
    poll->setInterval(20);
    // The timer is the context object, so the connection ends with it. name and act are captured
    // by value because the call returns long before the dialog opens.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->objectName() == name) {
            // Stopping before act matters: act may open a further modal dialog and block inside
            // it, and the timer must not fire again meanwhile.
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}

}  // namespace

class TestSettingsCommands : public QObject {
    Q_OBJECT

  private slots:
    // Runs once, before any TRun is created, so every test reads and writes settings in the same
    // folder.
    void initTestCase() { TAppTestEnvironment::UseOwnConfigFolder(); }
    // Clearing after each test keeps a message box script left by one test from answering boxes in
    // the next.
    void cleanup() { TQtMessageBoxHandler::ClearScript(); }
    void previewOptionsOpenThePrintingPage();
    void recoveryIntervalAppliesAtOnce();
    void layerButtonConfiguresTheActivePlansLayers();
};

void TestSettingsCommands::previewOptionsOpenThePrintingPage() {
    TRun run;
    QVERIFY(run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf")) !=
            nullptr);
    bool optionsSeen = false;
    // Scheduled before Trigger("PrintItem") because the trigger blocks in the preview's modal
    // loop; the callback then runs inside that loop.
    WhenModalOpens(QStringLiteral("PreviewForm"), [&optionsSeen](QWidget* preview) {
        auto* options = preview->findChild<QPushButton*>(QStringLiteral("OptionsBtn"));
        QVERIFY(options != nullptr && options->isVisible());
        // This second poll is scheduled before the click on Optionen, because that click blocks
        // until the options dialog closes.
        WhenModalOpens(QStringLiteral("OptionsDLG"), [&optionsSeen](QWidget* w) {
            auto* dialog = qobject_cast<TOptionsDLG*>(w);
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->OptionSelect->currentWidget(), dialog->PrintPage);
            // 4 differs from the default 1 used in the final check, so that check passes only if
            // OK stored the value.
            dialog->PenWidthSpin->setValue(4);
            optionsSeen = true;
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        QTest::mouseClick(options, Qt::LeftButton);
        // Rejecting the preview ends its modal loop, which lets Trigger return to the test.
        static_cast<QDialog*>(preview)->reject();
    });
    run.Trigger("PrintItem");
    // A failing check inside a callback only returns from that callback, so this flag shows
    // whether the options dialog was reached at all.
    QVERIFY(optionsSeen);
    QCOMPARE(LocalRegistry->GetIntValueDef("Print.PenWidth", 1), 4);
}

void TestSettingsCommands::recoveryIntervalAppliesAtOnce() {
    TRun run;
    // The timer pointer is taken once, so the checks below need each change applied to this
    // running timer, not to a new one.
    QTimer* timer = run.window->Autosave().Timer();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 5 * 60000);
    // Each call schedules the dialog answer first, because Trigger("OptionsItem") blocks in the
    // options dialog until OK closes it.
    const auto setMinutes = [&run](int minutes) {
        WhenModalOpens(QStringLiteral("OptionsDLG"), [minutes](QWidget* w) {
            auto* dialog = qobject_cast<TOptionsDLG*>(w);
            QVERIFY(dialog != nullptr);
            dialog->AutosaveMinutesSpin->setValue(minutes);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        run.Trigger("OptionsItem");
    };
    setMinutes(2);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 2 * 60000);
    // Zero minutes stops the timer rather than setting a zero interval. The stored value must be
    // the string "0", since the empty default would fail the comparison.
    setMinutes(0);
    QVERIFY(!timer->isActive());
    QCOMPARE(LocalRegistry->GetStringValueDef("Autosave.Minutes", ""), std::string("0"));
}

void TestSettingsCommands::layerButtonConfiguresTheActivePlansLayers() {
    TRun run;
    auto* button = run.window->findChild<QAbstractButton*>(QStringLiteral("LayerButton"));
    QVERIFY(button != nullptr);
    QVERIFY(!button->isEnabled());  // nothing to configure without a plan
    TPlanEditForm* form =
        run.window->OpenFileByExtension(TAppTestEnvironment::SamplePlan("Einsteiger-Oval.arf"));
    QVERIFY(form != nullptr);
    QVERIFY(button->isEnabled());
    QVERIFY(!form->IsModified());
    bool seen = false;
    WhenModalOpens(QStringLiteral("LayerConfigDlg"), [&seen](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("LayerList"));
        QVERIFY(list != nullptr);
        QCOMPARE(list->count(), 1024);
        // The row index is expected to map to the layer element named "7" checked at the end.
        list->setCurrentRow(7);
        auto* alias = dialog->findChild<QLineEdit*>(QStringLiteral("AliasEdit"));
        alias->setFocus();
        // Typed key by key into the focused field, as a user would type, rather than set directly.
        QTest::keyClicks(alias, QStringLiteral("Bahnhof"));
        seen = true;
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(seen);
    // The layer table is part of the plan.
    QVERIFY(form->IsModified());
    TElement* layers = nullptr;
    // The layer table is accepted whether it is found by the name Layers or by the class Layers.
    QVERIFY(form->Editor().base->FindElement("Layers", layers) ||
            form->Editor().base->FindByClass("Layers", layers));
    TElement* layer = nullptr;
    QVERIFY(layers->FindElement("7", layer));
    QCOMPARE(layer->GetAttributeValue("alias"), std::string("Bahnhof"));
}

QTEST_MAIN(TestSettingsCommands)
#include "TestSettingsCommands.moc"
