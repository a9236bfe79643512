/*
 * Turns a TMessageBoxRequest into a modal QMessageBox and maps the clicked standard button back to
 * a TMessageBoxAnswer. Before any window opens, Show checks a process-wide script. While queued
 * answers remain, each Show takes the front answer and records the request instead. BuildBox sets
 * the title, plain text, icon, buttons and translated button labels, and tests can call it without
 * showing the box.
 */
#include "UQtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "ULoxelLog.h"
#include "UTransAssi.h"

namespace {

// answers is used front to back, one per Show; answered keeps the requests in the order they were
// answered.
struct TScript {
    std::deque<TMessageBoxAnswer> answers;
    std::vector<TMessageBoxRequest> answered;
};

TScript& Script() {
    static TScript script;
    return script;
}

QMessageBox::Icon BoxIcon(TMessageBoxIcon icon) {
    switch (icon) {
        case TMessageBoxIcon::Question:
            return QMessageBox::Question;
        case TMessageBoxIcon::Information:
            return QMessageBox::Information;
        case TMessageBoxIcon::Warning:
            return QMessageBox::Warning;
        case TMessageBoxIcon::Error:
            return QMessageBox::Critical;
    }
    // Reached only by a value outside the enum's named cases.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(TMessageBoxButtons buttons) {
    switch (buttons) {
        case TMessageBoxButtons::Ok:
            return QMessageBox::Ok;
        case TMessageBoxButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case TMessageBoxButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// button() is null for a button the box does not have, so all four labels can be set whatever the
// button set.
void SetButtonText(QMessageBox& box, QMessageBox::StandardButton which, const char* key, const char* german) {
    if (QAbstractButton* button = box.button(which)) {
        button->setText(QString::fromStdString(TranslateDef(key, german)));
    }
}

}  // namespace

void TQtMessageBoxHandler::BuildBox(QMessageBox& box, const TMessageBoxRequest& request) {
    box.setWindowTitle(QString::fromStdString(request.title));
    // The caller's text is shown as written, never interpreted as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(request.text));
    box.setIcon(BoxIcon(request.icon));
    box.setStandardButtons(BoxButtons(request.buttons));
    SetButtonText(box, QMessageBox::Yes, "[Yes]", "Ja");
    SetButtonText(box, QMessageBox::No, "[No]", "Nein");
    SetButtonText(box, QMessageBox::Cancel, "[Cancel]", "Abbrechen");
    SetButtonText(box, QMessageBox::Ok, "[OK]", "OK");
    // With Yes and No only, Escape presses No.
    if (request.buttons == TMessageBoxButtons::YesNo) {
        box.setEscapeButton(QMessageBox::No);
    }
}

TMessageBoxAnswer TQtMessageBoxHandler::Show(const TMessageBoxRequest& request) {
    // Only a placeholder; TakeScriptedAnswer overwrites it when it returns true.
    TMessageBoxAnswer answer = TMessageBoxAnswer::Cancel;
    if (TakeScriptedAnswer(request, answer)) {
        return answer;
    }
    // Centred over the window the user is working in, when there is one.
    QMessageBox box(QApplication::activeWindow());
    BuildBox(box, request);
    box.exec();
    // If the box closes without a click, clickedButton is null, standardButton gives NoButton, and
    // the default branch answers.
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Yes:
            return TMessageBoxAnswer::Yes;
        case QMessageBox::No:
            return TMessageBoxAnswer::No;
        case QMessageBox::Cancel:
            return TMessageBoxAnswer::Cancel;
        case QMessageBox::Ok:
            return TMessageBoxAnswer::Ok;
        default:
            // Closing the box by its frame or Escape never counts as consent.
            return SafeAnswer(request.buttons);
    }
}

void TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer answer) {
    Script().answers.push_back(answer);
}

// swap hands the list over and leaves it empty, so each call returns only the requests since the
// last call: two scripted Shows give 2, then a second call gives 0.
std::vector<TMessageBoxRequest> TQtMessageBoxHandler::TakeAnsweredRequests() {
    std::vector<TMessageBoxRequest> answered;
    answered.swap(Script().answered);
    return answered;
}

// Clears leftover answers so they cannot answer the next test's boxes.
void TQtMessageBoxHandler::ClearScript() {
    Script().answers.clear();
    Script().answered.clear();
}

bool TQtMessageBoxHandler::TakeScriptedAnswer(const TMessageBoxRequest& request, TMessageBoxAnswer& answer) {
    TScript& script = Script();
    // An empty queue means Show opens a real box.
    if (script.answers.empty()) {
        return false;
    }
    answer = script.answers.front();
    script.answers.pop_front();
    script.answered.push_back(request);
    // A scripted answer leaves a trace, so a test that answered the wrong
    // question can be told from the log.
    AppLog.Add("Scripted message box answer: " + request.title + ": " + request.text);
    return true;
}
