#pragma once

#include <string>

#include "UObject.h"

// The standard message boxes. They show the caller's text unchanged under a
// translated title. The windows are drawn by a handler the user interface
// installs; without one a headless handler logs the message and gives the
// safe answer (see TMessageBoxHandler).

enum class TMessageBoxIcon { Question, Information, Warning, Error };
enum class TMessageBoxButtons { Ok, YesNo, YesNoCancel };
enum class TMessageBoxAnswer { Ok, Yes, No, Cancel };

struct TMessageBoxRequest {
    std::string title;
    std::string text;
    TMessageBoxIcon icon = TMessageBoxIcon::Information;
    TMessageBoxButtons buttons = TMessageBoxButtons::Ok;
};

// Shows one modal message box and returns the button pressed.
class TMessageBoxHandler : public TObject {
  public:
    virtual TMessageBoxAnswer Show(const TMessageBoxRequest& request) = 0;
};

// Without a window the program must not act on a question nobody answered:
// the headless handler writes the message to AppLog and stderr and answers No
// to yes/no questions, Cancel to yes/no/cancel questions and Ok otherwise.
class THeadlessMessageBoxHandler : public TMessageBoxHandler {
  public:
    TMessageBoxAnswer Show(const TMessageBoxRequest& request) override;
};

// The answer that never counts as consent: No to yes/no, Cancel to
// yes/no/cancel, Ok otherwise. Given by the headless handler, and by a
// window closed without pressing a button.
TMessageBoxAnswer SafeAnswer(TMessageBoxButtons buttons);

// Installs the handler (not owned); nullptr restores the headless one.
void SetMessageBoxHandler(TMessageBoxHandler* handler);
TMessageBoxHandler& GetMessageBoxHandler();

// Title "[Confirmation]", Yes and No; true for Yes.
bool ConfirmYesNo(const std::string& text);
// Title "[Confirmation]", Yes, No and Cancel; the button pressed.
TMessageBoxAnswer ConfirmYesNoCancel(const std::string& text);
// Title "[Information]", OK.
void ShowInformation(const std::string& text);
// Title "[Warning]", OK.
void ShowWarning(const std::string& text);
// Error box with one OK button, also shown before any language is loaded
// (the fatal settings error at start-up).
void ShowError(const std::string& text);
