/*
 * Lists the connector points that placed pieces offer in plan coordinates and joins newly inserted
 * pieces to the plan. GetConnectorPoints picks the elements to examine (one container, the whole
 * plan or the selection) and turns catalogue connectors, reference points and segment ends into
 * TPosDir entries. JoinNewPieces pairs each new point with the first free plan point it meets
 * within the tolerances. Join then writes the "to" links on both sides, creating "Con"
 * sub-elements where needed and noting both elements as changed.
 */
#include <algorithm>
#include <cmath>

#include "UBasicElements.h"
#include "UHelper.h"
#include "UModelEditor.h"

// Connector points of placed pieces and the joining of new pieces to the plan.

namespace {

// Defaults for a catalogue connector that lacks "pos", "dir" or "up".
const TVector3d kNoOffset{0, 0, 0};
const TVector3d kAlongX{1, 0, 0};
const TVector3d kUp{0, 1, 0};

TVector3d VectorAttribute(const TElement* e, const std::string& aName, const TVector3d& def) {
    return e->HasAttribute(aName) ? StrToVector3d(e->GetAttributeValue(aName)) : def;
}

// The reference's "Con" for the catalogue connector of that name.
TElement* FindCon(const TElement* reference, const std::string& connectorName) {
    // The first match wins; null when the reference has no "Con" for the connector yet, which
    // IsFree counts as free.
    for (int i = 0; i < reference->GetNofSubElements(); ++i) {
        TElement* sub = reference->GetSubElement(i);
        if (sub->className == "Con" && sub->name == connectorName) {
            return sub;
        }
    }
    return nullptr;
}

bool IsFree(const TPosDir& p) {
    return p.con == nullptr || p.con->GetAttributeValue("to").empty();
}

// A reference without a rail definition offers nothing, and a catalogue connector equal to
// exception is left out.
void AddReferenceConnectors(TRefExt* ref, const TElement* exception, bool includeUsed,
                            std::vector<TPosDir>& out) {
    const TElement* piece = GetRailDefinition(ref);
    if (piece == nullptr) {
        return;
    }
    for (int i = 0; i < piece->GetNofSubElements(); ++i) {
        TElement* connector = piece->GetSubElement(i);
        if (connector->className != "Connector" || connector == exception) {
            continue;
        }
        TElement* con = FindCon(ref, connector->name);
        // A connector without a "Con" has never been linked, so it stays even when includeUsed is
        // false.
        if (!includeUsed && con != nullptr && !con->GetAttributeValue("to").empty()) {
            continue;
        }
        // The position is transformed as a point and dir and up as directions. The catalogue
        // connector is kept as refcon so that EnsureCon can name a new "Con" after it.
        out.emplace_back(TransformPoint(ref->trans, VectorAttribute(connector, "pos", kNoOffset)),
                         TransformDirection(ref->trans, VectorAttribute(connector, "dir", kAlongX)),
                         TransformDirection(ref->trans, VectorAttribute(connector, "up", kUp)), ref, con,
                         connector);
    }
}

void AddReferencePoint(TReferencePoint* point, std::vector<TPosDir>& out) {
    // A reference point marked as a connector offers two points: first facing backwards, then
    // forwards.
    if (point->GetAttributeValue("isconnector") == "true") {
        out.emplace_back(point->pos, Vec3Neg(point->dir), point->up, point, nullptr, nullptr);
    }
    // Neither point carries a con or refcon, so EnsureCon refuses them and Join never links them.
    out.emplace_back(point->pos, point->dir, point->up, point, nullptr, nullptr);
}

void AddSegmentEnds(TElement* segment, std::vector<TPosDir>& out) {
    TVector3d startPos, startOut, endDir, endPos;
    // A segment whose ends cannot be found offers nothing; both ends use kUp as their up.
    if (GetSegmentEnds(segment, startPos, startOut, endDir, endPos)) {
        out.emplace_back(startPos, startOut, kUp, segment, nullptr, nullptr);
        out.emplace_back(endPos, endDir, kUp, segment, nullptr, nullptr);
    }
}

TElement* NewCon(const std::string& connectorName) {
    TElement* con = CreateElement("Con");
    con->SetAttribute("name", connectorName);
    con->EndUpdate();
    return con;
}

// Gives the point a "Con" when its piece has none for it yet.
bool EnsureCon(TPosDir& p) {
    // Points from reference points and segment ends have no catalogue connector and get no "Con".
    // A new "Con" is stored in p.con, so a later join in the same pass sees it as used.
    if (p.con == nullptr) {
        if (p.refcon == nullptr) {
            return false;
        }
        p.con = NewCon(p.refcon->name);
        p.element->AddSubElement(p.con);
    }
    return true;
}

}  // namespace

std::vector<TPosDir> TModelEditor::GetConnectorPoints(bool all, const TElement* exception,
                                                      const TElement* thisElement, bool includeUsed,
                                                      bool includeRefPos, bool includeCLSegs) const {
    std::vector<TElement*> examined;
    // thisElement takes precedence and all its sub-elements are examined; with all, every plan
    // element but exception is examined; otherwise the selection.
    if (thisElement != nullptr || all) {
        const TElement* owner = thisElement != nullptr ? thisElement : base;
        for (int i = 0; i < owner->GetNofSubElements(); ++i) {
            TElement* e = owner->GetSubElement(i);
            if (thisElement != nullptr || e != exception) {
                examined.push_back(e);
            }
        }
    } else {
        examined = selection;
    }
    std::vector<TPosDir> points;
    for (TElement* e : examined) {
        if (auto* ref = dynamic_cast<TRefExt*>(e)) {
            AddReferenceConnectors(ref, exception, includeUsed, points);
        } else if (auto* point = dynamic_cast<TReferencePoint*>(e); point != nullptr && includeRefPos) {
            AddReferencePoint(point, points);
        } else if ((dynamic_cast<TLSeg*>(e) != nullptr || dynamic_cast<TCSeg*>(e) != nullptr) &&
                   includeCLSegs) {
            AddSegmentEnds(e, points);
        }
    }
    return points;
}

void TModelEditor::SortConnectorPoints(std::vector<TPosDir>& l) {
    if (l.empty()) {
        return;
    }
    TVector3d centroid{0, 0, 0};
    for (const TPosDir& p : l) {
        centroid = Vec3Add(centroid, p.pos);
    }
    centroid = Vec3Scale(centroid, 1.0 / static_cast<double>(l.size()));
    // The angle is taken in the x-z plane. For points at x=0 and x=2, the centroid lies at x=1 and
    // the angles are π and 0, so the second point sorts first; equal angles keep their input
    // order.
    auto angle = [&centroid](const TPosDir& p) {
        return std::atan2(p.pos.z - centroid.z, p.pos.x - centroid.x);
    };
    std::stable_sort(l.begin(), l.end(),
                     [&angle](const TPosDir& a, const TPosDir& b) { return angle(a) < angle(b); });
}

// Two connectors meet when they lie closer than distTol and face each other
// within angTol; both limits are strict.
bool TModelEditor::ConnectorsMeet(const TPosDir& n, const TPosDir& p) const {
    // Directions point out of their pieces, so facing connectors have opposite dirs. For example,
    // (1,0,0) against (-1,0,0) gives cosine 1 and angle 0. The clamp keeps acos in its domain
    // despite rounding.
    const double cosine = Clamp(Vec3Dot(Vec3Normalize(Vec3Neg(n.dir)), Vec3Normalize(p.dir)), -1.0, 1.0);
    return std::acos(cosine) < angTol && Vec3Dist(n.pos, p.pos) < distTol;
}

void TModelEditor::JoinNewPieces(std::vector<TPosDir>& planPoints, std::vector<TPosDir>& newPoints) {
    // Each new point joins at most one plan point. A joined plan point then has a "to" set and is
    // no longer free.
    for (TPosDir& n : newPoints) {
        for (TPosDir& p : planPoints) {
            // A piece never joins itself, not even through another element
            // that carries its name (a log that no longer matches the plan).
            if (p.element == n.element || p.element->name == n.element->name) {
                continue;
            }
            if (IsFree(p) && ConnectorsMeet(n, p)) {
                Join(p, n);
                break;
            }
        }
    }
}

void TModelEditor::Join(TPosDir& p, TPosDir& n) {
    // Noted first: EnsureCon may add a connector to one side even when the
    // other cannot be joined.
    NoteChanged(p.element);
    NoteChanged(n.element);
    if (!EnsureCon(p) || !EnsureCon(n)) {
        return;
    }
    // Replays set links silently, without blinking markers.
    if (!playbackMode && addLinkEvent) {
        addLinkEvent(p.pos, kLinkMarkerKind, kLinkMarkerTicks);
    }
    // Links hold element names, so both elements need their final names before joining.
    p.con->SetAttribute("to", n.element->name);
    n.con->SetAttribute("to", p.element->name);
}
