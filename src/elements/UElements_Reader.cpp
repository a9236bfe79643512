#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "UCodePage.h"
#include "UElements.h"
#include "UHelper.h"
#include "ULoxelLog.h"

namespace {

bool IsBlank(unsigned char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Characters that end a name, and (second table) those that also end the fast
// scan of a name run: the backslash escape needs the careful path.
constexpr std::array<bool, 256> MakeCharTable(std::string_view members) {
    std::array<bool, 256> table{};
    for (const char c : members) table[static_cast<unsigned char>(c)] = true;
    return table;
}
// A NUL byte is an ordinary name character: were it a delimiter, a name
// could start with it and end before it, and the reader would never advance.
constexpr std::array<bool, 256> kNameStop = MakeCharTable("\t\n\r /<=>");
constexpr std::array<bool, 256> kNameRunStop = MakeCharTable("\t\n\r /<=>\\");

bool IsNameStop(unsigned char c) {
    return kNameStop[c];
}

constexpr std::size_t kProgressStep = 4096;

// Real plans need about five bytes of tree per byte of file; the budget leaves
// ample room above that.
constexpr std::size_t kTreeBytesPerFileByte = 16;
constexpr std::size_t kTreeBytesAllowance = 16u << 20;

bool IsAscii(std::string_view s) {
    std::size_t i = 0;
    // Eight bytes at a time: any set top bit means a non-ASCII byte.
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if ((word & 0x8080808080808080ULL) != 0)
            return false;
    }
    for (; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    }
    return true;
}

// After this many identical messages a damaged file gets one summary line
// per message instead of flooding the log.
constexpr int kMaxIdenticalMessages = 3;
// Distinct messages beyond this are only counted.
constexpr int kMaxDistinctMessages = 100;
// Below this many attributes duplicates are found by comparing pairs.
constexpr std::size_t kPairwiseDuplicateLimit = 16;

// The reader's messages, with repeats capped; the summary lines come at the end.
class TReaderLog {
  public:
    void Add(const std::string& message) {
        TEntry& entry = entries[message];
        if (entry.count == 0) {
            order.push_back(message);
        }
        ++entry.count;
        if (entry.count > kMaxIdenticalMessages) {
            return;
        }
        if (entry.count == 1 && ++distinct > kMaxDistinctMessages) {
            entry.hidden = true;
            return;
        }
        AppLog.Add(message);
    }

    void Summarise() const {
        int hiddenMessages = 0;
        for (const std::string& message : order) {
            const TEntry& entry = entries.at(message);
            if (entry.hidden) {
                hiddenMessages += entry.count;
            } else if (entry.count > kMaxIdenticalMessages) {
                AppLog.Add(message + " (" + std::to_string(entry.count - kMaxIdenticalMessages) +
                           " more times, not shown)");
            }
        }
        if (hiddenMessages > 0) {
            AppLog.Add(std::to_string(hiddenMessages) + " further reader messages not shown");
        }
    }

  private:
    struct TEntry {
        int count = 0;
        bool hidden = false;
    };
    std::unordered_map<std::string, TEntry> entries;
    std::vector<std::string> order;
    int distinct = 0;
};

// Told how far the reader has come, so that the bytes before can be given
// back while the tree grows.
using TConsumedUpcall = std::function<void(std::size_t)>;

// Bytes between two calls of the consumed upcall.
constexpr std::size_t kReleaseStep = 1u << 20;

// State of one LoadElementFile run.
class TElementReader {
  public:
    TElementReader(TFileScanner& aScanner, TElement*& aRoot, const TPercentUpcall& aProgress,
                   TElementLoadReport& aReport, TConsumedUpcall aConsumed = {})
        : consumed(std::move(aConsumed)),
          scanner(aScanner),
          root(aRoot),
          rootGiven(aRoot != nullptr),
          progress(aProgress),
          report(aReport),
          budgetBytes(kTreeBytesPerFileByte * aScanner.Size() + kTreeBytesAllowance) {
        report = TElementLoadReport{};
        report.size = aScanner.Size();
    }

    bool Run() {
        bool readAny = false;
        while (scanner.sym == symStartTag && !scanner.eof) {
            const TScanPoint before = Here();
            if (root != nullptr && !rootGiven) {
                Irregular("Warning: a further top-level element at byte " +
                          std::to_string(scanner.SymbolStart()) + " joins the root element");
            }
            scanner.Next();
            ReadElement(root, 0);
            readAny = true;
            if (!Advanced(before))
                break;
        }
        ReportTrailingData();
        log.Summarise();
        report.readAny = readAny && root != nullptr;
        return report.readAny && !report.structuralError;
    }

  private:
    struct TScanPoint {
        std::size_t position;
        int sym;
    };

    TScanPoint Here() const { return {scanner.Position(), scanner.sym}; }

    // Every loop of the reader must consume input; one that would not is
    // ended, so that no input can keep the reader busy for ever.
    bool Advanced(const TScanPoint& before) {
        if (scanner.eof || scanner.Position() != before.position || scanner.sym != before.sym) {
            return true;
        }
        Fail("Error: reading stopped at byte " + std::to_string(scanner.Position()));
        scanner.StopAtEnd();
        return false;
    }

    void Fail(const std::string& message) {
        log.Add(message);
        if (!report.structuralError) {
            report.structuralError = true;
            report.firstError = message;
            report.errorPosition = scanner.Position();
        }
    }

    // Faults the reader tolerates and keeps reading over, as older files
    // need; they are reported all the same.
    void Irregular(const std::string& message) {
        log.Add(message);
        ++report.irregularities;
    }

    // What follows the root element is not read; a sound file ends there.
    // A sound root ends in ">" or "/>", and reading after it stops at the end
    // of the data; any other symbol, or more data, was not read.
    void ReportTrailingData() {
        const bool endedCleanly = scanner.eof && (scanner.sym == symClose || scanner.sym == symEmptyClose);
        if (root == nullptr || report.structuralError || endedCleanly) {
            return;
        }
        const std::string where = " at byte " + std::to_string(scanner.SymbolStart()) + " ignored";
        Irregular(scanner.sym == symEndTag ? "Warning: end tag without a start tag" + where
                                           : "Warning: data after the root element" + where);
    }

    void ReportProgress() {
        if (consumed && scanner.Position() - lastConsumed >= kReleaseStep) {
            // The scanner never looks back before the symbol it is on.
            lastConsumed = scanner.SymbolStart();
            consumed(lastConsumed);
        }
        if (!progress)
            return;
        const std::size_t position = scanner.Position();
        if (position - lastProgress >= kProgressStep) {
            lastProgress = position;
            progress(scanner.Size() == 0
                         ? 1.0
                         : static_cast<double>(position) / static_cast<double>(scanner.Size()));
        }
    }

    void ReadAttributes(TElement* e) {
        // Gather first, so the element can make room for all of them at once.
        std::size_t count = 0;
        while (scanner.sym == symName && !scanner.eof) {
            const TScanPoint before = Here();
            if (scratch.size() <= count)
                scratch.emplace_back();
            TAttribute& a = scratch[count++];
            a.name.assign(scanner.str);
            scanner.Next();
            if (scanner.sym == symEquals) {
                scanner.Next();
            } else {
                Irregular("Parser: = expected.");
            }
            a.value.clear();
            if (scanner.sym == symString) {
                if (scanner.str.find('&') == std::string::npos) {
                    a.value = std::move(scanner.str);
                } else {
                    a.value = XMLUnescape(scanner.str);
                }
                scanner.Next();
            } else {
                Irregular("Parser: \"[...]\" expected.");
            }
            if (a.name.empty()) {
                // Only damage yields a nameless attribute (a lone "/"); it can
                // be neither looked up nor written back.
                Irregular("Warning: attribute without a name in " + e->className + " dropped");
                --count;
            }
            if (!Advanced(before))
                break;
        }
        ReportDuplicates(e, count);
        std::size_t textBytes = 0;
        for (std::size_t i = 0; i < count; ++i) textBytes += scratch[i].name.size() + scratch[i].value.size();
        e->ReserveAttributes(static_cast<int>(count), textBytes);
        for (std::size_t i = 0; i < count; ++i) {
            treeBytes +=
                sizeof(TAttribute) + LongTextBytes(scratch[i].name) + LongTextBytes(scratch[i].value);
            e->SetAttribute(scratch[i].name, std::move(scratch[i].value));
        }
    }

    // A name given twice keeps its last value, as before; the file is
    // reported because the first value is lost on the next save.
    void ReportDuplicates(const TElement* e, std::size_t count) {
        auto warn = [&](const std::string& attributeName) {
            Irregular("Warning: attribute \"" + attributeName + "\" given twice in " + e->className +
                      "; the last value counts");
        };
        if (count <= kPairwiseDuplicateLimit) {
            for (std::size_t i = 1; i < count; ++i) {
                for (std::size_t j = 0; j < i; ++j) {
                    if (scratch[i].name == scratch[j].name) {
                        warn(scratch[i].name);
                        break;
                    }
                }
            }
            return;
        }
        std::unordered_set<std::string_view> seen;
        for (std::size_t i = 0; i < count; ++i) {
            if (!seen.insert(scratch[i].name).second)
                warn(scratch[i].name);
        }
    }

    // Heap bytes of a text beyond what fits into the string object itself.
    static std::size_t LongTextBytes(const std::string& text) {
        return text.size() < sizeof(std::string) ? 0 : text.size() + 16;
    }

    // A sound file needs several bytes of text for every element and
    // attribute, so its tree stays within a small multiple of its size. Tiny
    // elements packed by the million only come from damaged or hostile files;
    // reading stops before they can exhaust the memory.
    bool OverBudget() {
        if (treeBytes <= budgetBytes)
            return false;
        Fail("Error: the file holds more elements than its size allows; reading stopped at byte " +
             std::to_string(scanner.Position()));
        scanner.StopAtEnd();
        return true;
    }

    void ReadChildrenAndEndTag(TElement* e, int depth) {
        scanner.Next();
        while (scanner.sym == symStartTag && !scanner.eof) {
            const TScanPoint before = Here();
            scanner.Next();
            ReadElement(e, depth + 1);
            if (!Advanced(before))
                return;
        }
        if (scanner.sym != symEndTag) {
            Fail("Error: EndTag expected (" + e->className + ") --> but" + std::to_string(scanner.sym) +
                 " pos : " + std::to_string(scanner.Position()));
            return;
        }
        scanner.Next();
        if (scanner.sym != symName) {
            Fail("Error: name expected");
        } else if (scanner.str != e->className) {
            Fail("Name = " + e->className + " expected");
        }
        scanner.Next();
        if (scanner.sym != symClose) {
            Fail("> expected");
        }
        scanner.Next();
    }

    void ReadElement(TElement* parent, int depth) {
        ReportProgress();
        // A lone "/" reads as an empty name; an element needs a real one.
        if (scanner.sym != symName || scanner.str.empty()) {
            Fail("Error, name expected");
            return;
        }
        if (depth >= kMaxElementDepth) {
            // Only damaged or hostile files nest this deep; stop before the
            // recursion can exhaust the stack.
            Fail("Error: elements nested deeper than " + std::to_string(kMaxElementDepth) + " levels");
            scanner.StopAtEnd();
            return;
        }
        treeBytes += sizeof(TElement) + 16;
        if (OverBudget())
            return;
        TElement* e = CreateElement(scanner.str);
        ++report.elements;
        const bool isRoot = parent == nullptr;
        if (isRoot) {
            root = e;
        }
        scanner.Next();
        ReadAttributes(e);
        if (scanner.sym == symClose) {
            ReadChildrenAndEndTag(e, depth);
        } else if (scanner.sym == symEmptyClose) {
            scanner.Next();
        } else {
            Fail("no subelements expected...");
        }
        if (!isRoot) {
            parent->AddSubElement(e);
        }
        e->EndUpdate();
    }

    TConsumedUpcall consumed;
    std::size_t lastConsumed = 0;
    TFileScanner& scanner;
    TElement*& root;
    bool rootGiven;
    const TPercentUpcall& progress;
    TElementLoadReport& report;
    TReaderLog log;
    std::size_t lastProgress = 0;
    std::vector<TAttribute> scratch;
    std::size_t treeBytes = 0;
    std::size_t budgetBytes;
};

}  // namespace

TFileScanner::TFileScanner(std::string_view data) : fs(data) {
    DetectHeader();
    ReadChar();
    Next();
}

void TFileScanner::DetectHeader() {
    std::size_t p = 0;
    for (const char expected : kUtf8Header) {
        // A byte-order mark may stand anywhere before the header's bytes.
        while (p < fs.size() && static_cast<unsigned char>(fs[p]) == 0xEF) {
            p += 3;
        }
        if (p >= fs.size() || fs[p] != expected) {
            pos = 0;
            isUtf8 = false;
            return;
        }
        ++p;
    }
    pos = p;
    isUtf8 = true;
}

void TFileScanner::ReadChar() {
    if (pos < fs.size()) {
        ch = static_cast<unsigned char>(fs[pos++]);
        eof = pos >= fs.size();
    } else {
        ch = 0;
        eof = true;
    }
}

void TFileScanner::StopAtEnd() {
    pos = fs.size();
    ch = 0;
    eof = true;
}

bool TFileScanner::CollectName() {
    while (!IsNameStop(ch)) {
        // Fast path: take the run of plain name characters in one piece.
        if (ch != '\\' && !eof) {
            const std::size_t start = pos - 1;
            std::size_t end = start;
            while (end < fs.size()) {
                const auto c = static_cast<unsigned char>(fs[end]);
                if (IsNameStop(c) || c == '\\')
                    break;
                ++end;
            }
            if (end >= fs.size()) {
                // The data ends inside the name: the last byte never becomes a symbol.
                collected.append(fs.substr(start, end - start));
                pos = fs.size();
                ch = static_cast<unsigned char>(fs.back());
                eof = true;
                return false;
            }
            collected.append(fs.substr(start, end - start));
            pos = end;
            ReadChar();
            continue;
        }
        if (ch == '\\') {
            if (eof)
                return false;
            ReadChar();
        }
        collected += static_cast<char>(ch);
        if (eof)
            return false;
        ReadChar();
    }
    return true;
}

bool TFileScanner::TakeSimpleString() {
    if (ch == '"' || ch == '\\' || eof)
        return false;
    const std::size_t start = pos - 1;
    const char* begin = fs.data() + start;
    const auto* quote = static_cast<const char*>(std::memchr(begin, '"', fs.size() - start));
    if (quote == nullptr)
        return false;
    const auto length = static_cast<std::size_t>(quote - begin);
    if (std::memchr(begin, '\\', length) != nullptr)
        return false;
    AssignText(std::string_view(begin, length));
    pos = static_cast<std::size_t>(quote - fs.data());
    ReadChar();  // the closing quote
    ReadChar();
    return true;
}

void TFileScanner::AssignText(std::string_view run) {
    if (isUtf8 || IsAscii(run)) {
        str.assign(run);
    } else {
        str.clear();
        AppendAnsiAsUtf8(str, run);
    }
}

bool TFileScanner::TakeSimpleName() {
    if (eof || kNameRunStop[ch])
        return false;
    const std::size_t start = pos - 1;
    std::size_t end = pos;
    while (end < fs.size() && !kNameRunStop[static_cast<unsigned char>(fs[end])]) ++end;
    if (end >= fs.size() || fs[end] == '\\')
        return false;
    AssignText(fs.substr(start, end - start));
    pos = end;
    ReadChar();
    return true;
}

// ch is the first character after the opening quote.
void TFileScanner::CollectString() {
    while (true) {
        if (ch == '"') {
            ReadChar();
            return;
        }
        if (ch == '\\') {
            if (eof)
                return;
            ReadChar();
            collected += static_cast<char>(ch);
            if (eof)
                return;
            ReadChar();
            continue;
        }
        // Copy the run up to the next quote or backslash in one piece.
        const std::size_t start = pos - 1;
        std::size_t end = start + 1;
        while (end < fs.size() && fs[end] != '"' && fs[end] != '\\') ++end;
        collected.append(fs.substr(start, end - start));
        if (end >= fs.size()) {
            pos = fs.size();
            ch = static_cast<unsigned char>(fs.back());
            eof = true;
            return;
        }
        pos = end;
        ReadChar();
    }
}

void TFileScanner::SetStrFromCollected() {
    if (isUtf8) {
        str = collected;
    } else {
        str.clear();
        AppendAnsiAsUtf8(str, collected);
    }
}

void TFileScanner::Next() {
    if (eof)
        return;
    while (IsBlank(ch) && !eof) {
        // Indentation and line ends come in runs: skip them in one go.
        while (pos + 1 < fs.size() && IsBlank(static_cast<unsigned char>(fs[pos]))) ++pos;
        ReadChar();
    }
    sym = symName;
    symbolStart = pos - 1;
    collected.clear();
    switch (ch) {
        case '"':
            sym = symString;
            if (eof)
                break;
            ReadChar();
            if (TakeSimpleString())
                return;
            CollectString();
            break;
        case '/':
            ReadChar();
            if (ch == '>') {
                sym = symEmptyClose;
                ReadChar();
            }
            break;
        case '<':
            sym = symStartTag;
            ReadChar();
            if (ch == '/') {
                sym = symEndTag;
                ReadChar();
            }
            break;
        case '=':
            sym = symEquals;
            ReadChar();
            break;
        case '>':
            sym = symClose;
            ReadChar();
            break;
        default:
            break;
    }
    if (sym == symName) {
        if (TakeSimpleName())
            return;
        if (!CollectName())
            return;
    }
    SetStrFromCollected();
}

namespace {

bool LoadFromBytes(std::string_view data, TElement*& root, const TPercentUpcall& progress,
                   TElementLoadReport* report, TConsumedUpcall consumed) {
    TElementLoadReport local;
    TFileScanner scanner(data);
    TElementReader reader(scanner, root, progress, report != nullptr ? *report : local, std::move(consumed));
    return reader.Run();
}

// The bytes of a file in pages of their own, so that the part already read
// can go back to the system while the tree grows: a large plan then never
// holds its whole text and its whole tree at once.
class TFileBytes {
  public:
    TFileBytes() = default;
    ~TFileBytes() {
        if (base != nullptr)
            ::munmap(base, capacity);
    }
    TFileBytes(const TFileBytes&) = delete;
    TFileBytes& operator=(const TFileBytes&) = delete;

    bool Allocate(std::size_t size) {
        if (size == 0)
            return true;
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return false;
        base = static_cast<char*>(p);
        capacity = size;
        return true;
    }
    char* Data() { return base; }
    std::string_view View() const { return {base, length}; }
    void SetLength(std::size_t n) { length = n; }

    // Gives back the whole pages before position; they are never read again.
    void ReleaseBefore(std::size_t position) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t end = position / page * page;
        if (end > released) {
            ::madvise(base + released, end - released, MADV_DONTNEED);
            released = end;
        }
    }

  private:
    char* base = nullptr;
    std::size_t capacity = 0;
    std::size_t length = 0;
    std::size_t released = 0;
};

// The whole content of a regular file; false with the system's reason.
bool ReadWholeFile(const std::string& fileName, TFileBytes& data, std::string& reason, bool& missing) {
    // Without O_NONBLOCK opening a named pipe would wait for a writer for ever.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "is a folder" : "not a regular file";
        ok = false;
    } else if (info.st_size > kMaxElementFileSize) {
        reason = "file too large";
        ok = false;
    } else if (!data.Allocate(static_cast<std::size_t>(info.st_size))) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (ok) {
        const auto size = static_cast<std::size_t>(info.st_size);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, data.Data() + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                reason = std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0)
                break;  // the file shrank meanwhile
            done += static_cast<std::size_t>(n);
        }
        data.SetLength(done);
    }
    ::close(fd);
    return ok;
}

}  // namespace

bool LoadElementBytes(std::string_view data, TElement*& root, const TPercentUpcall& progress,
                      TElementLoadReport* report) {
    return LoadFromBytes(data, root, progress, report, {});
}

bool LoadElementFile(const std::string& fileName, TElement*& root, const TPercentUpcall& progress,
                     TElementLoadReport* report) {
    TFileBytes data;
    std::string reason;
    bool missing = false;
    if (!ReadWholeFile(fileName, data, reason, missing)) {
        // A missing file is an ordinary answer (no log line); anything else is news.
        if (!missing)
            AppLog.Add("Cannot read " + fileName + ": " + reason);
        if (report != nullptr) {
            *report = TElementLoadReport{};
            report->readError = reason;
        }
        return false;
    }
    return LoadFromBytes(data.View(), root, progress, report,
                         [&data](std::size_t position) { data.ReleaseBefore(position); });
}
