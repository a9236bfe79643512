/*
 * Implements parts. ParseOptions fills TPartsOptions, and RunParts checks both files and loads the
 * optional inventory. It then loads the plan and calls CountInventory to add the plan's pieces
 * into that same inventory. PrintPartsList writes a header, one row per inventory entry and two
 * total lines through TTableWriter, which either quotes fields as CSV or flattens them for tabs.
 * Because the inventory is loaded first, its owned counts and prices appear beside the counted
 * pieces.
 */
#include "UPartsCommand.h"

#include <filesystem>
#include <memory>
#include <ostream>

#include "UCliCatalogue.h"
#include "UElements.h"
#include "UInventory.h"

const char* const kPartsUsage = "parts PLAN [--inventory FILE.inv] [--format tsv|csv]";
const char* const kPartsSummary =
    "Prints the parts list of PLAN: one line per catalogue piece that the plan places (pieces inside groups "
    "are not counted, as in the planner), sorted by catalogue and piece, with the columns catalogue, piece, "
    "article, count, owned, missing, price, value, length and note. owned and price come from the inventory "
    "file FILE.inv when one is given (its pieces that the plan does not use are listed too), missing is the "
    "number of pieces still to buy, value what they cost, length the millimetres of flex track and note "
    "marks pieces that no installed catalogue knows. The last two lines hold the value of the owned pieces "
    "and the value of the missing ones in the value column. Prices have two decimals with a \".\". "
    "--format csv writes comma-separated values (quoted where needed) instead of tabs. Exit code 0 on "
    "success, 1 when the plan had errors (the list is printed all the same) or FILE.inv is no inventory "
    "file, 2 for bad arguments or a missing file.";

namespace {

constexpr int kExitOk = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

struct TPartsOptions {
    std::string plan;
    std::string inventory;
    bool csv = false;
};

// --inventory and --format each take the next argument, and a later repeat overrides an earlier
// one. An unknown "--" option, an option given last without a value, or a second plan name is a
// usage error.
bool ParseOptions(const std::vector<std::string>& args, TPartsOptions& options, std::ostream& err) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--inventory" || a == "--format") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "--inventory") {
                options.inventory = value;
            } else if (value == "tsv" || value == "csv") {
                // "tsv" sets csv back to false, so the last --format given wins.
                options.csv = value == "csv";
            } else {
                err << "planner-cli: unknown format: " << value << " (tsv or csv)\n";
                return false;
            }
        } else if (a.rfind("--", 0) == 0 || !options.plan.empty()) {
            err << "planner-cli: usage: planner-cli " << kPartsUsage << '\n';
            return false;
        } else {
            options.plan = a;
        }
    }
    if (options.plan.empty()) {
        err << "planner-cli: usage: planner-cli " << kPartsUsage << '\n';
        return false;
    }
    return true;
}

// The error_code overload keeps is_regular_file from throwing. A path that cannot be examined, and
// a directory, both count as missing.
bool RequireFile(const std::string& path, std::ostream& err) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        err << "planner-cli: no such file: " << path << '\n';
        return false;
    }
    return true;
}

// One line of fields, tab-separated or as comma-separated values.
class TTableWriter {
  public:
    TTableWriter(std::ostream& anOut, bool aCsv) : out(anOut), csv(aCsv) {}
    // Fields are separated by ',' or a tab, and each is escaped for that format. Every line ends
    // with '\n', even in CSV.
    void Line(const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out << (csv ? ',' : '\t');
            out << (csv ? CsvField(fields[i]) : TsvField(fields[i]));
        }
        out << '\n';
    }

  private:
    // Tab-separated output has no quoting, so tabs and line breaks inside a field become spaces
    // and cannot shift the columns. For example, "a\tb" becomes "a b".
    static std::string TsvField(std::string text) {
        for (char& c : text) {
            if (c == '\t' || c == '\r' || c == '\n')
                c = ' ';
        }
        return text;
    }
    // A field containing a comma, quote or line break is wrapped in quotes and its inner quotes
    // are doubled. For example, a"b,c becomes "a""b,c".
    static std::string CsvField(const std::string& text) {
        if (text.find_first_of(",\"\r\n") == std::string::npos)
            return text;
        std::string quoted = "\"";
        for (char c : text) {
            quoted += c;
            if (c == '"')
                quoted += '"';
        }
        return quoted + '"';
    }
    std::ostream& out;
    bool csv;
};

// Every line has ten fields, matching the header. The two total lines fill only the first two
// fields and the value column, the eighth field.
void PrintPartsList(const TInventory& inventory, bool csv, std::ostream& out) {
    TTableWriter table(out, csv);
    table.Line(
        {"catalogue", "piece", "article", "count", "owned", "missing", "price", "value", "length", "note"});
    // Rows come out in the order of inventory.List; any sorting must already have happened there.
    for (const auto& entry : inventory.List) {
        table.Line({entry->Module, entry->Element, entry->ArticleNumber, std::to_string(entry->Count),
                    std::to_string(entry->Has), std::to_string(MissingPieces(*entry)),
                    CurrencyToStr(entry->Price), CurrencyToStr(MissingValue(*entry)), LengthText(*entry),
                    entry->Known ? "" : "not in any installed catalogue"});
    }
    const TInventoryTotals totals = InventoryTotals(inventory);
    table.Line({"total", "owned value", "", "", "", "", "", CurrencyToStr(totals.value), "", ""});
    table.Line({"total", "missing value", "", "", "", "", "", CurrencyToStr(totals.missing), "", ""});
}

}  // namespace

int RunParts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TPartsOptions options;
    if (!ParseOptions(args, options, err))
        return kExitUsage;
    if (!RequireFile(options.plan, err))
        return kExitUsage;
    if (!options.inventory.empty() && !RequireFile(options.inventory, err))
        return kExitUsage;

    // The plan's references resolve through the catalogue session, so the
    // plan is freed before the session ends.
    TCliCatalogue session(err);
    TInventory inventory;
    if (!options.inventory.empty() &&
        LoadInventoryFile(options.inventory, inventory) != TInventoryLoad::Loaded) {
        err << "planner-cli: not an inventory file: " << options.inventory << '\n';
        return kExitProblem;
    }
    TElement* root = nullptr;
    // The success flag and the root are separate results. A plan read with errors still yields a
    // root, and the list is printed with exit code 1. The unique_ptr takes ownership of root on
    // the next line.
    const bool readWithoutError = LoadElementFile(options.plan, root);
    const std::unique_ptr<TElement> plan(root);
    // Only a missing root stops the command before the list is printed.
    if (plan == nullptr) {
        err << "planner-cli: " << options.plan << " holds no element\n";
        return kExitProblem;
    }
    // Adds the plan's placed pieces to the entries the inventory file may already hold.
    CountInventory(inventory, plan.get(), {}, false);
    PrintPartsList(inventory, options.csv, out);
    // The exit code depends only on whether the plan was read without error.
    return readWithoutError ? kExitOk : kExitProblem;
}
