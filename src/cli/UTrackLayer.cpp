/*
 * Lays catalogue pieces through a TTrackInsertion bound to the editor. Hang looks the piece up in
 * the module and cycles its connectors until the wanted one is the hanging one. Start then places
 * the piece freely at a position, and Attach places it at a selected neighbour's named free
 * connector. Both finish with Accept, which reads the new piece back from the editor's selection.
 * AttachPitched and PositionOf read free connector positions through FreeConnector, which
 * refreshes the cached list on every call.
 */
#include "UTrackLayer.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "UModules.h"

namespace {

const std::string& ConnectorName(const TPosDir& p) {
    // A static empty string keeps the returned reference valid after the call.
    static const std::string kNone;
    return p.refcon != nullptr ? p.refcon->name : kNone;
}

}  // namespace

TTrackLayer::TTrackLayer(TModelEditor& anEditor, std::string aModuleName)
    : editor(anEditor), insertion(anEditor), moduleName(std::move(aModuleName)) {
    // Laying never snaps to a nearby connector: each piece goes exactly
    // where it was asked for.
    insertion.disableGravity = true;
}

// Hangs a new reference to piece by its connector inConnector. The insertion
// sorts connectors by angle, so the wanted one is found by name, not index.
void TTrackLayer::Hang(const std::string& piece, const std::string& inConnector) {
    TElement* definition = nullptr;
    if (!FindModuleElement(moduleName, piece, definition)) {
        throw std::runtime_error("no piece " + piece + " in catalogue " + moduleName);
    }
    insertion.SetInsertRef(definition);
    insertion.FollowingElement();
    const auto& hanging = insertion.NewPositions();
    // Tries each hanging connector at most once: CurrentNew indexes the one now hanging, and
    // NextNewConnector moves on. If none matches after size() steps, the piece has no such
    // connector.
    for (std::size_t i = 0; i < hanging.size(); ++i) {
        if (ConnectorName(hanging[static_cast<std::size_t>(insertion.CurrentNew())]) == inConnector) {
            return;
        }
        insertion.NextNewConnector();
    }
    throw std::runtime_error("piece " + piece + " has no connector " + inConnector);
}

TElement* TTrackLayer::Accept() {
    insertion.AcceptInsertion();
    // The accepted piece must be the sole selection; anything else throws instead of guessing
    // which element was laid.
    if (editor.GetSelection().size() != 1) {
        throw std::runtime_error("the laid piece is not selected");
    }
    return editor.GetSelection()[0];
}

TLaidEnd TTrackLayer::Start(const std::string& piece, const std::string& inConnector,
                            const std::string& outConnector, const TVector3d& pos, const TVector3d& heading,
                            const TVector3d& up) {
    // Without a selection the piece is placed freely at the pointer.
    editor.ClearSelection();
    // Direction, up and height are set before Hang and UpdateInsertion place the piece.
    insertion.insDir = heading;
    insertion.insUp = up;
    insertion.oldHeight = pos.y;
    Hang(piece, inConnector);
    insertion.UpdateInsertion(pos);
    return {Accept(), outConnector};
}

TLaidEnd TTrackLayer::Attach(const TLaidEnd& from, const std::string& piece, const std::string& inConnector,
                             const std::string& outConnector) {
    // With only the neighbour selected the insertion offers just its free
    // connectors; the wanted one is picked by name.
    editor.ClearSelection();
    editor.Select(from.piece);
    Hang(piece, inConnector);
    const auto& targets = insertion.OldPositions();
    bool found = false;
    // Cycles the neighbour's offered connectors once, by name. The loop stops at the first match,
    // so CurrentOld stays on it.
    for (std::size_t i = 0; i < targets.size() && !found; ++i) {
        found = ConnectorName(targets[static_cast<std::size_t>(insertion.CurrentOld())]) == from.connector;
        if (!found) {
            insertion.NextOldConnector();
        }
    }
    // A CurrentOld below 0 means no target connector is active. The hanging piece is cancelled
    // before throwing.
    if (!found || insertion.CurrentOld() < 0) {
        insertion.CancelInsertion();
        throw std::runtime_error("connector " + from.connector + " of " + from.piece->name + " is not free");
    }
    return {Accept(), outConnector};
}

TLaidEnd TTrackLayer::AttachPitched(const TLaidEnd& from, const std::string& piece,
                                    const std::string& inConnector, const std::string& outConnector,
                                    double pitch, std::optional<double> level) {
    const TPosDir& end = FreeConnector(from);
    // Only the horizontal part of the free end's direction is kept, so an end already on a
    // gradient gives the same plan heading. Pitch then tilts it: pitch 0.02 gives dir =
    // heading·cos 0.02 + up·sin 0.02, about a 2 % climb. Up is tilted back by the same angle, so
    // dir and tiltedUp stay perpendicular.
    const TVector3d flat{end.dir.x, 0, end.dir.z};
    if (Vec3Length(flat) < 1e-9) {
        throw std::runtime_error("connector " + from.connector + " of " + from.piece->name +
                                 " points upright");
    }
    const TVector3d heading = Vec3Normalize(flat);
    const TVector3d up{0, 1, 0};
    const TVector3d dir = Vec3Add(Vec3Scale(heading, std::cos(pitch)), Vec3Scale(up, std::sin(pitch)));
    const TVector3d tiltedUp = Vec3Add(Vec3Scale(heading, -std::sin(pitch)), Vec3Scale(up, std::cos(pitch)));
    const TVector3d pos{end.pos.x, level.value_or(end.pos.y), end.pos.z};
    return Start(piece, inConnector, outConnector, pos, dir, tiltedUp);
}

const TPosDir& TTrackLayer::FreeConnector(const TLaidEnd& end) const {
    // Re-reads the editor's free connectors on each call. The returned reference points into
    // freeConnectors and stays valid only until the next lookup.
    freeConnectors = editor.GetConnectorPoints(true, nullptr, nullptr, false, false, false);
    for (const TPosDir& p : freeConnectors) {
        if (p.element == end.piece && ConnectorName(p) == end.connector)
            return p;
    }
    throw std::runtime_error("connector " + end.connector + " of " + end.piece->name + " is not free");
}

TVector3d TTrackLayer::PositionOf(const TLaidEnd& end) const {
    return FreeConnector(end).pos;
}

void TTrackLayer::SetLook(int viewMode, int beddingColour, int sleeperColour) {
    // These are insertion defaults, so they apply to pieces hung afterwards, not to pieces already
    // laid.
    insertion.defaultvm = viewMode;
    insertion.defaultbc = beddingColour;
    insertion.defaultsc = sleeperColour;
}
