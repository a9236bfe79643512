/*
 * Checks how TTranslator finds language files, loads them, looks up strings, pushes deferred
 * entries into windows and lists a window's texts for translators, plus the dev-switch and the
 * global translator. TFakeComponent builds a tree that TTranslator walks through the TTranslatable
 * interface, and MakePlanWindow gives every test the same German window. The LanguageFiles fixture
 * writes CR LF, single-byte files into a scratch folder before each load. Entries read from a file
 * land in InternalStrings (keys for Translate) or MDISpecialList (deferred window entries that
 * TranslateThis applies later), and Analyze fills MDISpecialList and memoLines in the same line
 * format.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "UCodePage.h"
#include "UTransAssi.h"

namespace fs = std::filesystem;

namespace {

// In-memory stand-in for a window and its components.
class TFakeComponent : public TTranslatable {
  public:
    // The kind decides which properties the translator sees: Memo and Panel have no caption,
    // Window and ChildWindow have no hint, only Memo has memo text and only ChildWindow counts as
    // an MDI child.
    enum class TKind { Window, ChildWindow, Label, Memo, Panel };

    TFakeComponent(std::string name, TKind kind) : name_(std::move(name)), kind_(kind) {}

    // Each child sits in its own heap object owned by children_, so the returned reference stays
    // valid when later Add calls grow the vector; tests chain on it to set texts.
    TFakeComponent& Add(std::string name, TKind kind) {
        children_.push_back(std::make_unique<TFakeComponent>(std::move(name), kind));
        return *children_.back();
    }

    std::string Name() const override { return name_; }
    int ComponentCount() const override { return static_cast<int>(children_.size()); }
    // No bounds check: callers must keep index in [0, ComponentCount()).
    TTranslatable* Component(int index) const override {
        return children_[static_cast<std::size_t>(index)].get();
    }
    bool HasCaption() const override { return kind_ != TKind::Memo && kind_ != TKind::Panel; }
    std::string Caption() const override { return caption; }
    void SetCaption(const std::string& text) override { caption = text; }
    bool HasHint() const override { return kind_ != TKind::Window && kind_ != TKind::ChildWindow; }
    std::string Hint() const override { return hint; }
    void SetHint(const std::string& text) override { hint = text; }
    bool IsMemo() const override { return kind_ == TKind::Memo; }
    std::string MemoText() const override { return memo; }
    void SetMemoText(const std::string& text) override { memo = text; }
    bool IsMDIChild() const override { return kind_ == TKind::ChildWindow; }

    // Public so tests can set the German texts and read back what the translator wrote, without
    // going through the overrides.
    std::string caption;
    std::string hint;
    std::string memo;

  private:
    std::string name_;
    TKind kind_;
    std::vector<std::unique_ptr<TFakeComponent>> children_;
};

using TKind = TFakeComponent::TKind;

// A plan window as the German interface designs it.
std::unique_ptr<TFakeComponent> MakePlanWindow(const std::string& name) {
    // Resulting tree: window (caption "Plan") holds Label1, Panel1 and Memo1, and Panel1 holds
    // Button1, which is built as a Label so that it has both a caption and a hint.
    auto window = std::make_unique<TFakeComponent>(name, TKind::ChildWindow);
    window->caption = "Plan";
    window->Add("Label1", TKind::Label).caption = "Gleis";
    TFakeComponent& panel = window->Add("Panel1", TKind::Panel);
    TFakeComponent& button = panel.Add("Button1", TKind::Label);
    button.caption = "Schließen";
    button.hint = "Fenster schließen";
    window->Add("Memo1", TKind::Memo).memo = "Zeile 1\r\nZeile 2";
    return window;
}

// Resolves a dot-separated path one FindComponent step at a time; for "Panel1.Button1" the first
// dot is at 6, giving "Panel1" and start 7, then find fails and min() clamps to size 14, giving
// "Button1" and start 15, which ends the loop.
TFakeComponent& Child(TFakeComponent& window, const std::string& path) {
    TTranslatable* c = &window;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t dot = std::min(path.find('.', start), path.size());
        c = c->FindComponent(path.substr(start, dot - start));
        start = dot + 1;
    }
    // Every component in these trees is made by TFakeComponent::Add, which is what the downcast
    // relies on.
    return *static_cast<TFakeComponent*>(c);
}

// Language files are Windows-1252 text with CR LF line ends.
std::string LanguageFile(const std::vector<std::string>& lines) {
    // Each line, the last one included, gets CR LF, and the whole text is then converted from the
    // UTF-8 literals in this source to the single-byte file encoding.
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return Utf8ToAnsi(text);
}

class LanguageFiles : public testing::Test {
  protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteBytes(scratch_.Path() / name, bytes);
        return (scratch_.Path() / name).string();
    }
    std::string Load(const std::vector<std::string>& lines) {
        // Always the same file name, so a second Load in one test overwrites the first file before
        // reloading.
        const std::string file = Write("test.Linfo", LanguageFile(lines));
        translator_.LoadLanguage(file);
        return file;
    }

    TScratchFolder scratch_;
    TTranslator translator_;
};

// ---- Finding and loading languages ----

TEST_F(LanguageFiles, ScanListsFilesWithALanguageHeader) {
    // The header may follow other text on its line ("Sprache: ..."), may be lower case, may end
    // the file without a line break, and the extension matches regardless of case. Files without a
    // header, empty files, other extensions and a folder named like a language file are left out.
    Write("fr.Linfo",
          "Sprache: LANGUAGE=Fran\xE7"
          "ais\r\n!A=B\r\n");
    Write("en.Linfo", "Language file, language=English\n");
    Write("nl.linfo", "LANGUAGE=Nederlands");
    Write("noheader.Linfo", "!A=B\r\n");
    Write("empty.Linfo", "");
    Write("other.txt", "LANGUAGE=Other\r\n");
    fs::create_directory(scratch_.Path() / "folder.Linfo");

    // The stale entry must vanish: a scan replaces the list rather than appending, and entries
    // come back sorted by language name.
    translator_.LanguageList = {"stale=entry"};
    translator_.ScanForLanguages(scratch_.Path().string());

    const std::string folder = scratch_.Path().string() + "/";
    EXPECT_EQ(translator_.LanguageList,
              (std::vector<std::string>{"English=" + folder + "en.Linfo", "Français=" + folder + "fr.Linfo",
                                        "Nederlands=" + folder + "nl.linfo"}));
}

TEST_F(LanguageFiles, ScanOfAMissingFolderGivesNoLanguages) {
    translator_.ScanForLanguages((scratch_.Path() / "missing").string());
    EXPECT_TRUE(translator_.LanguageList.empty());
}

TEST_F(LanguageFiles, LoadSortsLinesByTheirFirstCharacter) {
    // Lines starting with "!" go to InternalStrings and "?" lines go to MDISpecialList, both
    // without their marker; the "!LANGUAGE=" line, blank lines, "#" comments and unmarked lines
    // are dropped.
    Load({"!LANGUAGE=Header ignored", "![Warning]=Attention", "?CPlanEditForm.Label1=Track", "", "# comment",
          "xyz=ignored", "![LenShort]=Trop court"});
    EXPECT_EQ(translator_.InternalStrings,
              (std::vector<std::string>{"[Warning]=Attention", "[LenShort]=Trop court"}));
    EXPECT_EQ(translator_.MDISpecialList, (std::vector<std::string>{"CPlanEditForm.Label1=Track"}));
    EXPECT_EQ(translator_.currentLanguageCode, "de");

    // A second load replaces both tables, so the "?" entry from the first file is gone.
    Load({"LANGUAGE=English", "![Warning]=Warning"});
    EXPECT_EQ(translator_.InternalStrings, (std::vector<std::string>{"[Warning]=Warning"}));
    EXPECT_TRUE(translator_.MDISpecialList.empty());
}

TEST_F(LanguageFiles, UnreadableFileRaisesAndKeepsTheLoadedLanguage) {
    Load({"LANGUAGE=English", "![Warning]=Warning"});
    // The failed load must throw ELanguageFileError and leave the earlier tables in place, which
    // the following Translate checks.
    EXPECT_THROW(translator_.LoadLanguage((scratch_.Path() / "missing.Linfo").string()), ELanguageFileError);
    EXPECT_EQ(translator_.Translate("[Warning]"), "Warning");
}

TEST_F(LanguageFiles, TextsAreReadAsWindows1252) {
    // Raw single-byte text with LF-only line ends, written without LanguageFile, so the expected
    // UTF-8 result proves the conversion happens on read.
    translator_.LoadLanguage(Write("fr.Linfo",
                                   "LANGUAGE=Fran\xE7"
                                   "ais\n![Close]=Fermer la fen\xEAtre\n"));
    EXPECT_EQ(translator_.Translate("[Close]"), "Fermer la fenêtre");
}

struct TTranslateCase {
    const char* key;
    // A null def selects the one-argument Translate.
    const char* def;  // nullptr: Translate instead of TranslateDef
    const char* expected;
};

TEST_F(LanguageFiles, TranslateFallsBackToKeyOrDefault) {
    // Covers case-insensitive keys, an empty value that counts as missing, and a value split only
    // at its first "=", which keeps "a=b" whole.
    Load({"LANGUAGE=English", "![Warning]=Attention", "![Empty]=", "![Equation]=a=b"});
    const TTranslateCase cases[] = {
        {"[Warning]", nullptr, "Attention"},   {"[warning]", nullptr, "Attention"},
        {"[Missing]", nullptr, "[Missing]"},   {"[Missing]", "Fehlt", "Fehlt"},
        {"[Warning]", "Warnung", "Attention"}, {"[Empty]", "Leer", "Leer"},
        {"[Empty]", nullptr, "[Empty]"},       {"[Equation]", nullptr, "a=b"},
    };
    for (const TTranslateCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.def ? translator_.TranslateDef(c.key, c.def) : translator_.Translate(c.key), c.expected);
    }
}

// With nothing loaded, Translate echoes the key and TranslateDef returns the default.
TEST(Translator, WithoutLanguageFileKeysAndDefaultsAreReturned) {
    TTranslator translator;
    EXPECT_EQ(translator.Translate("[Warning]"), "[Warning]");
    EXPECT_EQ(translator.TranslateDef("[Close]", "Schließen"), "Schließen");
}

// ---- Applying deferred entries to windows ----

struct TWindowNameCase {
    const char* windowName;
    // Whether the window gets the "CPlanEditForm.<path>" entries.
    bool receivesClassEntries;
    // Whether the window gets "C.PlanEditForm", the entry for its own caption.
    bool receivesOwnCaption;
};

TEST(Translator, DeferredEntriesReachEveryInstanceOfTheirWindowClass) {
    // A "_3" suffix still counts as the PlanEditForm class for component entries but not for the
    // window's own caption; "PlanEditForm3" matches neither. TranslateThis returns true only when
    // some entry changed the window.
    const TWindowNameCase cases[] = {
        {"PlanEditForm", true, true},
        {"PlanEditForm_3", true, false},
        {"PlanEditForm3", false, false},
    };
    TTranslator translator;
    translator.MDISpecialList = {"CPlanEditForm.Label1=Track", "C.PlanEditForm=Layout"};
    for (const TWindowNameCase& c : cases) {
        SCOPED_TRACE(c.windowName);
        auto window = MakePlanWindow(c.windowName);
        EXPECT_EQ(translator.TranslateThis(window.get()), c.receivesClassEntries || c.receivesOwnCaption);
        EXPECT_EQ(Child(*window, "Label1").caption, c.receivesClassEntries ? "Track" : "Gleis");
        EXPECT_EQ(window->caption, c.receivesOwnCaption ? "Layout" : "Plan");
    }
}

TEST(Translator, CaptionHintAndMemoEntriesSetTheirProperty) {
    TTranslator translator;
    // The letter after "?" picks the property (C caption, H hint, T memo text), path names match
    // regardless of case, and memo text decodes &cr;, &lf; and &amp;.
    translator.MDISpecialList = {
        "CPlanEditForm.Panel1.Button1=Close",
        "HPlanEditForm.panel1.BUTTON1=Close the window",
        "TPlanEditForm.Memo1=Line 1&cr;&lf;Line 2 &amp; more",
    };
    auto window = MakePlanWindow("PlanEditForm");
    EXPECT_TRUE(translator.TranslateThis(window.get()));
    EXPECT_EQ(Child(*window, "Panel1.Button1").caption, "Close");
    EXPECT_EQ(Child(*window, "Panel1.Button1").hint, "Close the window");
    EXPECT_EQ(Child(*window, "Memo1").memo, "Line 1\r\nLine 2 & more");
}

TEST(Translator, EntriesThatLeadNowhereAreSkippedSilently) {
    TTranslator translator;
    translator.MDISpecialList = {
        "CPlanEditForm.Missing=x",        // no such component
        "CPlanEditForm.Label1.Deeper=x",  // below a component without components
        "TPlanEditForm.Label1=x",         // a label is no memo
        "CPlanEditForm.Memo1=x",          // a memo has no caption
        "XPlanEditForm.Label1=x",         // unknown kind letter
        "CPlanEditForm.Label1",           // no text
        "CPlanEditForm=x",                // no component path
        "CPlanEditForm..Label1=x",        // empty component name
    };
    auto window = MakePlanWindow("PlanEditForm");
    // None of these entries may apply, so TranslateThis reports no change and every text stays
    // German.
    EXPECT_FALSE(translator.TranslateThis(window.get()));
    EXPECT_EQ(Child(*window, "Label1").caption, "Gleis");
    EXPECT_EQ(window->caption, "Plan");
    EXPECT_EQ(Child(*window, "Memo1").memo, "Zeile 1\r\nZeile 2");
}

// ---- Analysis for translators ----

TEST(Translator, AnalyzeListsTheWindowsTextsSortedAndEscaped) {
    TTranslator translator;
    int memoUpdates = 0;
    // The callback lets the test count how often the listing is published.
    translator.onMemoChanged = [&memoUpdates] { ++memoUpdates; };
    auto window = MakePlanWindow("PlanEditForm");
    translator.Analyze(window.get(), "", true, nullptr);

    // Sorted as plain strings: "?C.PlanEditForm" comes first because '.' sorts before 'P'. Panel1
    // and Label1 have hints, but theirs are empty, so they add no H lines, and the memo's CR LF is
    // written as &cr;&lf;.
    const std::vector<std::string> expected = {
        "?C.PlanEditForm=Plan",
        "?CPlanEditForm.Label1=Gleis",
        "?CPlanEditForm.Panel1.Button1=Schließen",
        "?HPlanEditForm.Panel1.Button1=Fenster schließen",
        "?TPlanEditForm.Memo1=Zeile 1&cr;&lf;Zeile 2",
    };
    EXPECT_EQ(translator.MDISpecialList, expected);
    EXPECT_EQ(translator.memoLines, expected);
    EXPECT_EQ(memoUpdates, 1);
}

TEST(Translator, AnalyzeSkipsTheExceptedComponent) {
    TTranslator translator;
    auto window = MakePlanWindow("PlanEditForm");
    // Excepting Panel1 drops its whole subtree, so no Button1 line may appear.
    translator.Analyze(window.get(), "", true, &Child(*window, "Panel1"));
    for (const std::string& line : translator.MDISpecialList) {
        EXPECT_EQ(line.find("Button1"), std::string::npos) << line;
    }
    // The three lines equal the caption, Label1 and Memo1 lines of the first call, so the check
    // holds only if this call adds no line of its own.
    translator.Analyze(window.get(), "", true, window.get());
    EXPECT_EQ(translator.MDISpecialList.size(), 3u) << "the excepted window itself adds nothing";
}

TEST_F(LanguageFiles, AnalysisWrittenAsLanguageFileTranslatesTheWindowBack) {
    // What a translator does: take the analysis, translate the texts, save it.
    auto german = MakePlanWindow("PlanEditForm");
    TTranslator analyst;
    analyst.Analyze(german.get(), "", true, nullptr);
    std::vector<std::string> lines = {"LANGUAGE=Deutsch"};
    // memoLines keep their "?" marker, so Load files them straight into MDISpecialList.
    lines.insert(lines.end(), analyst.memoLines.begin(), analyst.memoLines.end());
    Load(lines);

    auto window = MakePlanWindow("PlanEditForm_2");
    // Overwriting the texts with "?" proves the German values come back from the file and not from
    // MakePlanWindow.
    Child(*window, "Label1").caption = "?";
    Child(*window, "Panel1.Button1").hint = "?";
    Child(*window, "Memo1").memo = "?";
    EXPECT_TRUE(translator_.TranslateThis(window.get()));
    EXPECT_EQ(Child(*window, "Label1").caption, "Gleis");
    EXPECT_EQ(Child(*window, "Panel1.Button1").hint, "Fenster schließen");
    EXPECT_EQ(Child(*window, "Memo1").memo, "Zeile 1\r\nZeile 2");
}

TEST(Translator, DevSwitchShowsTheAssistantForAnUntranslatedWindow) {
    TTranslator translator;
    int shown = 0;
    translator.onShowAssistant = [&shown] { ++shown; };
    // "AboutBox" matches no deferred entry, so the window stays untranslated.
    auto window = MakePlanWindow("AboutBox");

    translator.TranslateThis(window.get());
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(translator.memoLines.empty());

    // The switch is global state, so it is turned off again straight after the call and later
    // tests see it off.
    SetDevSwitch(true);
    translator.TranslateThis(window.get());
    SetDevSwitch(false);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(translator.memoLines.empty());
}

TEST(DevSwitch, IsRecognisedInItsThreeFormsAndAnyCase) {
    // Accepted only as the whole argument: "-", "--" or "/" followed by "dev" in any case; longer
    // or shorter words and paths do not count.
    for (const char* yes : {"-dev", "--dev", "/dev", "/DEV", "-Dev", "--DEV"}) {
        EXPECT_TRUE(IsDevSwitch(yes)) << yes;
    }
    for (const char* no : {"dev", "/dev/null", "/home/dev", "-devel", "---dev", "", "-d"}) {
        EXPECT_FALSE(IsDevSwitch(no)) << no;
    }
}

TEST_F(LanguageFiles, GlobalTranslateUsesTheGlobalTranslator) {
    const std::string file = Write("en.Linfo", LanguageFile({"LANGUAGE=English", "![Warning]=Attention"}));
    // Expects the global translator to start with no loaded strings.
    EXPECT_EQ(Translate("[Warning]"), "[Warning]");
    GlobalTranslator().LoadLanguage(file);
    EXPECT_EQ(Translate("[Warning]"), "Attention");
    EXPECT_EQ(TranslateDef("[Missing]", "Fehlt"), "Fehlt");
    // Clears the loaded strings so that later tests start from an empty global translator again.
    GlobalTranslator().InternalStrings.clear();
}

}  // namespace
