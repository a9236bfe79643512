/*
 * Routes every standard message box through one replaceable handler. The convenience functions
 * build a request with a translated title, Show passes it to the installed handler or to the
 * built-in headless one, and the answer goes back to the caller. The headless handler logs the
 * text together with the answer it chose and returns the safe answer for the buttons asked.
 */
#include "UMessageBoxes.h"

#include <cstdio>

#include "ULoxelLog.h"
#include "UTransAssi.h"

namespace {

THeadlessMessageBoxHandler headlessHandler;
// Not owned, so it must outlive its installation. While it is null, GetMessageBoxHandler falls
// back to headlessHandler.
TMessageBoxHandler* installedHandler = nullptr;

const char* AnswerText(TMessageBoxAnswer answer) {
    switch (answer) {
        case TMessageBoxAnswer::Ok:
            return "OK";
        case TMessageBoxAnswer::Yes:
            return "Yes";
        case TMessageBoxAnswer::No:
            return "No";
        case TMessageBoxAnswer::Cancel:
            return "Cancel";
    }
    // Reached only for a value outside the enumeration; such an answer is logged as Cancel.
    return "Cancel";
}

TMessageBoxAnswer Show(const std::string& title, const std::string& text, TMessageBoxIcon icon,
                       TMessageBoxButtons buttons) {
    return GetMessageBoxHandler().Show(TMessageBoxRequest{title, text, icon, buttons});
}

}  // namespace

TMessageBoxAnswer THeadlessMessageBoxHandler::Show(const TMessageBoxRequest& request) {
    const TMessageBoxAnswer answer = SafeAnswer(request.buttons);
    // Example: title "Confirm" and text "Delete?" on a yes/no box give the line "Confirm: Delete?
    // -> No".
    const std::string line = request.title + ": " + request.text + " -> " + AnswerText(answer);
    AppLog.Add(line);
    std::fprintf(stderr, "%s\n", line.c_str());
    return answer;
}

TMessageBoxAnswer SafeAnswer(TMessageBoxButtons buttons) {
    switch (buttons) {
        case TMessageBoxButtons::YesNo:
            return TMessageBoxAnswer::No;
        case TMessageBoxButtons::YesNoCancel:
            return TMessageBoxAnswer::Cancel;
        case TMessageBoxButtons::Ok:
            return TMessageBoxAnswer::Ok;
    }
    // A buttons value outside the enumeration gets Cancel, which no caller takes as consent.
    return TMessageBoxAnswer::Cancel;
}

void SetMessageBoxHandler(TMessageBoxHandler* handler) {
    installedHandler = handler;
}

TMessageBoxHandler& GetMessageBoxHandler() {
    return installedHandler != nullptr ? *installedHandler : headlessHandler;
}

bool ConfirmYesNo(const std::string& text) {
    // Only Yes gives true. No, Cancel or any other answer a handler returns counts as refusal.
    return Show(Translate("[Confirmation]"), text, TMessageBoxIcon::Question, TMessageBoxButtons::YesNo) ==
           TMessageBoxAnswer::Yes;
}

TMessageBoxAnswer ConfirmYesNoCancel(const std::string& text) {
    const TMessageBoxAnswer answer =
        Show(Translate("[Confirmation]"), text, TMessageBoxIcon::Question, TMessageBoxButtons::YesNoCancel);
    // A handler that answers with a button the box does not have must not be
    // taken for a decision.
    return answer == TMessageBoxAnswer::Ok ? TMessageBoxAnswer::Cancel : answer;
}

void ShowInformation(const std::string& text) {
    Show(Translate("[Information]"), text, TMessageBoxIcon::Information, TMessageBoxButtons::Ok);
}

void ShowWarning(const std::string& text) {
    Show(Translate("[Warning]"), text, TMessageBoxIcon::Warning, TMessageBoxButtons::Ok);
}

void ShowError(const std::string& text) {
    Show(TranslateDef("[Error]", "Error / Fehler"), text, TMessageBoxIcon::Error, TMessageBoxButtons::Ok);
}
