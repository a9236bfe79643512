/*
 * Implements the autoflex command: it parses the arguments, builds the catalogue, loads the plan,
 * finds the two named free connectors and picks a flex piece. It then lets TFlexTrack lay the run
 * between them, reports what was laid and writes the plan. The catalogue is built before the
 * editor so that the plan's references resolve on loading, and the editor ends first so the plan
 * is freed before the catalogue. Every failure returns before the save, so OUT is written only on
 * success.
 */
#include "UAutoFlexCommand.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>

#include "UBasicElements.h"
#include "UCliCatalogue.h"
#include "UFlexTrack.h"
#include "UHelper.h"
#include "UModelEditor.h"

const char* const kAutoFlexUsage =
    "autoflex PLAN PIECE_A:CONN PIECE_B:CONN OUT.arf [--minrad R] [--flex MODULE:PIECE]";
const char* const kAutoFlexSummary =
    "Joins the free connector CONN of the placed piece PIECE_A to the free connector CONN of PIECE_B with "
    "automatic flex (one straight and one arc, or two arcs with a straight each) and writes the plan to "
    "OUT.arf. The flex piece is MODULE:PIECE, else the first bendable flex piece of PIECE_A's catalogue; "
    "without one plain track segments are laid. R is the least radius allowed (default: the flex piece's "
    "\"minrad\", else 360). Prints every laid piece, the distance and angle between the run's outer ends and "
    "the two connectors, and the tightest radius. Exit code 1, and OUT not written, when the connectors "
    "cannot be joined.";

namespace {

// Exit code for success, printed results and a written plan.
constexpr int kExitOk = 0;
// Exit code when the plan cannot be read, a connector is wrong, the join is impossible or OUT
// cannot be written.
constexpr int kExitProblem = 1;
// Exit code for bad arguments, a missing plan file or a --flex that names no installed flex piece.
constexpr int kExitUsage = 2;
// Least radius used when neither --minrad nor the flex piece's "minrad" gives one.
constexpr double kDefaultMinRadius = 360;

struct TAutoFlexOptions {
    std::string plan;
    std::string a;
    std::string b;
    std::string out;
    std::optional<double> minRadius;
    std::string flex;
};

// Splits at the last colon, so "G1:a" gives "G1" and "a", and "x:y:z" gives "x:y" and "z"; a
// missing colon or an empty side returns false and leaves both outputs untouched.
bool SplitPair(const std::string& text, std::string& first, std::string& second) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return false;
    first = text.substr(0, colon);
    second = text.substr(colon + 1);
    return true;
}

// Options may stand anywhere among the positionals, and a repeated option keeps its last value; an
// option given as the final argument has no value and is rejected as incomplete.
bool ParseOptions(const std::vector<std::string>& args, TAutoFlexOptions& o, std::ostream& err) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--minrad" || a == "--flex") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "--flex") {
                o.flex = value;
                continue;
            }
            // The -1 default makes unparsable text fail the check below; !(r > 0) also rejects
            // NaN.
            const double r = StrToFloatDefault(value, -1);
            if (!(r > 0) || !std::isfinite(r)) {
                err << "planner-cli: --minrad needs a positive number, not " << value << '\n';
                return false;
            }
            o.minRadius = r;
        } else if (a.rfind("--", 0) == 0) {
            err << "planner-cli: unknown or incomplete option " << a << '\n';
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 4) {
        err << "planner-cli: usage: planner-cli " << kAutoFlexUsage << '\n';
        return false;
    }
    o.plan = positional[0];
    o.a = positional[1];
    o.b = positional[2];
    o.out = positional[3];
    return true;
}

// The free connector that "PIECE:CONNECTOR" names in the plan.
std::optional<TPosDir> FreeConnector(const TModelEditor& editor, const std::string& pieceAndConnector,
                                     std::ostream& err) {
    std::string piece;
    std::string conn;
    if (!SplitPair(pieceAndConnector, piece, conn)) {
        err << "planner-cli: " << pieceAndConnector << " is not PIECE:CONNECTOR\n";
        return std::nullopt;
    }
    TElement* element = nullptr;
    // Only a piece placed directly in the plan counts, not one nested inside another element.
    if (!editor.base->FindElement(piece, element) || element->parent != editor.base) {
        err << "planner-cli: the plan has no piece " << piece << '\n';
        return std::nullopt;
    }
    for (const TPosDir& p : editor.GetConnectorPoints(true, nullptr, nullptr, true, false, false)) {
        if (p.element != element || p.refcon == nullptr || p.refcon->name != conn)
            continue;
        // A non-empty "to" attribute means the connector already joins another piece.
        if (p.con != nullptr && !p.con->GetAttributeValue("to").empty()) {
            err << "planner-cli: connector " << pieceAndConnector << " is joined to "
                << p.con->GetAttributeValue("to") << '\n';
            return std::nullopt;
        }
        return p;
    }
    // Reached when no connector point of the piece carries the name conn.
    err << "planner-cli: piece " << piece << " has no connector " << conn << '\n';
    return std::nullopt;
}

// The flex piece named on the command line, else the first bendable flex
// piece of the catalogue the first connector's piece comes from.
const TElement* ChooseFlexPiece(const TAutoFlexOptions& o, const TElement* first, std::string& mod,
                                std::ostream& err, bool& failed) {
    // failed separates a bad --flex (usage error) from finding no flex piece, where nullptr makes
    // AutoFlex lay plain track.
    failed = false;
    if (!o.flex.empty()) {
        std::string piece;
        if (!SplitPair(o.flex, mod, piece)) {
            err << "planner-cli: " << o.flex << " is not MODULE:PIECE\n";
            failed = true;
            return nullptr;
        }
        const TElement* found = FindModuleElementForReference(mod, piece);
        if (found == nullptr || found->GetAttributeValue("kind") != "flex") {
            err << "planner-cli: " << o.flex << " is no flex piece of an installed catalogue\n";
            failed = true;
        }
        return failed ? nullptr : found;
    }
    // Falls back only for a reference piece whose catalogue piece has a parent module; mod comes
    // from its "mod" attribute, and the first sub-element that is of kind "flex" with "lflex" set
    // to "true" wins.
    const auto* ref = dynamic_cast<const TRefExt*>(first);
    if (ref == nullptr || ref->ref == nullptr || ref->ref->parent == nullptr)
        return nullptr;
    mod = ref->GetAttributeValue("mod");
    const TElement* module = ref->ref->parent;
    for (int i = 0; i < module->GetNofSubElements(); ++i) {
        const TElement* piece = module->GetSubElement(i);
        if (piece->GetAttributeValue("kind") == "flex" && piece->GetAttributeValue("lflex") == "true")
            return piece;
    }
    return nullptr;
}

double AngleBetweenDeg(const TVector3d& u, const TVector3d& v) {
    // Clamping keeps rounding from pushing the cosine past ±1, where acos would give NaN;
    // perpendicular vectors give 90.
    const double c = Vec3Dot(Vec3Normalize(u), Vec3Normalize(v));
    return std::acos(Clamp(c, -1.0, 1.0)) * 180.0 / M_PI;
}

// The outer end of the laid run nearest to connector p: distance and the
// angle by which it fails to face p.
void PrintResidual(const std::string& label, const TPosDir& p, const std::vector<TPosDir>& laidEnds,
                   std::ostream& out) {
    // Plain linear search; on a tie the earlier end is kept, and with no ends nothing is printed.
    const TPosDir* nearest = nullptr;
    for (const TPosDir& e : laidEnds) {
        if (nearest == nullptr || Vec3Dist(e.pos, p.pos) < Vec3Dist(nearest->pos, p.pos))
            nearest = &e;
    }
    if (nearest == nullptr)
        return;
    out << "residual " << label << ": " << FloatToStrG(Vec3Dist(nearest->pos, p.pos)) << " mm, "
        << FloatToStrG(AngleBetweenDeg(Vec3Neg(nearest->dir), p.dir)) << " deg\n";
}

}  // namespace

int RunAutoFlex(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    TAutoFlexOptions o;
    if (!ParseOptions(args, o, err))
        return kExitUsage;
    std::error_code ec;
    // A missing plan file counts as a usage error (2), while a file that will not load as a plan
    // counts as a problem (1).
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
    const std::optional<TPosDir> a = FreeConnector(editor, o.a, err);
    const std::optional<TPosDir> b = FreeConnector(editor, o.b, err);
    if (!a || !b)
        return kExitProblem;

    std::string mod;
    bool badFlex = false;
    const TElement* flexPiece = ChooseFlexPiece(o, a->element, mod, err, badFlex);
    if (badFlex)
        return kExitUsage;
    // --minrad wins; otherwise the flex piece's "minrad" is parsed with 360 as the default, and
    // without a flex piece 360 is used, e.g. "minrad" "440" gives 440.
    const double minRadius = o.minRadius.value_or(
        flexPiece != nullptr ? StrToFloatDefault(flexPiece->GetAttributeValue("minrad"), kDefaultMinRadius)
                             : kDefaultMinRadius);

    // Every base child from this index on is treated below as laid by AutoFlex.
    const int before = editor.base->GetNofSubElements();
    TFlexTrack flex(editor);
    const TFlexConnection c =
        flex.AutoFlex(DirectedPointOf(*a), DirectedPointOf(*b), minRadius, flexPiece, mod);
    if (!c.possible) {
        err << "planner-cli: " << o.a << " and " << o.b
            << " cannot be joined: " << FlexFailureText(c, minRadius) << '\n';
        return kExitProblem;
    }

    // Each laid piece is printed with its name and class, and with MODULE:PIECE when a flex piece
    // was used.
    for (int i = before; i < editor.base->GetNofSubElements(); ++i) {
        const TElement* laid = editor.base->GetSubElement(i);
        out << "laid " << laid->name << ": " << laid->className
            << (flexPiece != nullptr ? " " + mod + ":" + flexPiece->name : std::string()) << '\n';
    }
    std::vector<TPosDir> ends;
    // Connector points of the newly laid pieces only; the nearest of them to each connector is
    // taken as that side's outer end.
    for (const TPosDir& p : editor.GetConnectorPoints(true, nullptr, nullptr, true, false, true)) {
        if (editor.base->IndexOf(p.element) >= before)
            ends.push_back(p);
    }
    PrintResidual("A", *a, ends, out);
    PrintResidual("B", *b, ends, out);
    out << "tightest radius: " << FloatToStrG(c.tightestRadius) << " mm (least allowed "
        << FloatToStrG(minRadius) << " mm)\n";
    // Saving comes last, after the report, so a failed join never reaches it.
    if (!editor.Save(o.out)) {
        err << "planner-cli: cannot write " << o.out << '\n';
        return kExitProblem;
    }
    out << "wrote " << o.out << '\n';
    return kExitOk;
}
