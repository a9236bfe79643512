/*
 * Applies language files to a tree of translatable components and answers text lookups for code.
 * LoadLanguage sends each line after the header through ProcessLanguageLine. "C" and "H" lines are
 * applied at once along a dotted path from Base, "!" lines go to InternalStrings for Translate,
 * and "?" lines go to MDISpecialList. TranslateThis later applies those "?" lines to each window
 * as it appears. With the developer switch set, a window that received nothing is run through
 * Analyze. Analyze appends the window's current texts as "?" entries, sorts the list and copies it
 * to memoLines for the assistant.
 */
#include "UTransAssi.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "UHelper.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLanguageMarker = "language=";

bool devSwitch = false;

bool EndsWithAsciiNoCase(std::string_view text, std::string_view suffix) {
    // A suffix longer than the text gives false before substr could throw.
    return text.size() >= suffix.size() && SameTextAscii(text.substr(text.size() - suffix.size()), suffix);
}

// Walks the owned components along a "."-separated path; an empty path is the
// start itself.
TTranslatable* ResolvePath(TTranslatable* start, std::string_view path) {
    TTranslatable* current = start;
    // Stops at the first missing component; for "Form1.Label1" the result is
    // Base->FindComponent("Form1")->FindComponent("Label1"), or nullptr.
    while (current != nullptr && !path.empty()) {
        const std::size_t dot = path.find('.');
        current = current->FindComponent(path.substr(0, dot));
        // npos marks the last part, so the loop then ends with an empty path.
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    }
    return current;
}

// Returns false when the target has no such property or the name is not Caption, Hint or Text;
// SetComponentText relies on this to decide whether anything was applied.
bool SetProperty(TTranslatable* target, const std::string& property, const std::string& text) {
    if (SameTextAscii(property, "Caption")) {
        if (!target->HasCaption()) {
            return false;
        }
        target->SetCaption(text);
        return true;
    }
    if (SameTextAscii(property, "Hint")) {
        if (!target->HasHint()) {
            return false;
        }
        target->SetHint(text);
        return true;
    }
    if (SameTextAscii(property, "Text")) {
        if (!target->IsMemo()) {
            return false;
        }
        // Memo texts keep their line ends as "&cr;" and "&lf;" so they fit one line.
        target->SetMemoText(XMLUnescapeML(text));
        return true;
    }
    return false;
}

const char* PropertyOfKind(char kind) {
    switch (kind) {
        case 'C':
            return "Caption";
        case 'H':
            return "Hint";
        case 'T':
            return "Text";
        default:
            return nullptr;
    }
}

// The window part of a name such as "PlanEditForm_3": every instance of a
// window class receives the entries of its class. Empty without "_".
std::string WindowClassPart(const std::string& name) {
    const std::size_t underscore = name.find('_');
    return underscore == std::string::npos ? std::string() : name.substr(0, underscore);
}

// A prefix handed down from a deferred entry ("?C...") loses its first three
// dot-separated parts.
std::string StripEntryPrefix(const std::string& p) {
    if (p.empty() || p.front() != '?') {
        return p;
    }
    std::size_t pos = 0;
    // Example: "?Ca.b.c.d" skips past the dots after "?Ca", "b" and "c" and returns "d"; fewer
    // than three dots give an empty prefix.
    for (int dots = 0; dots < 3; ++dots) {
        pos = p.find('.', pos);
        if (pos == std::string::npos) {
            return {};
        }
        ++pos;
    }
    return p.substr(pos);
}

bool LessAsciiNoCase(const std::string& a, const std::string& b) {
    return LowerCaseAscii(a) < LowerCaseAscii(b);
}

}  // namespace

// ---- TTranslatable ----

TTranslatable* TTranslatable::FindComponent(std::string_view name) const {
    // An empty name never matches, even a component with an empty name; otherwise the first
    // component that matches case-insensitively is returned.
    if (name.empty()) {
        return nullptr;
    }
    for (int i = 0; i < ComponentCount(); ++i) {
        TTranslatable* component = Component(i);
        if (component != nullptr && SameTextAscii(component->Name(), name)) {
            return component;
        }
    }
    return nullptr;
}

// ---- Language files ----

void TTranslator::ScanForLanguages(const std::string& folder) {
    LanguageList.clear();
    std::vector<fs::path> files;
    std::error_code ec;
    // A directory error ends the scan and keeps the files found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (EndsWithAsciiNoCase(it->path().filename().string(), LangExt) && it->is_regular_file(ec)) {
            files.push_back(it->path());
        }
    }
    // Directory order is arbitrary here; the language menu should not be.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string header;
        // Unreadable files are skipped instead of failing the whole scan.
        if (ReadAnsiFirstLine(file.string(), header) != TTextFileStatus::Ok) {
            continue;
        }
        // Searching a lower-cased copy finds the marker in any case; the offset is then used on
        // the original header, so the language name keeps its own spelling.
        const std::size_t marker = LowerCaseAscii(header).find(kLanguageMarker);
        if (marker != std::string::npos) {
            LanguageList.push_back(header.substr(marker + kLanguageMarker.size()) + "=" + file.string());
        }
    }
}

void TTranslator::UnloadLanguage() {
    MDISpecialList.clear();
    InternalStrings.clear();
    currentLanguageCode = "de";
}

void TTranslator::LoadLanguage(const std::string& fileName) {
    std::vector<std::string> lines;
    const TTextFileStatus status = ReadAnsiTextLines(fileName, lines);
    // Both failures throw before anything is cleared, so the language loaded before stays in
    // effect.
    if (status == TTextFileStatus::TooLarge) {
        throw ELanguageFileError("Language file is too large: " + fileName);
    }
    if (status != TTextFileStatus::Ok) {
        throw ELanguageFileError("Cannot open language file: " + fileName);
    }
    MDISpecialList.clear();
    InternalStrings.clear();
    currentLanguageCode = "de";
    // The first line is the header with the language's name.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ProcessLanguageLine(std::move(lines[i]));
    }
}

// The tests run one after the other on the same line: a "C" line whose rest
// starts with "H" is taken as a hint as well. Files do not rely on it, but it
// is how language files have always been read.
void TTranslator::ProcessLanguageLine(std::string line) {
    if (!line.empty() && line.front() == 'C') {
        line.erase(0, 1);
        // After the erase, a remaining leading "H" makes the same text a hint too, because the
        // next test sees the shortened line.
        ApplyToBase(line, "Caption");
    }
    if (!line.empty() && line.front() == 'H') {
        line.erase(0, 1);
        ApplyToBase(line, "Hint");
    }
    if (!line.empty() && line.front() == '!') {
        InternalStrings.push_back(line.substr(1));
    }
    if (!line.empty() && line.front() == '?') {
        MDISpecialList.push_back(line.substr(1));
    }
}

void TTranslator::ApplyToBase(const std::string& entry, const std::string& property) {
    const std::size_t eq = entry.find('=');
    // Lines without "=", and all lines while no Base is set, are dropped silently.
    if (Base == nullptr || eq == std::string::npos) {
        return;
    }
    TTranslatable* target = ResolvePath(Base, std::string_view(entry).substr(0, eq));
    if (target != nullptr) {
        SetProperty(target, property, entry.substr(eq + 1));
    }
}

// ---- Applying to windows ----

bool TTranslator::TranslateThis(TTranslatable* x) {
    applied = false;
    if (x == nullptr) {
        return false;
    }
    const std::string name = x->Name();
    const std::string classPart = WindowClassPart(name);
    for (const std::string& entry : MDISpecialList) {
        // Stored entries have lost their "?", so the first character is the kind C, H or T.
        // Example: "CForm1.btnOk=OK" gives key "Form1.btnOk" and window "Form1".
        const char* property = entry.empty() ? nullptr : PropertyOfKind(entry.front());
        const std::size_t eq = entry.find('=');
        if (property == nullptr || eq == std::string::npos) {
            continue;
        }
        const std::string key = entry.substr(1, eq - 1);
        const std::size_t dot = key.find('.');
        if (dot == std::string::npos) {
            continue;  // no window part: not an entry for any window
        }
        const std::string window = key.substr(0, dot);
        // A window named "PlanEditForm_3" takes entries for "PlanEditForm_3" and for its class
        // "PlanEditForm".
        if (window == name || window == classPart) {
            SetComponentText(x, "." + key, property, entry.substr(eq + 1));
        }
    }
    // Only a window that received no text is analysed, so its current texts are offered for
    // translation.
    if (!applied && DevSwitchSet()) {
        Analyze(x, "", true, nullptr);
        if (onShowAssistant) {
            onShowAssistant();
        }
    }
    return applied;
}

bool TTranslator::SetComponentText(TTranslatable* root, const std::string& path, const std::string& property,
                                   const std::string& text) {
    if (root == nullptr || path.empty()) {
        return false;
    }
    const std::string rest = path.substr(1);
    TTranslatable* target = nullptr;
    // rest equals "." plus the window's name only when the key starts with "." (an empty window
    // part), as Analyze writes it for the window itself.
    if (rest == "." + root->Name()) {
        target = root;  // the window's own caption
    } else {
        // The first part names the window itself; the rest leads to the component.
        const std::size_t dot = rest.find('.');
        // For ".Form1.btnOk", rest is "Form1.btnOk" and the lookup starts at root with "btnOk"; a
        // key with no further part targets root.
        target = dot == std::string::npos ? root : ResolvePath(root, std::string_view(rest).substr(dot + 1));
    }
    if (target == nullptr || !SetProperty(target, property, text)) {
        return false;
    }
    // applied stays set until the next TranslateThis, so one successful entry is enough to make it
    // return true.
    applied = true;
    return true;
}

void TTranslator::Analyze(TTranslatable* x, const std::string& p, bool special,
                          const TTranslatable* exception) {
    if (x == nullptr || x == exception) {
        return;
    }
    AnalyzeComponents(x, p, special, exception);
    // stable_sort keeps entries that differ only in case in their existing order.
    std::stable_sort(MDISpecialList.begin(), MDISpecialList.end(), LessAsciiNoCase);
    // memoLines receives the whole list, including the entries loaded from the language file, not
    // only the new ones.
    memoLines = MDISpecialList;
    if (onMemoChanged) {
        onMemoChanged();
    }
}

void TTranslator::AnalyzeComponents(TTranslatable* x, const std::string& p, bool special,
                                    const TTranslatable* exception) {
    if (x == nullptr || x == exception) {
        return;
    }
    const std::string name = x->Name();
    // Child windows of the main window are translated on their own, so their
    // components are listed under the window's name.
    const std::string prefix = (special || x->IsMDIChild()) ? name : StripEntryPrefix(p) + "." + name;
    for (int i = 0; i < x->ComponentCount(); ++i) {
        AnalyzeComponents(x->Component(i), prefix, false, exception);
    }
    const std::string key = p + "." + name + "=";
    if (x->HasCaption() && !x->Caption().empty()) {
        MDISpecialList.push_back("?C" + key + x->Caption());
    }
    if (x->HasHint() && !x->Hint().empty()) {
        MDISpecialList.push_back("?H" + key + x->Hint());
    }
    // Memo texts are escaped so that their line ends fit on one line; SetProperty unescapes them
    // again.
    if (x->IsMemo()) {
        MDISpecialList.push_back("?T" + key + XMLEscapeML(x->MemoText()));
    }
}

// ---- Texts used by code ----

bool TTranslator::FindInternalString(const std::string& key, std::string& text) const {
    for (const std::string& entry : InternalStrings) {
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos && SameTextAscii(std::string_view(entry).substr(0, eq), key)) {
            text = entry.substr(eq + 1);
            return true;
        }
    }
    return false;
}

std::string TTranslator::Translate(const std::string& key) const {
    return TranslateDef(key, key);
}

std::string TTranslator::TranslateDef(const std::string& key, const std::string& def) const {
    std::string text;
    // An entry with an empty text counts as missing, so the default is used.
    if (FindInternalString(key, text) && !text.empty()) {
        return text;
    }
    return def;
}

TTranslator& GlobalTranslator() {
    // Created on first use, so callers in any start-up order get a constructed translator.
    static TTranslator translator;
    return translator;
}

std::string Translate(const std::string& key) {
    return GlobalTranslator().Translate(key);
}

std::string TranslateDef(const std::string& key, const std::string& def) {
    return GlobalTranslator().TranslateDef(key, def);
}

// ---- Developer switch ----

bool IsDevSwitch(std::string_view argument) {
    // Matches case-insensitively, so "-DEV" and "/Dev" also count.
    return SameTextAscii(argument, "-dev") || SameTextAscii(argument, "--dev") ||
           SameTextAscii(argument, "/dev");
}

void SetDevSwitch(bool on) {
    devSwitch = on;
}

bool DevSwitchSet() {
    return devSwitch;
}
