/*
 * Tests the Qt message box handler through ConfirmYesNo, ConfirmYesNoCancel, ShowInformation and
 * ShowWarning, with the handler installed for the whole test case. Every box is modal and runs its
 * own event loop, so AnswerNextBox arms a polling timer before the call; the timer finds the box,
 * copies its title, text, icon and sorted button texts into a TSeenBox and answers it. A queued
 * script answers without opening a window and records the requests, and cleanup clears both the
 * script and the translator strings after each test.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "UMessageBoxes.h"
#include "UQtMessageBoxes.h"
#include "UTransAssi.h"

namespace {

// What the user saw of a message box.
struct TSeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttonTexts;
};

// Waits (from inside the box's own event loop) for the next modal message
// box, records what it shows and lets act answer it.
void AnswerNextBox(TSeenBox& seen, std::function<void(QMessageBox*)> act) {
    // Both timers are on the heap so they outlive this call; the timeout handler frees them once
    // it stops polling.
    auto* poll = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    // seen is captured by reference, so it has to outlive the box; each test keeps it on its stack
    // past the call that shows the box.
    QObject::connect(poll, &QTimer::timeout, [poll, waited, &seen, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Polls every 10 ms and gives up after 5000 ms with no modal box.
        if (box == nullptr && waited->elapsed() < 5000) {
            return;
        }
        poll->stop();
        // deleteLater, because the timer is still inside its own timeout signal.
        poll->deleteLater();
        delete waited;
        if (box == nullptr) {
            return;  // the test's own check reports the missing box
        }
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            seen.buttonTexts.append(button->text());
        }
        // Sorted so the expected lists do not depend on the order the buttons are laid out in.
        seen.buttonTexts.sort();
        act(box);
    });
    poll->start(10);
}

std::function<void(QMessageBox*)> Click(QMessageBox::StandardButton which) {
    return [which](QMessageBox* box) { QTest::mouseClick(box->button(which), Qt::LeftButton); };
}

}  // namespace

class TestQtMessageBoxes : public QObject {
    Q_OBJECT

  private slots:
    // The handler is a member, so it stays valid until cleanupTestCase removes it.
    void initTestCase() { SetMessageBoxHandler(&handler); }
    void cleanupTestCase() { SetMessageBoxHandler(nullptr); }
    void cleanup() {
        GlobalTranslator().InternalStrings.clear();
        TQtMessageBoxHandler::ClearScript();
    }

    void ConfirmYesNoReturnsTheButtonClicked_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Ja") << int(QMessageBox::Yes) << true;
        QTest::newRow("Nein") << int(QMessageBox::No) << false;
    }
    void ConfirmYesNoReturnsTheButtonClicked() {
        QFETCH(int, button);
        QFETCH(bool, expected);
        TSeenBox seen;
        AnswerNextBox(seen, Click(QMessageBox::StandardButton(button)));
        const bool answer = ConfirmYesNo("Plan speichern?");
        QCOMPARE(answer, expected);
        QCOMPARE(seen.title, QString("[Confirmation]"));  // no language: the key itself
        QCOMPARE(seen.text, QString("Plan speichern?"));
        QCOMPARE(seen.icon, QMessageBox::Question);
        // With no language loaded the button texts are the German words.
        QCOMPARE(seen.buttonTexts, QStringList({"Ja", "Nein"}));
    }

    void EscapeOnYesNoMeansNo() {
        TSeenBox seen;
        AnswerNextBox(seen, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        // Escape on a Yes/No box gives the No answer.
        QVERIFY(!ConfirmYesNo("Löschen?"));
        QCOMPARE(seen.text, QString("Löschen?"));
    }

    void ConfirmYesNoCancelReportsEachButton_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("expected");
        QTest::newRow("Ja") << int(QMessageBox::Yes) << int(TMessageBoxAnswer::Yes);
        QTest::newRow("Nein") << int(QMessageBox::No) << int(TMessageBoxAnswer::No);
        QTest::newRow("Abbrechen") << int(QMessageBox::Cancel) << int(TMessageBoxAnswer::Cancel);
    }
    void ConfirmYesNoCancelReportsEachButton() {
        QFETCH(int, button);
        QFETCH(int, expected);
        TSeenBox seen;
        AnswerNextBox(seen, Click(QMessageBox::StandardButton(button)));
        QCOMPARE(int(ConfirmYesNoCancel("plan.arf ist nicht gespeichert")), expected);
        // The three German texts, in sorted order.
        QCOMPARE(seen.buttonTexts, QStringList({"Abbrechen", "Ja", "Nein"}));
    }

    void TitleAndButtonsComeFromTheLanguage() {
        // Each bracketed key maps to the word shown, for the title and each button.
        GlobalTranslator().InternalStrings = {"[Confirmation]=Confirmation", "[Yes]=Yes", "[No]=No",
                                              "[Cancel]=Cancel"};
        TSeenBox seen;
        AnswerNextBox(seen, Click(QMessageBox::Cancel));
        QCOMPARE(ConfirmYesNoCancel("Save?"), TMessageBoxAnswer::Cancel);
        QCOMPARE(seen.title, QString("Confirmation"));
        QCOMPARE(seen.buttonTexts, QStringList({"Cancel", "No", "Yes"}));
    }

    void InformationAndWarningShowOkAndTheirIcon_data() {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("information") << false << "Information" << int(QMessageBox::Information);
        QTest::newRow("warning") << true << "Attention" << int(QMessageBox::Warning);
    }
    void InformationAndWarningShowOkAndTheirIcon() {
        QFETCH(bool, warning);
        QFETCH(QString, title);
        QFETCH(int, icon);
        GlobalTranslator().InternalStrings = {"[Information]=Information", "[Warning]=Attention"};
        // Markup in the caller's text is shown as written.
        const std::string text = "<b>3 Teile</b> fehlen";
        TSeenBox seen;
        AnswerNextBox(seen, Click(QMessageBox::Ok));
        if (warning) {
            ShowWarning(text);
        } else {
            ShowInformation(text);
        }
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.text, QString::fromStdString(text));
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(seen.buttonTexts, QStringList({"OK"}));
    }

    void BuiltBoxShowsTextAsPlainText() {
        QMessageBox box;
        // BuildBox fills the box from a request; the text stays plain, so "<i>x</i>" shows
        // literally, and the Error icon becomes Critical.
        TQtMessageBoxHandler::BuildBox(box,
                                       {"T", "<i>x</i>", TMessageBoxIcon::Error, TMessageBoxButtons::Ok});
        QCOMPARE(box.textFormat(), Qt::PlainText);
        QCOMPARE(box.icon(), QMessageBox::Critical);
    }

    void ScriptedAnswersOpenNoWindowAndAreRecorded() {
        // The answers are used in the order queued, by the next two calls.
        TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Yes);
        TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Cancel);
        QVERIFY(ConfirmYesNo("Erste Frage"));
        QCOMPARE(ConfirmYesNoCancel("Zweite Frage"), TMessageBoxAnswer::Cancel);
        // No modal window is open, so the scripted answers opened none.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // Taking the requests empties the list, so a second take returns nothing.
        const std::vector<TMessageBoxRequest> asked = TQtMessageBoxHandler::TakeAnsweredRequests();
        QCOMPARE(asked.size(), std::size_t(2));
        QCOMPARE(QString::fromStdString(asked[0].text), QString("Erste Frage"));
        QCOMPARE(asked[0].buttons, TMessageBoxButtons::YesNo);
        // With no language, the recorded title is the key itself.
        QCOMPARE(QString::fromStdString(asked[1].title), QString("[Confirmation]"));
        QCOMPARE(asked[1].buttons, TMessageBoxButtons::YesNoCancel);
        QVERIFY(TQtMessageBoxHandler::TakeAnsweredRequests().empty());
    }

  private:
    TQtMessageBoxHandler handler;
};

QTEST_MAIN(TestQtMessageBoxes)
#include "TestQtMessageBoxes.moc"
