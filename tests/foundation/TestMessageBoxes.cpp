/*
 * Tests the message box helpers against a replaceable handler. Each helper builds a request
 * holding the text, a translated title, an icon and buttons, and passes it to the handler set
 * through SetMessageBoxHandler. The fixture installs a scripted handler per test and removes it
 * afterwards. It also clears the translator's strings so a loaded language cannot leak into the
 * next test. Without any handler, the helpers log the text and return No or Cancel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "UMessageBoxes.h"
#include "UTransAssi.h"

namespace {

// Answers every box with a preset button and records what was asked.
class TScriptedHandler : public TMessageBoxHandler {
  public:
    // Recording each call lets a test check that exactly one box was shown and what it held.
    TMessageBoxAnswer Show(const TMessageBoxRequest& request) override {
        requests.push_back(request);
        return answer;
    }
    TMessageBoxAnswer answer = TMessageBoxAnswer::Ok;
    std::vector<TMessageBoxRequest> requests;
};

class MessageBoxes : public testing::Test {
  protected:
    MessageBoxes() { SetMessageBoxHandler(&handler_); }
    ~MessageBoxes() override {
        SetMessageBoxHandler(nullptr);
        GlobalTranslator().InternalStrings.clear();
    }
    TScriptedHandler handler_;
};

struct TBoxCase {
    const char* label;
    // Shows the box and returns the result as text ("" for boxes without one).
    std::function<std::string(const std::string&)> show;
    TMessageBoxAnswer pressed;
    const char* expectedResult;
    const char* expectedTitle;
    TMessageBoxIcon icon;
    TMessageBoxButtons buttons;
};

// Turns the boolean result into text so one case table can hold every helper.
std::string YesNo(const std::string& text) {
    return ConfirmYesNo(text) ? "true" : "false";
}

std::string YesNoCancel(const std::string& text) {
    switch (ConfirmYesNoCancel(text)) {
        case TMessageBoxAnswer::Yes:
            return "Yes";
        case TMessageBoxAnswer::No:
            return "No";
        case TMessageBoxAnswer::Cancel:
            return "Cancel";
        case TMessageBoxAnswer::Ok:
            return "Ok";
    }
    // Reached only by a value outside the four named answers.
    return {};
}

TEST_F(MessageBoxes, ShowTextUnchangedWithTitleButtonsAndIcon) {
    using A = TMessageBoxAnswer;
    using I = TMessageBoxIcon;
    using B = TMessageBoxButtons;
    // The comma operator shows the box and then yields an empty string, since these boxes have no
    // result.
    const auto info = [](const std::string& t) { return ShowInformation(t), std::string(); };
    const auto warning = [](const std::string& t) { return ShowWarning(t), std::string(); };
    // Without a loaded language, each title is its bracketed key. An Ok pressed on a Yes/No/Cancel
    // box counts as Cancel.
    const TBoxCase cases[] = {
        {"YesNoYes", YesNo, A::Yes, "true", "[Confirmation]", I::Question, B::YesNo},
        {"YesNoNo", YesNo, A::No, "false", "[Confirmation]", I::Question, B::YesNo},
        {"YesNoCancelYes", YesNoCancel, A::Yes, "Yes", "[Confirmation]", I::Question, B::YesNoCancel},
        {"YesNoCancelNo", YesNoCancel, A::No, "No", "[Confirmation]", I::Question, B::YesNoCancel},
        {"YesNoCancelCancel", YesNoCancel, A::Cancel, "Cancel", "[Confirmation]", I::Question,
         B::YesNoCancel},
        {"YesNoCancelStrayOk", YesNoCancel, A::Ok, "Cancel", "[Confirmation]", I::Question, B::YesNoCancel},
        {"Information", info, A::Ok, "", "[Information]", I::Information, B::Ok},
        {"Warning", warning, A::Ok, "", "[Warning]", I::Warning, B::Ok},
    };
    // Quotes, CR LF and non-ASCII letters must reach the handler unchanged.
    const std::string text = "Plan \"Anlage 1\" speichern?\r\nÄnderungen gehen sonst verloren.";
    for (const TBoxCase& c : cases) {
        SCOPED_TRACE(c.label);
        handler_.requests.clear();
        handler_.answer = c.pressed;
        EXPECT_EQ(c.show(text), c.expectedResult);
        ASSERT_EQ(handler_.requests.size(), 1u);
        EXPECT_EQ(handler_.requests[0].text, text);
        EXPECT_EQ(handler_.requests[0].title, c.expectedTitle);
        EXPECT_EQ(handler_.requests[0].icon, c.icon);
        EXPECT_EQ(handler_.requests[0].buttons, c.buttons);
    }
}

TEST_F(MessageBoxes, TitlesComeFromTheLoadedLanguage) {
    // Translations are "key=text" lines, and each title key is looked up among them.
    GlobalTranslator().InternalStrings = {"[Warning]=Attention", "[Confirmation]=Confirmation",
                                          "[Information]=Information"};
    ShowWarning("x");
    ConfirmYesNo("x");
    ShowInformation("x");
    ASSERT_EQ(handler_.requests.size(), 3u);
    EXPECT_EQ(handler_.requests[0].title, "Attention");
    EXPECT_EQ(handler_.requests[1].title, "Confirmation");
    EXPECT_EQ(handler_.requests[2].title, "Information");
}

TEST_F(MessageBoxes, ErrorBoxHasOneOkButtonEvenWithoutLanguage) {
    ShowError("Kaputt");
    ASSERT_EQ(handler_.requests.size(), 1u);
    EXPECT_EQ(handler_.requests[0].icon, TMessageBoxIcon::Error);
    EXPECT_EQ(handler_.requests[0].buttons, TMessageBoxButtons::Ok);
    EXPECT_EQ(handler_.requests[0].text, "Kaputt");
    // The error title is not empty even though no language is loaded.
    EXPECT_FALSE(handler_.requests[0].title.empty());
}

TEST(HeadlessMessageBoxes, LogTheTextAndGiveTheSafeAnswer) {
    SetMessageBoxHandler(nullptr);
    TLogCapture log;
    // With no handler, a yes/no question answers no and a three-way question answers Cancel.
    EXPECT_FALSE(ConfirmYesNo("Alle Gleise löschen?"));
    EXPECT_EQ(ConfirmYesNoCancel("Plan speichern?"), TMessageBoxAnswer::Cancel);
    ShowWarning("Modul fehlt");
    EXPECT_TRUE(log.Contains("Alle Gleise löschen?"));
    EXPECT_TRUE(log.Contains("Plan speichern?"));
    // Warnings are logged with their bracketed title key in front of the text.
    EXPECT_TRUE(log.Contains("[Warning]: Modul fehlt"));
}

}  // namespace
