#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TElement;

// File access of the module library: listing the catalogue and train files of
// a folder, reading module files, the small text files that go with them, and
// the size and date stamps that tell whether a cached file has changed.

// Size and last write time of a file, as the file system reports them.
struct TFileStamp {
    std::uintmax_t size = 0;
    std::int64_t time = 0;  // ticks of the file clock
    bool valid = false;     // false: not a regular file, or not accessible

    bool operator==(const TFileStamp&) const = default;
};

TFileStamp GetFileStamp(const std::string& fileName);

// Real catalogues are well below a megabyte; anything larger than this is a
// damaged or foreign file and is refused before it is read.
inline constexpr std::uintmax_t kMaxModuleFileBytes = 64u * 1024u * 1024u;

// How the library turns a module or train file into a tree. The default is
// LoadElementFile. Tests install their own to count or refuse the opens.
using TModuleFileReader = std::function<bool(const std::string& fileName, TElement*& root)>;
// An empty reader restores the default.
void SetModuleFileReader(TModuleFileReader reader);

// Reads an element file (a train file) through the installed reader. Returns
// the root, or nullptr when the file is missing, too large or does not load
// completely (a partly read tree is freed); every refusal but a missing file
// is logged.
TElement* ReadElementTreeFile(const std::string& fileName);

// Reads a module file like ReadElementTreeFile and logs piece names defined
// more than once (lookups serve the first definition).
TElement* ReadModuleFile(const std::string& fileName);
void LogDuplicatePieceNames(const TElement* root, const std::string& fileName);
// Logs every route of a piece whose end names a connector the piece lacks.
void LogRoutesToMissingConnectors(const TElement* root, const std::string& fileName);

// Names (not paths) of the regular files in folder whose names start with
// prefix and end with suffix, both compared without regard to ASCII case so
// that files copied from a Windows installation ("KATALOG.ARF") are found.
// Sorted by name, so that "the first file listed" does not depend on the file
// system.
std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view prefix,
                                           std::string_view suffix);

enum class TTextEncoding {
    Ansi,  // Windows-1252, or UTF-8 behind a byte order mark
    Utf8,  // UTF-8; a file that is not valid UTF-8 is read as Windows-1252
};

// Reads the lines of a small text file of the library. Returns false when the
// file exists but cannot be read or is too large; that is logged naming the
// file and what the caller does instead (whatInstead, for example "ignored").
// A missing file gives false without a message.
bool ReadLibraryTextFile(const std::string& fileName, TTextEncoding encoding, std::vector<std::string>& lines,
                         const std::string& whatInstead);

// False for lines that hold control characters other than the tab: they come
// from a binary or damaged file.
bool IsCleanTextLine(std::string_view line);

// Removes unclean lines and, when keepBlank is false, blank lines; logs how
// many damaged lines of fileName were dropped and returns that number.
std::size_t DropDamagedLines(std::vector<std::string>& lines, bool keepBlank, const std::string& fileName);

// Writes the lines like WriteAnsiTextLines (Windows-1252, CR LF, UTF-8 with a
// byte order mark only when a line needs it; written beside the target and
// renamed into place). Creates the folder. On failure returns false and sets
// error to the operating system's message.
bool WriteLibraryTextFile(const std::string& fileName, const std::vector<std::string>& lines,
                          std::string& error);
