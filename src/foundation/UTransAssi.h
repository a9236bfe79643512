#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "UObject.h"

// Interface texts from language files (".Linfo"). The interface is designed in
// German; a language file replaces the captions, hints and memo texts of the
// windows' components and supplies the texts the code shows under bracketed
// keys such as "[Confirmation]".

// A language file that cannot be opened or read.
class ELanguageFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the translator needs of a window or one of its components. The window
// code adapts its widget tree to this; the translator never sees a widget.
class TTranslatable : public TObject {
  public:
    virtual std::string Name() const = 0;

    // The components this one owns, each addressed by its name.
    virtual int ComponentCount() const = 0;
    virtual TTranslatable* Component(int index) const = 0;

    // A component without a caption or hint property reports false and ignores
    // the setter.
    virtual bool HasCaption() const { return false; }
    virtual std::string Caption() const { return {}; }
    virtual void SetCaption(const std::string& /*text*/) {}
    virtual bool HasHint() const { return false; }
    virtual std::string Hint() const { return {}; }
    virtual void SetHint(const std::string& /*text*/) {}

    // Multi-line text controls.
    virtual bool IsMemo() const { return false; }
    virtual std::string MemoText() const { return {}; }
    virtual void SetMemoText(const std::string& /*text*/) {}

    // A child window of the multiple-document main window; its components are
    // listed under its own name rather than below its owner.
    virtual bool IsMDIChild() const { return false; }

    // The owned component of that name (ASCII case-insensitive), or nullptr.
    TTranslatable* FindComponent(std::string_view name) const;
};

// Holds the loaded language and applies it to windows.
class TTranslator : public TObject {
  public:
    // Fills LanguageList from every language file in folder whose first line
    // holds "LANGUAGE=": "display name=full path", ordered by file name.
    void ScanForLanguages(const std::string& folder);
    // Loads a language file; throws ELanguageFileError when it cannot be read.
    void LoadLanguage(const std::string& fileName);

    // Applies the deferred entries for window x; returns whether any applied.
    bool TranslateThis(TTranslatable* x);
    bool SetComponentText(TTranslatable* root, const std::string& path, const std::string& property,
                          const std::string& text);
    // Collects the translatable texts of x and its components into
    // MDISpecialList (as "?" lines ready for a language file) and memoLines.
    void Analyze(TTranslatable* x, const std::string& p, bool special, const TTranslatable* exception);
    void Clear() {}
    // Forgets the loaded language: code texts are German again. Windows keep
    // the captions they were given until they are built anew.
    void UnloadLanguage();

    std::string Translate(const std::string& key) const;
    std::string TranslateDef(const std::string& key, const std::string& def) const;

    std::string LangExt = ".Linfo";
    // Component that the file's top-level "C" and "H" lines apply to; the
    // planner sets none.
    TTranslatable* Base = nullptr;
    std::vector<std::string> InternalStrings;
    std::vector<std::string> MDISpecialList;
    std::vector<std::string> LanguageList;
    std::string currentLanguageCode;

    // The content of the assistant's memo, set by Analyze.
    std::vector<std::string> memoLines;
    // Called by Analyze after memoLines changed, and by TranslateThis when a
    // window in developer mode had nothing to translate (show the assistant).
    std::function<void()> onMemoChanged;
    std::function<void()> onShowAssistant;

  private:
    void ProcessLanguageLine(std::string line);
    void ApplyToBase(const std::string& entry, const std::string& property);
    void AnalyzeComponents(TTranslatable* x, const std::string& p, bool special,
                           const TTranslatable* exception);
    bool FindInternalString(const std::string& key, std::string& text) const;

    bool applied = false;
};

// The process-wide translator used by Translate and TranslateDef.
TTranslator& GlobalTranslator();

// The text of key in the loaded language, or key itself.
std::string Translate(const std::string& key);
// The text of key in the loaded language, or def (the German text).
std::string TranslateDef(const std::string& key, const std::string& def);

// The developer switch: "-dev", "--dev" or "/dev", any case.
bool IsDevSwitch(std::string_view argument);
void SetDevSwitch(bool on);
bool DevSwitchSet();
