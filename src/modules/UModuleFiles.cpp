/*
 * Reads and writes the module library's files. Element trees are read through a replaceable
 * reader, after a stamp and size check. Module trees are then checked for repeated piece names and
 * for routes to absent connectors. Folders are listed by prefix and suffix without regard to case.
 * Small text files are read whole within a size bound, lose a UTF-8 byte order mark and are split
 * into lines, falling back to the 8-bit code page when the bytes are not UTF-8; writing encodes
 * the lines the other way round and replaces the target. The installed reader is one
 * function-local static shared by every read.
 */
#include "UModuleFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "UCodePage.h"
#include "UElements.h"
#include "UFileWriter.h"
#include "ULoxelLog.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A function-local static, so the reader exists before its first use; an empty std::function here
// means the default loader serves.
TModuleFileReader& InstalledReader() {
    static TModuleFileReader reader;
    return reader;
}

bool ReadWithInstalledReader(const std::string& fileName, TElement*& root) {
    const TModuleFileReader& reader = InstalledReader();
    return reader ? reader(fileName, root) : LoadElementFile(fileName, root);
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// The length test comes first, so both substr calls stay in range and prefix and suffix cannot
// overlap: with prefix "ab" and suffix "ba", the name "aba" is refused since 3 < 4.
bool MatchesPattern(std::string_view name, std::string_view prefix, std::string_view suffix) {
    return name.size() >= prefix.size() + suffix.size() &&
           EqualsNoCaseAscii(name.substr(0, prefix.size()), prefix) &&
           EqualsNoCaseAscii(name.substr(name.size() - suffix.size()), suffix);
}

// Number of continuation bytes a UTF-8 lead byte announces, or -1 when the
// byte cannot start a sequence (continuation bytes, overlong leads C0/C1, and
// leads beyond U+10FFFF).
int Utf8ContinuationCount(unsigned char lead) {
    if (lead < 0x80)
        return 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 2;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 3;
    return -1;
}

// The allowed range of the byte after a lead byte: overlong forms, surrogates
// and code points beyond U+10FFFF are not UTF-8.
bool SecondByteFits(unsigned char lead, unsigned char second) {
    switch (lead) {
        case 0xE0:
            return second >= 0xA0;
        case 0xED:
            return second < 0xA0;
        case 0xF0:
            return second >= 0x90;
        case 0xF4:
            return second < 0x90;
        default:
            return true;
    }
}

// Walks sequence by sequence: the lead byte gives the length, the bytes left must cover it, each
// continuation byte must have the form 10xxxxxx, and the second byte must lie in the lead's range.
// An empty text counts as valid.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int count = Utf8ContinuationCount(lead);
        // A sequence is count + 1 bytes long, so the bytes left must exceed count: a three-byte
        // lead E2 at the second-to-last position leaves 2 <= 2 and fails.
        if (count < 0 || text.size() - i <= static_cast<std::size_t>(count))
            return false;
        for (int k = 1; k <= count; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80)
                return false;
        }
        // Tested after the continuation loop, so text[i + 1] is known to exist and to be a
        // continuation byte.
        if (count > 0 && !SecondByteFits(lead, static_cast<unsigned char>(text[i + 1])))
            return false;
        i += static_cast<std::size_t>(count) + 1;
    }
    return true;
}

// CR LF, LF and a lone CR all end a line; a last line without an end counts.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is taken as one line end, so it gives no empty extra line: "a\r\nb" yields "a",
        // "b", while "a\n\nb" yields "a", "", "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A text that ends in a line end adds no empty last line, and an empty text yields no lines at
    // all.
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

// A path that is not a regular file, or any file-system error, reads as CannotOpen; the size is
// checked against kMaxTextFileBytes before any byte is read.
TTextFileStatus ReadBoundedBytes(const std::string& fileName, std::string& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec))
        return TTextFileStatus::CannotOpen;
    const std::uintmax_t size = fs::file_size(fileName, ec);
    if (ec)
        return TTextFileStatus::CannotOpen;
    if (size > kMaxTextFileBytes)
        return TTextFileStatus::TooLarge;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return TTextFileStatus::CannotOpen;
    bytes.resize(static_cast<std::size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad())
        return TTextFileStatus::ReadError;
    // The buffer is cut to what was really read, so a file that shrank between the size query and
    // the read gives only its real bytes; an early end without bad() is not an error.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return TTextFileStatus::Ok;
}

TTextFileStatus ReadUtf8Lines(const std::string& fileName, std::vector<std::string>& lines) {
    std::string bytes;
    const TTextFileStatus status = ReadBoundedBytes(fileName, bytes);
    if (status != TTextFileStatus::Ok)
        return status;
    // The byte order mark goes before the UTF-8 check, so a file with a mark and valid UTF-8 after
    // it is read as UTF-8.
    std::string_view text = bytes;
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        text.remove_prefix(kUtf8Bom.size());
    if (IsValidUtf8(text)) {
        lines = SplitLines(text);
    } else {
        // Older translation files were saved in the 8-bit code page; reading
        // them as such keeps their accents instead of passing on broken text.
        AppLog.Add(fileName + " is not UTF-8 text, read as Windows-1252.");
        lines = SplitLines(AnsiToUtf8(text));
    }
    return TTextFileStatus::Ok;
}

std::string StatusText(TTextFileStatus status) {
    // ReadError and CannotOpen both come out as "cannot be read"; only TooLarge has its own text.
    return status == TTextFileStatus::TooLarge ? "is too large" : "cannot be read";
}

// Every line, the last included, ends in CR LF. The joined text goes to the code page; when that
// loses characters, the whole UTF-8 text is written behind a byte order mark instead, so one file
// never mixes both encodings.
std::string EncodeLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    bool lossy = false;
    std::string ansi = Utf8ToAnsi(text, &lossy);
    return lossy ? std::string(kUtf8Bom) + text : ansi;
}

// error is left untouched on success.
bool WriteBytes(const std::string& fileName, const std::string& bytes, std::string& error) {
    const TFileWriteResult written = WriteFileReplacing(fileName, bytes);
    if (!written.ok)
        error = written.reason;
    return written.ok;
}

}  // namespace

// valid is set only after all three queries succeed; a stamp that fails at the write time can
// carry a size but stays invalid, and the defaulted comparison looks at every field.
TFileStamp GetFileStamp(const std::string& fileName) {
    TFileStamp stamp;
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec))
        return stamp;
    stamp.size = fs::file_size(fileName, ec);
    if (ec)
        return stamp;
    const fs::file_time_type time = fs::last_write_time(fileName, ec);
    if (ec)
        return stamp;
    stamp.time = static_cast<std::int64_t>(time.time_since_epoch().count());
    stamp.valid = true;
    return stamp;
}

void SetModuleFileReader(TModuleFileReader reader) {
    // Moving an empty function in makes ReadWithInstalledReader fall back to LoadElementFile
    // again.
    InstalledReader() = std::move(reader);
}

TElement* ReadElementTreeFile(const std::string& fileName) {
    const TFileStamp stamp = GetFileStamp(fileName);
    // A missing or inaccessible file gives nullptr without a log entry.
    if (!stamp.valid)
        return nullptr;
    if (stamp.size > kMaxModuleFileBytes) {
        AppLog.Add("File " + fileName + " is too large, skipped.");
        return nullptr;
    }
    TElement* root = nullptr;
    // A reader can report failure after building part of a tree, so root is freed in both failure
    // cases; deleting nullptr does nothing.
    if (!ReadWithInstalledReader(fileName, root) || root == nullptr) {
        delete root;
        AppLog.Add("File " + fileName + " could not be read, skipped.");
        return nullptr;
    }
    return root;
}

// The checks run only on a tree that loaded; they only log and leave the tree as it is.
TElement* ReadModuleFile(const std::string& fileName) {
    TElement* root = ReadElementTreeFile(fileName);
    if (root != nullptr) {
        LogDuplicatePieceNames(root, fileName);
        LogRoutesToMissingConnectors(root, fileName);
    }
    return root;
}

// Connectors are gathered per piece before any route is checked, so a route may name a connector
// listed after it; names must match exactly. Only direct sub-elements of a piece count, and ends
// "a" and "b" are checked separately, so one route can log twice.
void LogRoutesToMissingConnectors(const TElement* root, const std::string& fileName) {
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        const TElement* piece = root->GetSubElement(i);
        std::unordered_set<std::string> connectors;
        for (int k = 0; k < piece->GetNofSubElements(); ++k) {
            const TElement* part = piece->GetSubElement(k);
            if (part->className == "Connector")
                connectors.insert(part->name);
        }
        for (int k = 0; k < piece->GetNofSubElements(); ++k) {
            const TElement* route = piece->GetSubElement(k);
            if (route->className != "Path")
                continue;
            for (const char* end : {"a", "b"}) {
                const std::string connector = route->GetAttributeValue(end);
                // A route that stops inside the piece (a buffer stop) has no "b".
                if (connector.empty() || connectors.count(connector) > 0)
                    continue;
                AppLog.Add("Piece \"" + piece->name + "\" in " + fileName + ": route \"" + route->name +
                           "\" names connector \"" + connector +
                           "\", which does not exist; that end is not joined.");
            }
        }
    }
}

// Each repeat after the first is logged, so a name defined three times gives two entries; unnamed
// pieces are never reported.
void LogDuplicatePieceNames(const TElement* root, const std::string& fileName) {
    std::unordered_set<std::string> seen;
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        const std::string& pieceName = root->GetSubElement(i)->name;
        if (!pieceName.empty() && !seen.insert(pieceName).second) {
            AppLog.Add("Piece \"" + pieceName + "\" defined more than once in " + fileName +
                       ", using the first definition.");
        }
    }
}

// A folder that cannot be opened, or an error while advancing, ends the listing with what was
// gathered so far; an entry whose type cannot be determined is left out.
std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view prefix,
                                           std::string_view suffix) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code statusError;
        if (MatchesPattern(name, prefix, suffix) && it->is_regular_file(statusError)) {
            names.push_back(std::move(name));
        }
    }
    // Byte-wise order, so upper-case names come before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadLibraryTextFile(const std::string& fileName, TTextEncoding encoding, std::vector<std::string>& lines,
                         const std::string& whatInstead) {
    std::error_code ec;
    // When existence cannot be determined, the file is treated as missing, without a log entry.
    if (!fs::exists(fileName, ec))
        return false;
    const TTextFileStatus status =
        encoding == TTextEncoding::Utf8 ? ReadUtf8Lines(fileName, lines) : ReadAnsiTextLines(fileName, lines);
    if (status != TTextFileStatus::Ok) {
        AppLog.Add(fileName + " " + StatusText(status) + ", " + whatInstead + ".");
        return false;
    }
    return true;
}

// Bytes from 0x80 up pass, so UTF-8 and code page text both count as clean; only control
// characters below 0x20 other than the tab, and 0x7F, make a line unclean.
bool IsCleanTextLine(std::string_view line) {
    return std::none_of(line.begin(), line.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7F;
    });
}

std::size_t DropDamagedLines(std::vector<std::string>& lines, bool keepBlank, const std::string& fileName) {
    std::size_t damaged = 0;
    std::erase_if(lines, [&](const std::string& line) {
        if (!IsCleanTextLine(line)) {
            ++damaged;
            return true;
        }
        // Blank means empty or only spaces and tabs; blank lines dropped here are not counted as
        // damaged.
        return !keepBlank && line.find_first_not_of(" \t") == std::string::npos;
    });
    if (damaged > 0) {
        AppLog.Add(fileName + ": " + std::to_string(damaged) + " damaged lines ignored.");
    }
    return damaged;
}

bool WriteLibraryTextFile(const std::string& fileName, const std::vector<std::string>& lines,
                          std::string& error) {
    const fs::path target(fileName);
    std::error_code ec;
    if (target.has_parent_path()) {
        // A missing folder shows up as the open error below.
        fs::create_directories(target.parent_path(), ec);
    }
    // The encoding is chosen once for all lines together, in EncodeLines.
    return WriteBytes(fileName, EncodeLines(lines), error);
}
