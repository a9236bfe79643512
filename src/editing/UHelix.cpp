/*
 * Works out and lays a helix made of copies of one two-connector catalogue curve. CurveOfPiece
 * reads the piece's connectors to find the circle they lie on and which connector a helix turning
 * the asked way enters by. HelixFigures turns the parameters into a whole number of pieces,
 * gradients, clearance and a result code, and HelixRefusalText turns any code but kHelixOk into
 * the user's message. BuildHelix lays pieces only when the figures pass: it places them flat one
 * after another, links them by temporary names, then gives them to a TGradientChain for one even
 * ramp. MeasuredClearance checks a laid chain against the figures.
 */
#include "UHelix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "UBasicElements.h"
#include "UElementOperations.h"
#include "UTransAssi.h"

namespace {

const TVector3d kUp{0, 1, 0};
constexpr double kFullTurn = 2 * std::numbers::pi;
// A curve turning less than this is a straight for our purposes.
constexpr double kMinCurveAngle = 1e-4;
// How far the chord of a catalogue curve may lean off the bisector of its
// two headings, and its ends differ in height, and still count as one arc.
constexpr double kArcAngleTolerance = 1e-3;
// The height difference between a curve's two connectors that still counts as flat; a larger one
// makes CurveOfPiece reject the piece.
constexpr double kFlatTolerance = 1e-6;
// A helix whose end lies right over its start already reaches over itself.
constexpr double kOverlapSlack = 1e-9;
// Rounding in the turns worked out from a catalogue's angles must not refuse
// a helix that keeps exactly the clearance asked for.
constexpr double kClearanceSlack = 1e-6;
// The attributes a laid piece takes over from the track it continues.
const char* const kStyleAttributes[] = {"vm", "bc", "sc", "rnh", "rns", "layer", "color"};

// A connector of a catalogue piece in the piece's own coordinates; the defaults stand in for
// attributes the connector does not carry.
struct TLocalConnector {
    std::string name;
    TVector3d pos{0, 0, 0};
    TVector3d dir{1, 0, 0};
    TVector3d up{0, 1, 0};
};

// Parses the named vector attribute, or returns def when the element lacks it.
TVector3d VectorOf(const TElement* e, const char* aName, const TVector3d& def) {
    return e->HasAttribute(aName) ? StrToVector3d(e->GetAttributeValue(aName)) : def;
}

// Keeps subelement order, which decides which connector CurveOfPiece tries first as entry; dir is
// normalised, up is taken as stored.
std::vector<TLocalConnector> ConnectorsOf(const TElement* piece) {
    std::vector<TLocalConnector> list;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* c = piece->GetSubElement(i);
        if (c->className == "Connector") {
            list.push_back({c->name, VectorOf(c, "pos", {0, 0, 0}),
                            Vec3Normalize(VectorOf(c, "dir", {1, 0, 0})), VectorOf(c, "up", kUp)});
        }
    }
    return list;
}

// Drops the height and renormalises, so headings and chords are compared in the ground plane only.
TVector3d Ground(const TVector3d& v) {
    return Vec3Normalize(TVector3d{v.x, 0, v.z});
}

// Anticlockwise seen from above (x to the right, z up the screen) is positive.
double SignedTurn(const TVector3d& from, const TVector3d& to) {
    // Example: from (1,0,0) to (0,0,1) gives cross 1 and dot 0, so atan2 returns +pi/2, a quarter
    // turn anticlockwise; results lie in -pi..pi.
    const double cross = from.x * to.z - from.z * to.x;
    return std::atan2(cross, Vec3Dot(from, to));
}

// The topmost ancestor's name is what a placed reference stores as its "mod".
std::string ModuleNameOf(const TElement* piece) {
    const TElement* root = piece;
    while (root->parent != nullptr) {
        root = root->parent;
    }
    return root->GetAttributeValue("name");
}

TElement* NewCon(const std::string& connector, const std::string& to) {
    TElement* con = CreateElement("Con");
    con->SetAttribute("name", connector);
    // Without "to" the connector stays free, which is how the helix's two outer ends are left
    // open.
    if (!to.empty()) {
        con->SetAttribute("to", to);
    }
    con->EndUpdate();
    return con;
}

std::unique_ptr<TElement> NewPlacedPiece(const TElement* piece, const TElement* style) {
    std::unique_ptr<TElement> reference(CreateElement("RefExt"));
    reference->SetAttribute("refname", piece->name);
    reference->SetAttribute("mod", ModuleNameOf(piece));
    if (style != nullptr) {
        for (const char* a : kStyleAttributes) {
            if (style->HasAttribute(a)) {
                reference->SetAttribute(a, style->GetAttributeValue(a));
            }
        }
    }
    reference->EndUpdate();
    // Asked only after EndUpdate, and set only when a label position comes back.
    if (const std::optional<TVector3d> label = DefaultLabelPosition(reference.get())) {
        reference->SetAttribute("textpos", Vector3dToStr(*label));
    }
    return reference;
}

// The placement that puts the piece's connector c at pos, facing back
// against heading, so the piece runs on along heading.
TMatrix4x4 PlacementAt(const TLocalConnector& c, const TVector3d& pos, const TVector3d& heading) {
    // The inverse moves the piece so connector c sits at the origin facing along its reversed
    // direction; the outer matrix then carries that frame to pos along heading.
    return MatrixMultiply(PlacementMatrix(pos, heading, kUp),
                          InvertMatrix(PlacementMatrix(c.pos, Vec3Neg(c.dir), c.up)));
}

// Names that hold the links among the new pieces until the plan names them.
std::string TempName(int i) {
    // Example: i = 0 gives "h1", so names run from h1 to hN.
    return "h" + std::to_string(i + 1);
}

std::string Millimetres(double v) {
    // Rounds to one decimal before formatting, e.g. 64.96 becomes 65.
    return FloatToStrG(std::round(v * 10) / 10) + " mm";
}

}  // namespace

THelixCurve CurveOfPiece(const TElement* cataloguePiece, bool left) {
    THelixCurve curve;
    if (cataloguePiece == nullptr) {
        return curve;
    }
    const std::vector<TLocalConnector> connectors = ConnectorsOf(cataloguePiece);
    if (connectors.size() != 2) {
        return curve;
    }
    // Swapping which connector is the entry flips the sign of the turn, so at most one order can
    // match the asked direction; the first that matches decides the result.
    for (int first = 0; first < 2; ++first) {
        const TLocalConnector& in = connectors[static_cast<std::size_t>(first)];
        const TLocalConnector& out = connectors[static_cast<std::size_t>(1 - first)];
        const TVector3d headingIn = Ground(Vec3Neg(in.dir));
        const TVector3d headingOut = Ground(out.dir);
        const double turn = SignedTurn(headingIn, headingOut);
        if ((turn > 0) != left) {
            continue;
        }
        const double angle = std::fabs(turn);
        const TVector3d chord = Vec3Sub(out.pos, in.pos);
        const double chordLength = std::hypot(chord.x, chord.z);
        // Rejects near-straights, half a turn or more, a chord with no horizontal length, and
        // connectors at different heights.
        if (angle < kMinCurveAngle || angle >= std::numbers::pi || chordLength <= 0 ||
            std::fabs(chord.y) > kFlatTolerance) {
            return curve;
        }
        // On a circular arc the chord halves the turn.
        const double chordTurn = SignedTurn(headingIn, Ground(chord));
        // Example: a 30° curve's chord must leave the entry heading at 15°, within
        // kArcAngleTolerance.
        if (std::fabs(chordTurn - turn / 2) > kArcAngleTolerance) {
            return curve;
        }
        curve.valid = true;
        curve.angle = angle;
        // From chord = 2 r sin(angle/2): a 30° piece with a 100 mm chord gives r ≈ 193.2 and track
        // length ≈ 101.2.
        curve.radius = chordLength / (2 * std::sin(angle / 2));
        curve.trackLength = curve.radius * angle;
        // Projects the chord on the entry heading and on the exit heading and keeps the smaller;
        // on a true arc both equal chord × cos(angle/2).
        curve.gradientLength = std::min(std::fabs(Vec3Dot(chord, Vec3Normalize(Vec3Neg(in.dir)))),
                                        std::fabs(Vec3Dot(Vec3Neg(chord), Vec3Normalize(Vec3Neg(out.dir)))));
        curve.entry = in.name;
        curve.exit = out.name;
        return curve;
    }
    return curve;
}

THelixFigures HelixFigures(const THelixParameters& p) {
    THelixFigures f;
    f.curve = CurveOfPiece(p.curve, p.left);
    if (!f.curve.valid) {
        f.code = kHelixNoCurve;
        return f;
    }
    // Written as negated comparisons so NaN fails too; rise only has to be finite, so zero and
    // negative rises pass.
    if (!(p.turns > 0) || !std::isfinite(p.turns) || !std::isfinite(p.rise) || !(p.deck >= 0) ||
        !std::isfinite(p.deck) || !(p.minClearance >= 0) || !std::isfinite(p.minClearance)) {
        f.code = kHelixBadNumber;
        return f;
    }
    // Example: 2 turns of a 30° piece need 2 × 360 / 30 = 24 pieces.
    const double exactPieces = p.turns * kFullTurn / f.curve.angle;
    // Checked before rounding, so an overly large count never reaches lround or the int
    // conversion.
    if (exactPieces > kMaxHelixPieces) {
        f.code = kHelixTooLong;
        return f;
    }
    // At least one piece; turns are recomputed from whole pieces, e.g. 1.2 turns of 30° gives
    // 14.4, laid as 14 pieces or about 1.167 turns.
    f.pieces = std::max(1, static_cast<int>(std::lround(exactPieces)));
    f.turns = f.pieces * f.curve.angle / kFullTurn;
    f.chainLength = f.pieces * f.curve.gradientLength;
    f.trackLength = f.pieces * f.curve.trackLength;
    f.rise = p.rise;
    f.risePerTurn = std::fabs(p.rise) / f.turns;
    // The sign follows rise, so a descending helix gets a negative per mille.
    f.perMille = p.rise / f.chainLength * 1000;
    f.trackPerMille = p.rise / f.trackLength * 1000;
    // Example: 12 pieces of 30° make exactly one turn and count as overlapping thanks to the
    // slack.
    f.overlaps = f.pieces * f.curve.angle >= kFullTurn - kOverlapSlack;
    // Example with the defaults: 100 mm over 2 turns gives 50 per turn, less a 12 mm deck leaves
    // 38, below the 65 asked.
    f.clearance = f.risePerTurn - p.deck;
    // A piece cannot climb more than its own length.
    if (std::fabs(f.perMille) > TGradientFields::kMaxPerMille) {
        f.code = kHelixTooSteep;
        return f;
    }
    // Only an overlapping helix can collide; one under a full turn is never refused for clearance.
    f.code = f.overlaps && f.clearance < p.minClearance - kClearanceSlack ? kHelixCollides : kHelixOk;
    return f;
}

std::string HelixRefusalText(const THelixFigures& f, const THelixParameters& p) {
    switch (f.code) {
        case kHelixNoCurve:
            return TranslateDef("[HelixNoCurve]",
                                "Das gewählte Gleis ist kein Bogen, aus dem sich eine Wendel legen lässt.");
        case kHelixBadNumber:
            return TranslateDef("[HelixBadNumber]",
                                "Windungen, Trassendicke und lichte Höhe müssen positive Zahlen sein.");
        case kHelixTooSteep:
            return TranslateDef("[HelixTooSteep]", "Die Wendel wäre steiler als 100 %.");
        case kHelixTooLong:
            return TranslateDef("[HelixTooLong]", "So viele Windungen passen nicht in eine Wendel.");
        case kHelixCollides:
            return TranslateDef("[HelixCollides]", "Die Windungen kommen sich zu nahe: lichte Höhe") + " " +
                   Millimetres(f.clearance) + ", " + TranslateDef("[HelixClearanceWanted]", "verlangt") +
                   " " + Millimetres(p.minClearance) + ". " +
                   TranslateDef("[HelixRiseNeeded]", "Nötig sind mindestens") + " " +
                   Millimetres((p.minClearance + p.deck) * f.turns) + " " +
                   TranslateDef("[HelixRiseNeededEnd]", "Höhenunterschied.");
        // Reached for kHelixOk and any other code.
        default:
            return {};
    }
}

std::vector<std::unique_ptr<TElement>> BuildHelix(const THelixParameters& p, const TChainConnector& start,
                                                  const TElement* style) {
    std::vector<std::unique_ptr<TElement>> pieces;
    // Recomputing the figures here means a caller cannot lay a helix the figures refuse.
    const THelixFigures f = HelixFigures(p);
    if (f.code != kHelixOk) {
        return pieces;
    }
    TLocalConnector entry;
    for (const TLocalConnector& c : ConnectorsOf(p.curve)) {
        if (c.name == f.curve.entry) {
            entry = c;
        }
    }
    // Laid flat round the circle first; the even gradient then lifts them
    // exactly as a ramp over the same pieces would.
    TVector3d pos = start.pos;
    TVector3d heading = Ground(start.dir);
    for (int i = 0; i < f.pieces; ++i) {
        std::unique_ptr<TElement> piece = NewPlacedPiece(p.curve, style);
        piece->SetAttribute("name", TempName(i));
        // Each entry links to the previous piece and each exit to the next; h1's entry and the
        // last exit get no "to" and stay free.
        piece->AddSubElement(NewCon(f.curve.entry, i > 0 ? TempName(i - 1) : std::string()));
        piece->AddSubElement(NewCon(f.curve.exit, i + 1 < f.pieces ? TempName(i + 1) : std::string()));
        // Placed by the entry connector; the exit is read only after EndUpdate so its position
        // includes this transform.
        piece->ApplyTransform(PlacementAt(entry, pos, heading));
        piece->EndUpdate();
        const TChainConnector out = ConnectorOfPiece(piece.get(), f.curve.exit);
        // Every piece is laid at the start's height; the height comes only from the ramp below.
        pos = {out.pos.x, start.pos.y, out.pos.z};
        heading = Ground(out.dir);
        pieces.push_back(std::move(piece));
    }
    // The chain takes the pieces, ramps them evenly from start height to start height + rise, then
    // hands them back in track order.
    TGradientChain chain(std::move(pieces), f.curve.entry, f.curve.exit);
    chain.ApplyRamp(start.pos.y, start.pos.y + p.rise);
    return chain.TakePieces();
}

std::vector<const TElement*> HelixCurvePieces(const TElement* module) {
    std::vector<const TElement*> curves;
    if (module == nullptr) {
        return curves;
    }
    for (int i = 0; i < module->GetNofSubElements(); ++i) {
        const TElement* piece = module->GetSubElement(i);
        // Tested only turning left; CurveOfPiece tries both connector orders, and swapping them
        // reverses the turn's sign.
        if (CurveOfPiece(piece, true).valid) {
            curves.push_back(piece);
        }
    }
    return curves;
}

double MeasuredClearance(const TGradientChain& chain, const THelixFigures& f, double deck) {
    if (!f.curve.valid) {
        return 0;
    }
    const double perTurn = kFullTurn / f.curve.angle;
    // Pieces per full turn; joints lie exactly over one another only when this is a whole number,
    // e.g. 12 for 30° pieces.
    const int step = static_cast<int>(std::lround(perTurn));
    // Falls back to the computed clearance when a turn is not a whole number of pieces or the
    // chain is shorter than one turn.
    if (std::fabs(perTurn - step) > 1e-6 || step < 1 || step > chain.Count()) {
        return f.clearance;
    }
    double smallest = std::numeric_limits<double>::max();
    // Example: 24 pieces of 30° compare joint k with joint k + 12 for k = 0 to 12, keeping the
    // smallest height difference.
    for (int k = 0; k + step <= chain.Count(); ++k) {
        smallest = std::min(smallest, std::fabs(chain.JointHeight(k + step) - chain.JointHeight(k)));
    }
    return smallest - deck;
}
