#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>
#include <filesystem>

#include "UCodePage.h"
#include "UElements.h"
#include "UHelper.h"
#include "ULoxelLog.h"

namespace {

bool IsBlank(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Characters that end a name, and (second table) those that also end the fast
// scan of a name run: the backslash escape needs the careful path.
constexpr std::array<bool, 256> MakeCharTable(std::string_view members) {
    std::array<bool, 256> table{};
    for (const char c : members) table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, 256> kNameStop = MakeCharTable(std::string_view("\t\n\r /<=>", 9));
constexpr std::array<bool, 256> kNameRunStop = MakeCharTable(std::string_view("\t\n\r /<=>\\", 10));

bool IsNameStop(unsigned char c) { return kNameStop[c]; }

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
        if ((word & 0x8080808080808080ULL) != 0) return false;
    }
    for (; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    }
    return true;
}

// State of one LoadElementFile run.
class TElementReader {
public:
    TElementReader(TFileScanner& aScanner, TElement*& aRoot, const TPercentUpcall& aProgress)
        : scanner(aScanner),
          root(aRoot),
          progress(aProgress),
          budgetBytes(kTreeBytesPerFileByte * aScanner.Size() + kTreeBytesAllowance) {}

    bool Run() {
        bool readAny = false;
        while (scanner.sym == symStartTag && !scanner.eof) {
            scanner.Next();
            ReadElement(root, 0);
            readAny = true;
        }
        return readAny && !failed && root != nullptr;
    }

private:
    void Fail(const std::string& message) {
        AppLog.Add(message);
        failed = true;
    }

    void ReportProgress() {
        if (!progress) return;
        const std::size_t position = scanner.Position();
        if (position - lastProgress >= kProgressStep) {
            lastProgress = position;
            progress(scanner.Size() == 0 ? 1.0 : static_cast<double>(position) / static_cast<double>(scanner.Size()));
        }
    }

    void ReadAttributes(TElement* e) {
        // Gather first, so the element can make room for all of them at once.
        std::size_t count = 0;
        while (scanner.sym == symName && !scanner.eof) {
            if (scratch.size() <= count) scratch.emplace_back();
            TAttribute& a = scratch[count++];
            a.name.assign(scanner.str);
            scanner.Next();
            if (scanner.sym == symEquals) {
                scanner.Next();
            } else {
                AppLog.Add("Parser: = expected.");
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
                AppLog.Add("Parser: \"[...]\" expected.");
            }
        }
        e->ReserveAttributes(static_cast<int>(count));
        for (std::size_t i = 0; i < count; ++i) {
            treeBytes += sizeof(TAttribute) + LongTextBytes(scratch[i].name) + LongTextBytes(scratch[i].value);
            e->SetAttribute(scratch[i].name, std::move(scratch[i].value));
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
        if (treeBytes <= budgetBytes) return false;
        Fail("Error: the file holds more elements than its size allows; reading stopped at byte " +
             std::to_string(scanner.Position()));
        scanner.StopAtEnd();
        return true;
    }

    void ReadChildrenAndEndTag(TElement* e, int depth) {
        scanner.Next();
        while (scanner.sym == symStartTag && !scanner.eof) {
            scanner.Next();
            ReadElement(e, depth + 1);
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
        if (scanner.sym != symName) {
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
        if (OverBudget()) return;
        TElement* e = CreateElement(scanner.str);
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

    TFileScanner& scanner;
    TElement*& root;
    const TPercentUpcall& progress;
    std::size_t lastProgress = 0;
    bool failed = false;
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
                if (IsNameStop(c) || c == '\\') break;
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
            if (eof) return false;
            ReadChar();
        }
        collected += static_cast<char>(ch);
        if (eof) return false;
        ReadChar();
    }
    return true;
}

bool TFileScanner::TakeSimpleString() {
    if (ch == '"' || ch == '\\' || eof) return false;
    const std::size_t start = pos - 1;
    const char* begin = fs.data() + start;
    const auto* quote = static_cast<const char*>(std::memchr(begin, '"', fs.size() - start));
    if (quote == nullptr) return false;
    const auto length = static_cast<std::size_t>(quote - begin);
    if (std::memchr(begin, '\\', length) != nullptr) return false;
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
    if (eof || kNameRunStop[ch]) return false;
    const std::size_t start = pos - 1;
    std::size_t end = pos;
    while (end < fs.size() && !kNameRunStop[static_cast<unsigned char>(fs[end])]) ++end;
    if (end >= fs.size() || fs[end] == '\\') return false;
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
            if (eof) return;
            ReadChar();
            collected += static_cast<char>(ch);
            if (eof) return;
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
    if (eof) return;
    while (IsBlank(ch) && !eof) {
        // Indentation and line ends come in runs: skip them in one go.
        while (pos + 1 < fs.size() && IsBlank(static_cast<unsigned char>(fs[pos]))) ++pos;
        ReadChar();
    }
    sym = symName;
    collected.clear();
    switch (ch) {
        case '"':
            sym = symString;
            if (eof) break;
            ReadChar();
            if (TakeSimpleString()) return;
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
        if (TakeSimpleName()) return;
        if (!CollectName()) return;
    }
    SetStrFromCollected();
}

bool LoadElementBytes(std::string_view data, TElement*& root, const TPercentUpcall& progress) {
    TFileScanner scanner(data);
    TElementReader reader(scanner, root, progress);
    return reader.Run();
}

bool LoadElementFile(const std::string& fileName, TElement*& root, const TPercentUpcall& progress) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec)) {
        return false;
    }
    const auto size = fs::file_size(fileName, ec);
    if (ec || size > static_cast<std::uintmax_t>(kMaxElementFileSize)) {
        AppLog.Add("Cannot read " + fileName + ": " + (ec ? ec.message() : "file too large"));
        return false;
    }
    std::ifstream in(fileName, std::ios::binary);
    std::string data(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(data.data(), static_cast<std::streamsize>(size))) {
        AppLog.Add("Cannot read " + fileName);
        return false;
    }
    return LoadElementBytes(data, root, progress);
}
