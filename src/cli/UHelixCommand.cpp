/*
 * Runs the command-line helix. The options go into THelixParameters, and HelixFigures checks them
 * against the catalogue curve before the plan is touched. StartConnector finds where the helix
 * begins: a free connector of a placed piece, or the origin. BuildHelix lays the curve copies from
 * there, and a TGradientChain anchored at the start carries them. The chain's joint heights feed
 * the printed figures, and the chain is applied to the editor before the plan is saved. Geometry
 * refusals are reported before problems with --at. Each refusal returns 1 without writing OUT, and
 * bad arguments or a missing plan return 2.
 */
#include "UHelixCommand.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>

#include "UBasicElements.h"
#include "UCliCatalogue.h"
#include "UGradientCommand.h"
#include "UHelix.h"
#include "UModelEditor.h"
#include "UModules.h"

const char* const kHelixUsage =
    "helix PLAN --curve MODULE:PIECE --turns N --rise H [--at PIECE[:CONNECTOR]] [--right] [--deck D] "
    "[--clearance C] OUT.arf";
const char* const kHelixSummary =
    "Lays a helix of the curve piece PIECE of the catalogue MODULE, as the plan window's \"Wendel / "
    "Steigung\" does: copies of the curve round its circle for N turns (whole pieces), climbing evenly by H "
    "(negative: down), turning anticlockwise (--right: clockwise) as seen from above. It starts at the free "
    "connector of the placed piece PIECE (CONNECTOR names it when the piece has more than one) and is "
    "joined to it, or at the origin running along x. Prints the radius, the pieces, the total rise and the "
    "rise per turn, the grade and the clearance between the turns (the rise per turn less the deck D, "
    "default 12 mm), and writes the plan to OUT.arf. Exit code 1, and OUT not written, when the piece is "
    "no curve, the helix would be steeper than 100 % or its turns would come closer than the clearance C "
    "(default 65 mm).";

namespace {

constexpr int kExitOk = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

// turns and rise are optional so that missing ones are caught. Deck and clearance start at the
// THelixParameters defaults. An empty atPiece means starting at the origin, and an empty
// atConnector lets StartConnector pick the piece's only free connector.
struct THelixOptions {
    std::string plan;
    std::string out;
    std::string module;
    std::string curve;
    std::string atPiece;
    std::string atConnector;
    std::optional<double> turns;
    std::optional<double> rise;
    double deck = THelixParameters::kDefaultDeck;
    double clearance = THelixParameters::kDefaultClearance;
    bool right = false;
};

// "NAME:REST" split at the last colon; no colon leaves rest empty.
std::pair<std::string, std::string> SplitAtLastColon(const std::string& text) {
    // Splitting at the last colon lets the module name contain colons: "A:B:R1" gives module "A:B"
    // and piece "R1". "R1" alone gives module "R1" and an empty rest.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return {text, {}};
    }
    return {text.substr(0, colon), text.substr(colon + 1)};
}

// A value that parses to NaN or to an infinity is refused.
bool ParseNumber(const std::string& option, const std::string& value, double& v, std::ostream& err) {
    v = StrToFloatDefault(value, NAN);
    if (!std::isfinite(v)) {
        err << "planner-cli: " << option << " needs a number, not " << value << '\n';
        return false;
    }
    return true;
}

// --curve and --at take text, every other valued option takes a number. The final else assigns the
// clearance and relies on ParseOptions passing in only the six names of kValued. --curve needs
// both halves, so "R1" or ":R1" is refused. --at "W3" leaves the connector empty.
bool ParseValue(const std::string& a, const std::string& value, THelixOptions& o, std::ostream& err) {
    double v = 0;
    if (a == "--curve") {
        std::tie(o.module, o.curve) = SplitAtLastColon(value);
        if (o.module.empty() || o.curve.empty()) {
            err << "planner-cli: --curve needs MODULE:PIECE, not " << value << '\n';
            return false;
        }
        return true;
    }
    if (a == "--at") {
        std::tie(o.atPiece, o.atConnector) = SplitAtLastColon(value);
        return true;
    }
    if (!ParseNumber(a, value, v, err)) {
        return false;
    }
    if (a == "--turns") {
        o.turns = v;
    } else if (a == "--rise") {
        o.rise = v;
    } else if (a == "--deck") {
        o.deck = v;
    } else {
        o.clearance = v;
    }
    return true;
}

bool ParseOptions(const std::vector<std::string>& args, THelixOptions& o, std::ostream& err) {
    // These options consume the next argument, but only when one follows. A trailing "--turns"
    // therefore hits the unknown-or-incomplete error. --right is the only flag without a value.
    static const char* const kValued[] = {"--curve", "--at", "--turns", "--rise", "--deck", "--clearance"};
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool valued = std::find(std::begin(kValued), std::end(kValued), a) != std::end(kValued);
        if (valued && i + 1 < args.size()) {
            if (!ParseValue(a, args[++i], o, err)) {
                return false;
            }
        } else if (a == "--right") {
            o.right = true;
        } else if (a.rfind("--", 0) == 0) {
            err << "planner-cli: unknown or incomplete option " << a << '\n';
            return false;
        } else {
            positional.push_back(a);
        }
    }
    // A non-empty curve implies a non-empty module, because ParseValue refuses an empty half.
    if (positional.size() != 2 || o.curve.empty() || !o.turns || !o.rise) {
        err << "planner-cli: usage: planner-cli " << kHelixUsage << '\n';
        return false;
    }
    o.plan = positional[0];
    o.out = positional[1];
    return true;
}

// Lists the connectors of the piece's rail definition that are not joined. A connector counts as
// joined when the placed piece has a "Con" sub-element of the same name with a non-empty "to"
// attribute. If there is no definition, the list is empty. The list keeps the definition's order.
std::vector<std::string> FreeConnectors(const TElement* reference) {
    std::vector<std::string> free;
    const TElement* piece = GetRailDefinition(reference);
    for (int i = 0; piece != nullptr && i < piece->GetNofSubElements(); ++i) {
        const TElement* connector = piece->GetSubElement(i);
        if (connector->className != "Connector") {
            continue;
        }
        bool joined = false;
        for (int j = 0; j < reference->GetNofSubElements(); ++j) {
            const TElement* con = reference->GetSubElement(j);
            joined = joined || (con->className == "Con" && con->name == connector->name &&
                                !con->GetAttributeValue("to").empty());
        }
        if (!joined) {
            free.push_back(connector->name);
        }
    }
    return free;
}

// The free connector the helix starts from: the origin running along x
// without --at. False with a message when it cannot be found.
bool StartConnector(const TModelEditor& editor, const THelixOptions& o, TChainConnector& start,
                    const TElement*& style, std::ostream& err) {
    // Without --at the helix starts found, at the origin, heading along x, and style stays null.
    start = {true, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    if (o.atPiece.empty()) {
        return true;
    }
    TElement* e = nullptr;
    if (!editor.base->FindElement(o.atPiece, e) || e->className != "RefExt") {
        err << "planner-cli: " << o.atPiece << " is no placed piece of the plan\n";
        return false;
    }
    const std::vector<std::string> free = FreeConnectors(e);
    std::string connector = o.atConnector;
    // A connector is picked only when exactly one is free. With two free connectors and none
    // named, the empty name is not found, and the message lists the free ones. A named connector
    // that is already joined is refused the same way.
    if (connector.empty() && free.size() == 1) {
        connector = free.front();
    }
    if (std::find(free.begin(), free.end(), connector) == free.end()) {
        err << "planner-cli: " << o.atPiece << (connector.empty() ? "" : ":" + connector)
            << " is no free connector to start from (free:";
        for (const std::string& f : free) {
            err << ' ' << f;
        }
        err << ")\n";
        return false;
    }
    // The start piece becomes the style passed to BuildHelix. If ConnectorOfPiece does not find
    // the connector, the function returns false without a message.
    start = ConnectorOfPiece(e, connector);
    style = e;
    return start.found;
}

// The angle is turned from radians into degrees, and the per-mille figures are divided by 10 for
// percent: 25 per mille prints as 2.5 %. The total rise is read from the chain's first and last
// joint heights. A clearance is printed only when the helix overlaps its own start.
void PrintFigures(const THelixFigures& f, const TGradientChain& chain, const THelixParameters& p,
                  const THelixOptions& o, std::ostream& out) {
    out << "curve " << o.module << ':' << o.curve << ", radius " << Rounded(f.curve.radius, 2) << " mm, "
        << Rounded(f.curve.angle * 180 / std::numbers::pi, 3) << " degrees, turning "
        << (p.left ? "anticlockwise" : "clockwise") << '\n';
    out << "helix of " << f.pieces << " pieces, " << Rounded(f.turns, 3) << " turns, "
        << Rounded(f.trackLength, 1) << " mm of track\n";
    out << "total rise " << Rounded(chain.JointHeight(chain.Count()) - chain.JointHeight(0), 2) << " mm, "
        << Rounded(f.risePerTurn, 2) << " mm per turn, from " << Rounded(chain.JointHeight(0), 2) << " to "
        << Rounded(chain.JointHeight(chain.Count()), 2) << " mm\n";
    out << "grade " << Rounded(f.perMille / 10, 2) << " % (as the gradient dialog counts), "
        << Rounded(f.trackPerMille / 10, 2) << " % along the track\n";
    if (f.overlaps) {
        out << "clearance between turns " << Rounded(MeasuredClearance(chain, f, p.deck), 2) << " mm (deck "
            << Rounded(p.deck, 2) << " mm, at least " << Rounded(p.minClearance, 2) << " mm asked)\n";
    } else {
        out << "clearance between turns: none, the helix does not reach over its own start\n";
    }
}

}  // namespace

int RunHelix(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    THelixOptions o;
    if (!ParseOptions(args, o, err)) {
        return kExitUsage;
    }
    std::error_code ec;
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
    THelixParameters p;
    TElement* curve = nullptr;
    // The curve is looked up in the catalogues, which the TCliCatalogue above holds for the whole
    // run.
    if (!FindModuleElement(o.module, o.curve, curve)) {
        err << "planner-cli: no piece " << o.curve << " in a catalogue " << o.module << '\n';
        return kExitProblem;
    }
    p.curve = curve;
    // The helix turns anticlockwise unless --right is given.
    p.left = !o.right;
    p.turns = *o.turns;
    p.rise = *o.rise;
    p.deck = o.deck;
    p.minClearance = o.clearance;
    // The figures and refusal code come from the parameters alone, so a curve that is no curve, a
    // grade above 100 % or too little clearance stops the run before the start connector is even
    // looked up.
    const THelixFigures f = HelixFigures(p);
    if (f.code != kHelixOk) {
        err << "planner-cli: " << HelixRefusalText(f, p) << '\n';
        return kExitProblem;
    }
    TChainConnector start;
    const TElement* style = nullptr;
    if (!StartConnector(editor, o, start, style, err)) {
        return kExitProblem;
    }
    // The chain is anchored at the start before PrintFigures reads its joint heights. The entry
    // and exit connector names of the curve tell the chain how its pieces join.
    TGradientChain chain(BuildHelix(p, start, style), f.curve.entry, f.curve.exit);
    chain.SetAnchor(start);
    PrintFigures(f, chain, p, o, out);
    chain.Apply(editor);
    if (!editor.Save(o.out)) {
        err << "planner-cli: cannot write " << o.out << ": " << editor.lastSaveError << '\n';
        return kExitProblem;
    }
    out << "wrote " << o.out << '\n';
    return kExitOk;
}
