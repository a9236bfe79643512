/*
 * Checks every piece reference in the plan's root and turns what it finds into findings and
 * one-line texts. TLayoutChecker gathers all connector points once, groups them by element, then
 * visits pieces in root order: a piece whose catalogue definition is missing gets only that
 * finding; otherwise each free end is checked for a near free end or, failing that, for lying on
 * another piece's track, then the smallest arc radius and steepest end-to-end grade are checked.
 * CheckLayout runs one checker per call; PlanMinimumRadius reads the plan's stored flex radius for
 * the options.
 */
#include "ULayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "UBasicElements.h"
#include "UModelEditor.h"
#include "UTransAssi.h"

namespace {

// Pieces above or below each other by more than this are a bridge, not an
// overlap.
constexpr double kLevelTolerance = 20.0;
// Connectors of one piece closer than this horizontally have no gradient
// worth measuring (a crossing's ends, a buffer).
constexpr double kMinRun = 1.0;
// Catalogue radii are written with a few decimals; a curve of 359.99 mm in a
// plan limited to 360 mm is meant to be 360 mm.
constexpr double kRadiusSlack = 0.05;

// Distance in the ground plane only; heights are compared separately.
double Horizontal(const TVector3d& a, const TVector3d& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The centre and reach of a piece, from its connectors: an end farther away
// cannot lie on its track.
struct TReach {
    TVector3d centre{0, 0, 0};
    double radius = 0;
};

// The centre is the plain average of the ends; the reach is the farthest end horizontally, e.g.
// ends at x = 0 and x = 100 give centre x = 50 and reach 50; no ends give zero reach at the
// origin.
TReach ReachOf(const std::vector<const TPosDir*>& ends) {
    TReach reach;
    if (ends.empty()) {
        return reach;
    }
    for (const TPosDir* end : ends) {
        reach.centre = Vec3Add(reach.centre, end->pos);
    }
    reach.centre = Vec3Scale(reach.centre, 1.0 / static_cast<double>(ends.size()));
    for (const TPosDir* end : ends) {
        reach.radius = std::max(reach.radius, Horizontal(reach.centre, end->pos));
    }
    return reach;
}

std::string ConnectorName(const TPosDir& p) {
    return p.refcon != nullptr ? p.refcon->name : std::string();
}

bool IsFree(const TPosDir& p) {
    // An end with no Con element counts as free, just like one whose Con names no partner.
    return p.con == nullptr || p.con->GetAttributeValue("to").empty();
}

// The smallest radius of the arcs of a catalogue piece (its routes'
// segments, also of an edited flex copy); 0 when it has none.
double SmallestRadius(const TElement* piece) {
    double smallest = 0;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* sub = piece->GetSubElement(i);
        if (const auto* arc = dynamic_cast<const TCSeg*>(sub)) {
            const double r = std::abs(arc->rad);
            if (r > 0 && (smallest == 0 || r < smallest)) {
                smallest = r;
            }
        } else if (sub->className == "Path") {
            const double inner = SmallestRadius(sub);
            if (inner > 0 && (smallest == 0 || inner < smallest)) {
                smallest = inner;
            }
        }
    }
    return smallest;
}

class TLayoutChecker {
  public:
    // Holds references only, so editor and options must outlive the checker, as they do for the
    // temporary in CheckLayout.
    TLayoutChecker(const TModelEditor& anEditor, const TLayoutCheckOptions& someOptions)
        : editor(anEditor), options(someOptions) {}

    std::vector<TLayoutFinding> Run() {
        all = editor.GetConnectorPoints(true, nullptr, nullptr, true, false, false);
        for (const TPosDir& p : all) {
            // endsOf points into all, so all must not change after this; keys are pointers, so
            // iterating endsOf follows address order, not plan order.
            endsOf[p.element].push_back(&p);
        }
        for (int i = 0; i < editor.base->GetNofSubElements(); ++i) {
            auto* piece = dynamic_cast<TRefExt*>(editor.base->GetSubElement(i));
            if (piece != nullptr) {
                CheckPiece(*piece);
            }
        }
        return std::move(findings);
    }

  private:
    void CheckPiece(const TRefExt& piece) {
        const TElement* definition = GetRailDefinition(&piece);
        if (definition == nullptr) {
            TLayoutFinding f = About(TLayoutFindingKind::MissingCatalogue, piece);
            std::string piecename;
            // Fills f.module with the reference's catalogue name for the message.
            TModelEditor::GetModuleAndRailName(&piece, f.module, piecename);
            findings.push_back(f);
            return;
        }
        // A piece with no connector points gets an empty list here and so no end or grade checks.
        const std::vector<const TPosDir*>& ends = endsOf[&piece];
        for (const TPosDir* end : ends) {
            if (IsFree(*end)) {
                CheckOpenEnd(piece, *end);
            }
        }
        CheckRadius(piece, *definition);
        CheckGrade(piece, ends);
    }

    TLayoutFinding About(TLayoutFindingKind kind, const TRefExt& piece) const {
        TLayoutFinding f;
        f.kind = kind;
        f.element = piece.name;
        // The piece's origin in plan coordinates, used where a finding has no end position.
        f.pos = TransformPoint(piece.trans, {0, 0, 0});
        return f;
    }

    void CheckOpenEnd(const TRefExt& piece, const TPosDir& end) {
        // Another open end within reach: meant to be joined, but the pieces
        // do not meet (a gap, a kink, a height step).
        const TPosDir* nearest = nullptr;
        double nearestDistance = options.nearDistance;
        // Free ends of the same piece are skipped; each end of a near pair is found again when its
        // own piece is checked.
        for (const TPosDir& other : all) {
            if (other.element == &piece || !IsFree(other)) {
                continue;
            }
            const double d = Vec3Dist(end.pos, other.pos);
            if (d < nearestDistance) {
                nearest = &other;
                nearestDistance = d;
            }
        }
        if (nearest != nullptr) {
            TLayoutFinding f = About(TLayoutFindingKind::OpenEnds, piece);
            f.connector = ConnectorName(end);
            f.other = nearest->element->name;
            f.otherConnector = ConnectorName(*nearest);
            f.pos = end.pos;
            f.value = nearestDistance;
            findings.push_back(f);
            return;
        }
        // Only an end with no near free end is tested for lying on a track.
        CheckEndOnPiece(piece, end);
    }

    // An open end that lies on the track of another piece: two pieces laid
    // over each other.
    void CheckEndOnPiece(const TRefExt& piece, const TPosDir& end) {
        for (const auto& [element, ends] : endsOf) {
            const auto* other = dynamic_cast<const TRefExt*>(element);
            if (other == nullptr || other == &piece) {
                continue;
            }
            const TReach reach = ReachOf(ends);
            // A cheap horizontal test against the other piece's reach, widened by nearDistance,
            // before the path search.
            if (Horizontal(reach.centre, end.pos) > reach.radius + options.nearDistance) {
                continue;
            }
            TVector3d pos, dir, up;
            std::string a, b;
            if (!FindNearestPathPoint(other, end.pos, pos, dir, up, a, b)) {
                continue;
            }
            // Within nearDistance horizontally and 20 mm in height; e.g. an end 30 mm over the
            // track counts as a bridge, not an overlap.
            if (Horizontal(pos, end.pos) < options.nearDistance &&
                std::abs(pos.y - end.pos.y) < kLevelTolerance) {
                TLayoutFinding f = About(TLayoutFindingKind::EndOnPiece, piece);
                f.connector = ConnectorName(end);
                f.other = other->name;
                f.pos = end.pos;
                f.value = Horizontal(pos, end.pos);
                findings.push_back(f);
                // One finding per end: the first matching piece in address order is reported.
                return;
            }
        }
    }

    void CheckRadius(const TRefExt& piece, const TElement& definition) {
        if (options.minRadius <= 0) {
            return;
        }
        const double radius = SmallestRadius(&definition);
        // Pieces without arcs give 0 and pass; e.g. with a 360 mm minimum, 359.97 passes and 359.9
        // is found.
        if (radius > 0 && radius < options.minRadius - kRadiusSlack) {
            TLayoutFinding f = About(TLayoutFindingKind::TightCurve, piece);
            f.value = radius;
            findings.push_back(f);
        }
    }

    // The steepest line between two ends of the piece: rise over run.
    void CheckGrade(const TRefExt& piece, const std::vector<const TPosDir*>& ends) {
        if (options.maxGrade <= 0) {
            return;
        }
        double steepest = 0;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            for (std::size_t j = i + 1; j < ends.size(); ++j) {
                const double run = Horizontal(ends[i]->pos, ends[j]->pos);
                if (run > kMinRun) {
                    // Example: two ends 100 mm apart horizontally and 4 mm apart in height give 4
                    // %, above the default 3 %.
                    steepest = std::max(steepest, 100.0 * std::abs(ends[i]->pos.y - ends[j]->pos.y) / run);
                }
            }
        }
        if (steepest > options.maxGrade) {
            TLayoutFinding f = About(TLayoutFindingKind::SteepGrade, piece);
            f.value = steepest;
            findings.push_back(f);
        }
    }

    const TModelEditor& editor;
    const TLayoutCheckOptions& options;
    std::vector<TPosDir> all;
    std::map<const TElement*, std::vector<const TPosDir*>> endsOf;
    std::vector<TLayoutFinding> findings;
};

// One decimal, as a modeller measures.
std::string OneDecimal(double x) {
    // Example: 2.345 becomes 2.3.
    return FloatToStrG(std::round(x * 10.0) / 10.0);
}

std::string PieceLabel(const std::string& element, const std::string& connector) {
    std::string label = TranslateDef("[LintPiece]", "Gleis") + " " + element;
    if (!connector.empty()) {
        label += " (" + connector + ")";
    }
    return label;
}

}  // namespace

double PlanMinimumRadius(const TModelEditor& editor, double def) {
    TElement* properties = nullptr;
    TElement* deltas = nullptr;
    // Any missing link in base, PlanProperties or EditorDeltas yields def.
    if (editor.base == nullptr || !editor.base->FindByClass("PlanProperties", properties) ||
        properties == nullptr || !properties->FindByClass("EditorDeltas", deltas) || deltas == nullptr) {
        return def;
    }
    const double radius = StrToFloatDefault(deltas->GetAttributeValue("minflexrad"), def);
    // An unparsable value falls back to def via StrToFloatDefault; zero or negative also yields
    // def.
    return radius > 0 ? radius : def;
}

std::vector<TLayoutFinding> CheckLayout(const TModelEditor& editor, const TLayoutCheckOptions& options) {
    if (editor.base == nullptr) {
        return {};
    }
    return TLayoutChecker(editor, options).Run();
}

std::string LayoutFindingText(const TLayoutFinding& f) {
    const std::string piece = PieceLabel(f.element, f.connector);
    switch (f.kind) {
        case TLayoutFindingKind::OpenEnds:
            return piece + ": " + TranslateDef("[LintOpenEnds]", "offenes Ende") + " " + OneDecimal(f.value) +
                   " mm " + TranslateDef("[LintBeside]", "neben") + " " +
                   PieceLabel(f.other, f.otherConnector);
        case TLayoutFindingKind::EndOnPiece:
            return piece + ": " + TranslateDef("[LintEndOnPiece]", "offenes Ende liegt auf") + " " +
                   PieceLabel(f.other, "");
        case TLayoutFindingKind::TightCurve:
            return piece + ": " + TranslateDef("[LintTightCurve]", "Radius") + " " + OneDecimal(f.value) +
                   " mm " + TranslateDef("[LintBelowMinimum]", "unter dem kleinsten Radius des Plans");
        case TLayoutFindingKind::SteepGrade:
            return piece + ": " + TranslateDef("[LintSteepGrade]", "Steigung") + " " + OneDecimal(f.value) +
                   " % " + TranslateDef("[LintAboveLimit]", "über der Grenze");
        case TLayoutFindingKind::MissingCatalogue:
            return piece + ": " + TranslateDef("[LintMissingCatalogue]", "Gleissystem nicht installiert:") +
                   " " + f.module;
    }
    // Reached only for a value outside the enum's named kinds.
    return piece;
}
