/*
 * Runs the command-line gradient. ParseOptions checks the arguments first, so bad arguments return
 * 2 before any file is read. RunGradient then loads the plan, selects each named placed piece and
 * has LinearSortElements put the selection in chain order. A TGradientChain lays the ramp between
 * the two heights. The chain length, every joint height and every piece's grade are printed
 * through Rounded before the heights are applied to the editor and the plan is saved. An
 * unreadable plan, an unknown name or a refused chain returns 1 before anything is written.
 */
#include "UGradientCommand.h"

#include <cmath>
#include <filesystem>
#include <optional>

#include "UCliCatalogue.h"
#include "UGradient.h"
#include "UHelper.h"
#include "UModelEditor.h"

const char* const kGradientUsage = "gradient PLAN --chain P1,P2,...,Pn --from H1 --to H2 OUT.arf";
const char* const kGradientSummary =
    "Lays the placed pieces P1..Pn (element names; joined one to the next, in any order) on an even "
    "gradient from height H1 at the free end of the chain to height H2 at its other end, as the plan "
    "window's \"Wendel / Steigung\" does, and writes the plan to OUT.arf. Prints the height of every "
    "joint and the grade of every piece in percent. Exit code 1, and OUT not written, when the pieces "
    "are no single open chain (a gap, a branch, a ring) or a name is no placed piece.";

namespace {

// Exit codes: 0 for a written plan, 1 for a plan that cannot be read, a refused chain or a failed
// save, 2 for bad arguments or a missing plan file.
constexpr int kExitOk = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

// from and to are optional so that a height that was never given can be told apart from a height
// of 0.
struct TGradientOptions {
    std::string plan;
    std::string out;
    std::vector<std::string> chain;
    std::optional<double> from;
    std::optional<double> to;
};

// Empty names are dropped, so "P1,,P2," yields {"P1","P2"} and ",," yields nothing, which
// ParseOptions then refuses as a usage error.
std::vector<std::string> SplitNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string name =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!name.empty()) {
            names.push_back(name);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return names;
}

// A value that parses to NaN or to an infinity is refused, so only finite heights reach the
// options.
bool ParseHeight(const std::string& option, const std::string& value, std::optional<double>& h,
                 std::ostream& err) {
    const double v = StrToFloatDefault(value, NAN);
    if (!std::isfinite(v)) {
        err << "planner-cli: " << option << " needs a number, not " << value << '\n';
        return false;
    }
    h = v;
    return true;
}

// An option takes the next argument as its value only when one follows, so a trailing "--from"
// falls through to the unknown-or-incomplete error. A repeated option overwrites the earlier
// value.
bool ParseOptions(const std::vector<std::string>& args, TGradientOptions& o, std::ostream& err) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--chain" || a == "--from" || a == "--to") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "--chain") {
                o.chain = SplitNames(value);
            } else if (!ParseHeight(a, value, a == "--from" ? o.from : o.to, err)) {
                return false;
            }
        } else if (a.rfind("--", 0) == 0) {
            err << "planner-cli: unknown or incomplete option " << a << '\n';
            return false;
        } else {
            positional.push_back(a);
        }
    }
    // Exactly two positionals (PLAN and OUT), a non-empty chain and both heights are required.
    if (positional.size() != 2 || o.chain.empty() || !o.from || !o.to) {
        err << "planner-cli: usage: planner-cli " << kGradientUsage << '\n';
        return false;
    }
    o.plan = positional[0];
    o.out = positional[1];
    return true;
}

}  // namespace

// Rounds halves away from zero, for example 1.235 at 2 places prints as 1.24. A result such as
// -0.004 at 2 places becomes -0, which compares equal to 0 and is replaced by +0.
std::string Rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    double r = std::round(value * scale) / scale;
    if (r == 0) {
        r = 0;  // no "-0"
    }
    return FloatToStrG(r);
}

int RunGradient(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TGradientOptions o;
    if (!ParseOptions(args, o, err)) {
        return kExitUsage;
    }
    std::error_code ec;
    // The file is checked before it is loaded, so a missing plan gives the usage exit 2 rather
    // than the read failure 1.
    if (!std::filesystem::is_regular_file(o.plan, ec)) {
        err << "planner-cli: no such file: " << o.plan << '\n';
        return kExitUsage;
    }
    const TCliCatalogue catalogue(err);
    TModelEditor editor;
    if (!editor.Load(o.plan)) {
        err << "planner-cli: " << o.plan << " could not be read as a plan\n";
        return kExitProblem;
    }
    // The selection is cleared first so that only the named pieces form the chain.
    editor.ClearSelection();
    for (const std::string& name : o.chain) {
        TElement* e = nullptr;
        // Only elements of class RefExt count as placed pieces.
        if (!editor.base->FindElement(name, e) || e->className != "RefExt") {
            err << "planner-cli: " << name << " is no placed piece of the plan\n";
            return kExitProblem;
        }
        editor.Select(e);
    }
    std::vector<TElement*> ordered;
    const int code = LinearSortElements(editor.GetSelection(), editor.base, ordered);
    if (code != kChainOk) {
        err << "planner-cli: " << ChainRefusalText(code) << '\n';
        return kExitProblem;
    }
    TGradientChain chain(ordered);
    chain.ApplyRamp(*o.from, *o.to);
    out << "chain of " << chain.Count() << " pieces, " << Rounded(chain.ChainLength(), 2) << " mm\n";
    // n pieces have n+1 joints, so k runs up to Count inclusive.
    for (int k = 0; k <= chain.Count(); ++k) {
        out << "joint " << k << ": height " << Rounded(chain.JointHeight(k), 2) << " mm\n";
    }
    for (int i = 0; i < chain.Count(); ++i) {
        const double length = chain.PieceLength(i);
        // For example, a 200 mm piece rising 6 mm prints as 3 %. A zero-length piece prints 0
        // instead of dividing by zero.
        const double rise = chain.JointHeight(i + 1) - chain.JointHeight(i);
        out << "piece " << i + 1 << " (" << chain.Piece(i)->name << "): grade "
            << Rounded(length > 0 ? rise / length * 100 : 0, 2) << " %\n";
    }
    // The figures are printed before the heights reach the editor. A failed save therefore still
    // shows them but returns 1.
    chain.Apply(editor);
    if (!editor.Save(o.out)) {
        err << "planner-cli: cannot write " << o.out << ": " << editor.lastSaveError << '\n';
        return kExitProblem;
    }
    out << "wrote " << o.out << '\n';
    return kExitOk;
}
