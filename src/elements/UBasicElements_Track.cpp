/*
 * Handles track pieces placed in a plan. TRefExt points at a catalogue piece, which an installed
 * finder callback resolves once the reference's attributes are loaded. GetRailDefinition picks
 * either that catalogue piece or, for a reference marked modified, its own first Rail child. A
 * piece's routes are Path children, created as TGroup, whose "a" and "b" attributes name the
 * connectors they join; BuildConnectorPath, FindNearestPathPoint and GetTotalPathLength each turn
 * routes into a TNewPath through AppendSegments. TGroup scales and draws its children, TCon
 * follows renames of the element it points to, and PieceInfo formats a piece's length, radius and
 * angle, with an optional remark from a second callback.
 */
#include <memory>
#include <set>
#include <utility>

#include "UBasicElements.h"
#include "UHelper.h"
#include "UIntermediate.h"
#include "ULoxelLog.h"
#include "UPath.h"
#include "UStandardElements.h"
#include "UTransAssi.h"

namespace {

// Function-local statics are created on first use, so a finder can be installed at any time; both
// start empty until SetModuleElementFinder or SetRemarkFinder stores one.
TModuleElementFinder& ModuleElementFinder() {
    static TModuleElementFinder finder;
    return finder;
}

TRemarkFinder& RemarkFinder() {
    static TRemarkFinder finder;
    return finder;
}

// A start point far off the piece, so that the first segment of a route whose
// start connector is missing still picks its direction consistently.
constexpr TVector3d kNoConnectorStart{-100000, -100000, 0};

// The fallback is used only when the piece or the connector is missing; a connector without a
// "pos" attribute yields the origin instead.
TVector3d ConnectorPos(const TElement* piece, const std::string& connector, const TVector3d& fallback) {
    TElement* found = nullptr;
    if (piece == nullptr || !piece->FindElement(connector, found)) return fallback;
    if (!found->HasAttribute("pos")) return {0, 0, 0};
    return StrToVector3d(found->GetAttributeValue("pos"));
}

// Appends the segments of a route, each travelled from the nearer end.
void AppendSegments(const TElement* route, const TMatrix4x4& m, TVector3d current, bool complete, bool reversed,
                    TNewPath* path) {
    // Each segment continues from the end point reached so far, and reversed walks the segments
    // last to first for a route stored in the other direction. While the path is still empty,
    // current stays at the given start.
    const int n = route->GetNofSubElements();
    for (int k = 0; k < n; ++k) {
        TElement* segment = route->GetSubElement(reversed ? n - 1 - k : k);
        segment->AddPathFrom(m, current, complete, path);
        if (path->GetCount() > 0) current = path->GetEndPoint();
    }
}

}  // namespace

// ---------------------------------------------------------------- TGroup

bool TGroup::CanScale() const {
    // One child that cannot scale blocks the whole group; children that are not basic elements
    // block it only when they are graphical.
    for (int i = 0; i < GetNofSubElements(); ++i) {
        const TElement* child = GetSubElement(i);
        if (const auto* basic = dynamic_cast<const TBasicElement*>(child)) {
            if (!basic->CanScale()) return false;
        } else if (child->graphical) {
            return false;
        }
    }
    return true;
}

void TGroup::Scale(const TVector3d& origin, double factor) {
    BeginUpdate();
    // Only the group's own position moves away from or towards origin, while children are scaled
    // about their local origin. Example: pos (10,0,0), origin (0,0,0) and factor 2 give (20,0,0).
    SetAttribute("pos", Vector3dToStr(Vec3Add(origin, Vec3Scale(Vec3Sub(pos, origin), factor))));
    for (int i = 0; i < GetNofSubElements(); ++i) {
        if (auto* basic = dynamic_cast<TBasicElement*>(GetSubElement(i))) basic->Scale({0, 0, 0}, factor);
    }
    EndUpdate();
}

void TGroup::ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) {
    if (tl == nullptr) return;
    // Children are drawn in the group's frame: the caller's matrix combined with this group's
    // trans.
    const TMatrix4x4 m = MatrixMultiply(mat, trans);
    for (int i = 0; i < GetNofSubElements(); ++i) GetSubElement(i)->ToIntermediate(m, tl);
    tl->SetLayer(layer);
}

bool TRail::CanScale() const { return false; }

// ---------------------------------------------------------------- TCon

void TCon::RenameNotification(const std::string& oldName, const std::string& newName) {
    TElement::RenameNotification(oldName, newName);
    // The empty check stops the renaming of an unnamed element from linking every connector whose
    // "to" is empty.
    if (!oldName.empty() && GetAttributeValue("to") == oldName) SetAttribute("to", newName);
}

// ---------------------------------------------------------------- TRefExt

TRefExt::TRefExt() = default;

void TRefExt::SetAttribute(const std::string& aName, std::string value) {
    if (aName == "vm") {
        // The cached fields mirror the attribute: vm falls back to 4 when the text is not a
        // number, and sc and bc fall back to 0 when it is not hex. The value is still stored as an
        // attribute in every case.
        vm = StrToIntDef(value, 4);
    } else if (aName == "sc") {
        sc = HexStrToUIntDef(value, 0);
    } else if (aName == "bc") {
        bc = HexStrToUIntDef(value, 0);
    }
    TBasicElement::SetAttribute(aName, std::move(value));
}

void TRefExt::EndUpdate() {
    // The catalogue piece is looked up after "mod" and "refname" have been set. A later EndUpdate
    // keeps an existing ref, and a failed lookup is tried again on the next one.
    if (ref == nullptr) {
        ref = FindModuleElementForReference(GetAttributeValue("mod"), GetAttributeValue("refname"));
    }
    TBasicElement::EndUpdate();
}


// ---------------------------------------------------------------- look-ups

void SetModuleElementFinder(TModuleElementFinder finder) { ModuleElementFinder() = std::move(finder); }

void SetRemarkFinder(TRemarkFinder finder) { RemarkFinder() = std::move(finder); }

TElement* FindModuleElementForReference(const std::string& moduleName, const std::string& pieceName) {
    const TModuleElementFinder& finder = ModuleElementFinder();
    // With no finder installed, every lookup yields null and nothing is logged.
    if (!finder) return nullptr;
    TElement* piece = finder(moduleName, pieceName);
    if (piece == nullptr) {
        // Once per missing piece: a plan may place the same piece hundreds of times.
        static std::set<std::pair<std::string, std::string>> reported;
        // emplace reports true only when the pair is inserted for the first time, so repeats of
        // the same module and piece name stay silent.
        if (reported.emplace(moduleName, pieceName).second) {
            AppLog.Add("Piece \"" + pieceName + "\" of catalogue \"" + moduleName +
                       "\" not found; the placed piece is kept as it is.");
        }
    }
    return piece;
}

TElement* GetRailDefinition(const TElement* reference) {
    if (reference == nullptr) return nullptr;
    // A modified reference carries its own edited copy as its first Rail child. An unmodified
    // element that is not a TRefExt has no definition.
    if (reference->GetAttributeValue("modified") == "true") {
        TElement* copy = nullptr;
        return reference->FindByClass("Rail", copy) ? copy : nullptr;
    }
    const auto* refExt = dynamic_cast<const TRefExt*>(reference);
    return refExt ? refExt->ref : nullptr;
}

TNewPath* BuildConnectorPath(const TMatrix4x4& mat, const TRefExt* reference, const std::string& fromCon,
                             bool complete, const std::string& toCon) {
    if (reference == nullptr) return nullptr;
    const TElement* piece = GetRailDefinition(reference);
    if (piece == nullptr) return nullptr;
    // Routes are stored in the piece's frame, so the reference's trans is applied beneath the
    // caller's matrix.
    const TMatrix4x4 m = MatrixMultiply(mat, reference->trans);
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* route = piece->GetSubElement(i);
        if (route->className != "Path") continue;
        const std::string a = route->GetAttributeValue("a");
        const std::string b = route->GetAttributeValue("b");
        // A route may join the two connectors in either direction; the first route that matches
        // the pair wins.
        const bool forwards = a == fromCon && b == toCon;
        const bool backwards = a == toCon && b == fromCon;
        if (!forwards && !backwards) continue;
        auto path = std::make_unique<TNewPath>();
        // The walk starts at fromCon, so a route stored as toCon to fromCon is walked last segment
        // first and ends at toCon.
        const TVector3d start = TransformPoint(m, ConnectorPos(piece, fromCon, kNoConnectorStart));
        AppendSegments(route, m, start, complete, !forwards, path.get());
        // The caller owns the returned path and must delete it; null means no route joins the two
        // connectors.
        return path.release();
    }
    return nullptr;
}

bool FindNearestPathPoint(const TRefExt* reference, const TVector3d& p, TVector3d& pos, TVector3d& dir,
                          TVector3d& up, std::string& aName, std::string& bName) {
    const TElement* piece = reference ? GetRailDefinition(reference) : nullptr;
    if (piece == nullptr) return false;
    bool found = false;
    double bestDistance = 0;
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        const TElement* route = piece->GetSubElement(i);
        if (route->className != "Path") continue;
        TNewPath path;
        const std::string a = route->GetAttributeValue("a");
        const TVector3d start = TransformPoint(reference->trans, ConnectorPos(piece, a, {0, 0, 0}));
        // Only reference->trans is applied here, so p and the returned pos, dir and up are in the
        // coordinates of the reference's parent, unlike BuildConnectorPath, which also takes a
        // caller matrix.
        AppendSegments(route, reference->trans, start, false, false, &path);
        TVector3d cPos, cDir, cUp;
        // A route whose nearest point cannot be evaluated is skipped. If none remain, the function
        // returns false and the outputs are left untouched.
        if (!path.GetPosDirUp(path.GetNearestDist(p), cPos, cDir, cUp)) continue;
        const double distance = Vec3Dist(cPos, p);
        // The strict comparison keeps the earlier route when two distances are equal.
        if (!found || distance < bestDistance) {
            found = true;
            bestDistance = distance;
            pos = cPos;
            dir = cDir;
            up = cUp;
            aName = a;
            bName = route->GetAttributeValue("b");
        }
    }
    return found;
}

double GetTotalPathLength(const TElement* element) {
    if (element == nullptr) return 0;
    double total = 0;
    for (int i = 0; i < element->GetNofSubElements(); ++i) {
        const TElement* route = element->GetSubElement(i);
        if (route->className != "Path") continue;
        TNewPath path;
        // Each route is built from the origin with no transform, because only its length is
        // summed.
        AppendSegments(route, IdentityMatrix, {0, 0, 0}, true, false, &path);
        total += path.GetLength();
    }
    return total;
}

namespace {

// Each non-empty attribute adds a label, its value and a space, in the order length, radius,
// angle. Example: info1 "360" and info2 "30" in short form give "L:360 W:30 " with the default
// labels. A remark from the installed finder follows after a carriage return.
std::string PieceInfo(const std::string& language, const TElement* piece, bool longForm, bool withRemark) {
    if (piece == nullptr) return {};
    struct TLabel {
        const char* attribute;
        const char* shortKey;
        const char* shortDefault;
        const char* longKey;
        const char* longDefault;
    };
    static const TLabel kLabels[] = {{"info1", "[LenShort]", "L:", "[LenLong]", "Länge:"},
                                     {"info0", "[RadShort]", "R:", "[RadLong]", "Radius:"},
                                     {"info2", "[AngShort]", "W:", "[AngLong]", "Winkel:"}};
    std::string text;
    for (const TLabel& label : kLabels) {
        const std::string value = piece->GetAttributeValue(label.attribute);
        if (value.empty()) continue;
        text += longForm ? TranslateDef(label.longKey, label.longDefault)
                         : TranslateDef(label.shortKey, label.shortDefault);
        text += value;
        text += ' ';
    }
    if (withRemark) {
        const TRemarkFinder& finder = RemarkFinder();
        const std::string remark = finder ? finder(language, piece) : std::string();
        if (!remark.empty()) {
            text += '\r';
            text += remark;
        }
    }
    return text;
}

TElement* NewGroup() { return new TGroup(); }
TElement* NewRail() { return new TRail(); }
TElement* NewCon() { return new TCon(); }
TElement* NewRefExt() { return new TRefExt(); }

}  // namespace

// The short form always includes the remark.
std::string PieceInfoShort(const std::string& language, const TElement* piece) {
    return PieceInfo(language, piece, false, true);
}

std::string PieceInfoLong(const std::string& language, const TElement* piece, bool withRemark) {
    return PieceInfo(language, piece, true, withRemark);
}

void RegisterTrackElements() {
    RegisterElementClass("RefExt", NewRefExt);
    RegisterElementClass("Con", NewCon);
    RegisterElementClass("Group", NewGroup);
    // Routes are plain groups whose children are their segments.
    RegisterElementClass("Path", NewGroup);
    RegisterElementClass("Rail", NewRail);
}
