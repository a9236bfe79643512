// The inventory file (.inv) and the tab-separated text export.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "UCodePage.h"
#include "UFileWriter.h"
#include "UHelper.h"
#include "UInventory.h"
#include "ULoxelLog.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr const char* kLineEnd = "\r\n";
// Far beyond any parts list (a line per piece kind); a larger file is no
// inventory and is not read into memory.
constexpr std::uintmax_t kMaxInventoryFileSize = 64u * 1024u * 1024u;

std::string UpperAscii(std::string_view s) {
    std::string upper(s);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

bool IsHeader(std::string_view line, const char* header) {
    return UpperAscii(TrimBlanks(line)) == UpperAscii(header);
}

// Splits at CR LF, and also at a lone CR or LF, so that a file that passed
// through another system's editor still reads. A final line end ends the
// last line; it does not start an empty one.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

void LogLineProblem(std::size_t lineNumber, const char* field, std::string_view text) {
    AppLog.Add("Inventory file, line " + std::to_string(lineNumber) + ": the " + field + " \"" +
               std::string(text) + "\" is not a number, 0 is used");
}

// The owned count: a decimal integer; anything else is logged and read as 0.
int ReadCount(std::string_view line, std::size_t lineNumber) {
    const std::string trimmed = TrimBlanks(line);
    // Two different defaults tell a number from text that is none.
    if (StrToIntDef(trimmed, 0) != StrToIntDef(trimmed, 1)) {
        LogLineProblem(lineNumber, "count", trimmed);
        return 0;
    }
    return StrToIntDef(trimmed, 0);
}

// The price: the first number on the line after leading blanks; the rest of
// the line is skipped as the older readers did.
TCurrency ReadPrice(std::string_view line, std::size_t lineNumber) {
    const std::string trimmed = TrimBlanks(line);
    const std::size_t end = trimmed.find_first_of(" \t");
    const std::string number = trimmed.substr(0, end);
    TCurrency price = 0;
    if (!StrToCurrency(number, price)) {
        LogLineProblem(lineNumber, "price", trimmed);
        return 0;
    }
    return price;
}

std::string ToFileText(const std::string& utf8Text) {
    if (FitsAnsi(utf8Text)) {
        return Utf8ToAnsi(utf8Text);
    }
    // Windows-1252 would turn such names into question marks and the entry
    // would never again match its piece: keep the text whole instead.
    return std::string(kUtf8Mark) + utf8Text;
}

std::string FromFileText(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        return std::string(bytes.substr(kUtf8Mark.size()));
    }
    return AnsiToUtf8(bytes);
}

void AppendLine(std::string& out, std::string_view line) {
    out += line;
    out += kLineEnd;
}

std::string JoinedByTabs(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += '\t';
        }
        // A tab or line break inside a name would shift every later column.
        for (char c : fields[i]) {
            line += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
        }
    }
    return line;
}

std::string Title(const std::vector<std::string>& titles, std::size_t column) {
    return column < titles.size() ? titles[column] : std::string();
}

}  // namespace

std::string LengthText(const TInventoryListEntry& entry) {
    if (entry.Length <= 0) {
        return {};
    }
    // Tenths of a millimetre are more than a modeller cuts flex track to.
    return FloatToStrG(std::round(entry.Length * 10) / 10);
}

TInventoryLoad ReadInventoryBytes(std::string_view bytes, TInventory& inventory) {
    const std::string text = FromFileText(bytes);
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty()) {
        return TInventoryLoad::NotInventory;
    }
    const bool withPrices = IsHeader(lines[0], kInventoryHeader);
    if (!withPrices && !IsHeader(lines[0], kOldInventoryHeader)) {
        return TInventoryLoad::NotInventory;
    }
    const std::size_t recordLines = withPrices ? 4 : 3;
    TInventory read;
    for (std::size_t i = 1; i < lines.size(); i += recordLines) {
        const std::size_t lineNumber = i + 1;
        if (i + recordLines > lines.size()) {
            // The owned count is the user's data: an entry whose count line
            // is there is kept, a lone name is not an entry.
            AppLog.Add("Inventory file, line " + std::to_string(lineNumber) +
                       ": the last entry is incomplete");
            if (i + 2 < lines.size()) {
                read.Has(std::string(lines[i]), std::string(lines[i + 1]),
                         ReadCount(lines[i + 2], lineNumber + 2));
            }
            break;
        }
        const std::string moduleName(lines[i]);
        const std::string pieceName(lines[i + 1]);
        read.Has(moduleName, pieceName, ReadCount(lines[i + 2], lineNumber + 2));
        if (withPrices) {
            read.Costs(moduleName, pieceName, ReadPrice(lines[i + 3], lineNumber + 3));
        }
    }
    inventory.Swap(read);
    return TInventoryLoad::Loaded;
}

TInventoryLoad LoadInventoryFile(const std::string& fileName, TInventory& inventory) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    if (ec || size > kMaxInventoryFileSize) {
        AppLog.Add("Inventory file cannot be read : " + fileName);
        return TInventoryLoad::Unreadable;
    }
    std::ifstream in(fileName, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        AppLog.Add("Inventory file cannot be read : " + fileName);
        return TInventoryLoad::Unreadable;
    }
    const TInventoryLoad result = ReadInventoryBytes(bytes, inventory);
    if (result == TInventoryLoad::NotInventory) {
        AppLog.Add("Not an inventory file : " + fileName);
    }
    return result;
}

std::string InventoryFileBytes(const TInventory& inventory) {
    std::string text;
    AppendLine(text, kInventoryHeader);
    for (const auto& entry : inventory.List) {
        if (entry->Has <= 0 && entry->Price <= 0) {
            continue;
        }
        AppendLine(text, entry->Module);
        AppendLine(text, entry->Element);
        AppendLine(text, std::to_string(entry->Has));
        AppendLine(text, CurrencyToSciStr(entry->Price));
    }
    return ToFileText(text);
}

bool SaveInventoryFile(const std::string& fileName, const TInventory& inventory) {
    return ReplaceFileContents(fileName, InventoryFileBytes(inventory));
}

std::string InventoryExportBytes(const TInventory& inventory, const std::vector<std::string>& titles,
                                 bool withPrices, bool withHeader) {
    std::string text;
    if (withHeader) {
        std::vector<std::string> header = {Title(titles, 0), Title(titles, 1), Title(titles, 3),
                                           Title(titles, 4), Title(titles, 5)};
        if (withPrices) {
            header.push_back(Title(titles, 6));
            header.push_back(Title(titles, 7));
        }
        header.push_back(Title(titles, 8));
        header.push_back(Title(titles, 9));
        header.push_back(Title(titles, 10));
        AppendLine(text, JoinedByTabs(header));
    }
    AppendLine(text, "");
    for (const auto& entry : inventory.List) {
        std::vector<std::string> fields = {entry->Module, entry->Element, std::to_string(entry->Has),
                                           std::to_string(entry->Count),
                                           std::to_string(static_cast<long long>(entry->Has) - entry->Count)};
        if (withPrices) {
            fields.push_back(CurrencyToStr(entry->Price));
            fields.push_back(CurrencyToStr(MissingValue(*entry)));
        }
        const std::size_t fixedColumns = fields.size();
        fields.push_back(entry->ArticleNumber);
        fields.push_back(entry->Description);
        fields.push_back(LengthText(*entry));
        // Lines never end in a tab: empty catalogue facts are left off.
        while (fields.size() > fixedColumns && fields.back().empty()) {
            fields.pop_back();
        }
        AppendLine(text, JoinedByTabs(fields));
    }
    return ToFileText(text);
}

bool ExportInventoryFile(const std::string& fileName, const TInventory& inventory,
                         const std::vector<std::string>& titles, bool withPrices, bool withHeader) {
    return ReplaceFileContents(fileName, InventoryExportBytes(inventory, titles, withPrices, withHeader));
}

bool ReplaceFileContents(const std::string& fileName, std::string_view bytes) {
    const TFileWriteResult written = WriteFileReplacing(fileName, bytes);
    if (!written.ok) {
        AppLog.Add("Cannot write " + fileName + ": " + written.reason);
    }
    return written.ok;
}
