/*
 * Converts a pipe-separated list of descriptions and patterns into the filter string of the Qt
 * file dialogs.
 */
#include "UFileFilter.h"

#include <sstream>
#include <vector>

#include "UHelper.h"

namespace {

std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    // getline yields no part after a trailing separator: "a|" gives one part, while a leading
    // empty part is kept.
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

// "*.arf; *.LXP" -> "*.arf *.LXP"
std::string Patterns(const std::string& list) {
    std::string result;
    for (const std::string& pattern : SplitAt(list, ';')) {
        const std::string trimmed = TrimBlanks(pattern);
        if (trimmed.empty()) {
            continue;
        }
        if (!result.empty()) {
            result += ' ';
        }
        result += trimmed;
    }
    return result;
}

}  // namespace

std::string FileDialogFilter(const std::string& pipeFilter) {
    const std::vector<std::string> parts = SplitAt(pipeFilter, '|');
    std::string result;
    // The loop walks the list in pairs and skips a lone last description. "Plans|*.arf; *.LXP"
    // gives "Plans (*.arf *.LXP)", and a pair with only blank patterns, such as "Text| ; ", is
    // left out.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string patterns = Patterns(parts[i + 1]);
        if (patterns.empty()) {
            continue;
        }
        if (!result.empty()) {
            result += ";;";
        }
        result += TrimBlanks(parts[i]) + " (" + patterns + ")";
    }
    return result;
}
