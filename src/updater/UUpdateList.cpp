/*
 * Parses an update list's lines into optional sections in the fixed order Commands, Links,
 * Updates, Message, skipping blank and ";" lines between them. Each update is read as a record of
 * five lines. The name=value helpers read such lines, and TargetFolderKindOf maps an update's kind
 * to its data folder.
 */
#include "UUpdateList.h"

#include "UHelper.h"
#include "USettings.h"

namespace {

// A record's lines are kind, description, target name, version and download name.
constexpr std::size_t kRecordLines = 5;

// The blank test comes first, so front() is never called on an empty line.
bool IsSkippedBetweenSections(const std::string& line) {
    return TrimBlanks(line).empty() || line.front() == ';';
}

// Only a "[" in the first column starts a section.
bool StartsSection(const std::string& line) {
    return !line.empty() && line.front() == '[';
}

bool IsHeader(const std::string& line, const char* header) {
    return SameTextAscii(TrimBlanks(line), header);
}

// Moves i past blank and ";" lines.
void SkipBetweenSections(const std::vector<std::string>& lines, std::size_t& i) {
    while (i < lines.size() && IsSkippedBetweenSections(lines[i])) {
        ++i;
    }
}

// The lines of a name=value section: every non-blank line up to the next
// section, except a line that is exactly ";".
std::vector<std::string> ReadNameValueSection(const std::vector<std::string>& lines, std::size_t& i) {
    std::vector<std::string> entries;
    while (i < lines.size() && !StartsSection(lines[i])) {
        const std::string& line = lines[i++];
        if (!TrimBlanks(line).empty() && line != ";") {
            entries.push_back(line);
        }
    }
    return entries;
}

// Blank and ";" lines are skipped only before a record, so a blank line inside a record counts as
// one of its five. The incomplete-record check counts every line to the end of the file, not to
// the next section.
std::vector<TUpdateInfo> ReadUpdates(const std::vector<std::string>& lines, std::size_t& i) {
    std::vector<TUpdateInfo> updates;
    for (;;) {
        SkipBetweenSections(lines, i);
        if (i >= lines.size() || StartsSection(lines[i])) {
            return updates;
        }
        if (lines.size() - i < kRecordLines) {
            // An incomplete last record is not an update.
            i = lines.size();
            return updates;
        }
        TUpdateInfo info;
        info.kind = TrimBlanks(lines[i]);
        info.description = TrimBlanks(lines[i + 1]);
        info.targetName = TrimBlanks(lines[i + 2]);
        info.version = TrimBlanks(lines[i + 3]);
        info.downloadName = TrimBlanks(lines[i + 4]);
        updates.push_back(std::move(info));
        i += kRecordLines;
    }
}

}  // namespace

TUpdateList ParseUpdateList(const std::vector<std::string>& lines) {
    TUpdateList list;
    std::size_t i = 0;
    SkipBetweenSections(lines, i);
    if (i < lines.size() && IsHeader(lines[i], "[Commands]")) {
        ++i;
        list.commands = ReadNameValueSection(lines, i);
        SkipBetweenSections(lines, i);
    }
    if (i < lines.size() && IsHeader(lines[i], "[Links]")) {
        ++i;
        list.links = ReadNameValueSection(lines, i);
        SkipBetweenSections(lines, i);
    }
    if (i < lines.size() && IsHeader(lines[i], "[Updates]")) {
        ++i;
        list.updates = ReadUpdates(lines, i);
        SkipBetweenSections(lines, i);
    }
    if (i < lines.size() && IsHeader(lines[i], "[Message]")) {
        // The message is every line after its header, kept verbatim.
        list.message.assign(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines.end());
    }
    return list;
}

// Without "=", find returns npos, and substr(0, npos) gives the whole line.
std::string NameOfLine(const std::string& line) {
    return line.substr(0, line.find('='));
}

std::string ValueOfLine(const std::string& line) {
    const std::size_t equals = line.find('=');
    return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

std::string ValueOfName(const std::vector<std::string>& list, const std::string& name,
                        const std::string& def) {
    for (const std::string& line : list) {
        // Lines without "=" are skipped and the first matching name wins; both the name and the
        // value are trimmed, so " UpdateURL = x " gives "x".
        if (line.find('=') != std::string::npos && SameTextAscii(TrimBlanks(NameOfLine(line)), name)) {
            return TrimBlanks(ValueOfLine(line));
        }
    }
    return def;
}

// Kinds are compared without regard to ASCII case; an unknown kind goes to dfRoot, as "program"
// does.
int TargetFolderKindOf(const std::string& kind) {
    static const struct {
        const char* kind;
        int folder;
    } kinds[] = {
        {"program", dfRoot},    {"module", dfModules},    {"picture", dfPictures},
        {"objects", dfObjects}, {"settings", dfSettings}, {"plan", dfPlans},
    };
    for (const auto& entry : kinds) {
        if (SameTextAscii(kind, entry.kind)) {
            return entry.folder;
        }
    }
    return dfRoot;
}
