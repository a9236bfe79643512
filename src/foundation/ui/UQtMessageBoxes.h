#pragma once

#include <deque>
#include <vector>

#include "UMessageBoxes.h"

class QMessageBox;

// Shows the standard message boxes (ConfirmYesNo, ConfirmYesNoCancel,
// ShowInformation, ShowWarning, ShowError) as modal QMessageBox windows.
// The program installs one instance at start-up:
//
//     static TQtMessageBoxHandler messageBoxes;
//     SetMessageBoxHandler(&messageBoxes);
//
// The title and text are shown unchanged (the title is already translated by
// the caller); the button texts are German unless the language file supplies
// "[Yes]", "[No]", "[Cancel]" and "[OK]".
//
// Answering a message box in a window test - two ways:
//
// 1. Scripted answers, no window at all (the usual way for a "save now?"
//    question in another window's test):
//
//        TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Yes);
//        window.close();                       // asks; gets Yes at once
//        auto asked = TQtMessageBoxHandler::TakeAnsweredRequests();
//        QCOMPARE(asked.size(), 1u);           // exactly one question
//
//    Every Show takes the next queued answer without opening a window and
//    records the request. Clear the queue in cleanup() with ClearScript().
//
// 2. A real box driven with QTest: schedule the click before the call that
//    opens the box, because Show blocks in the box's own event loop:
//
//        QTimer::singleShot(0, [] {
//            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
//            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
//        });
//        bool yes = ConfirmYesNo("...");
//
//    The buttons are the standard ones (QMessageBox::Yes, No, Cancel, Ok).
class TQtMessageBoxHandler : public TMessageBoxHandler {
  public:
    TMessageBoxAnswer Show(const TMessageBoxRequest& request) override;

    // Test hooks (see above). The script is process-wide because a test
    // rarely holds the handler the program installed.
    static void QueueAnswer(TMessageBoxAnswer answer);
    static std::vector<TMessageBoxRequest> TakeAnsweredRequests();
    static void ClearScript();

    // The box Show would open, not yet shown; exposed so its look can be
    // checked without running it.
    static void BuildBox(QMessageBox& box, const TMessageBoxRequest& request);

  private:
    static bool TakeScriptedAnswer(const TMessageBoxRequest& request, TMessageBoxAnswer& answer);
};
