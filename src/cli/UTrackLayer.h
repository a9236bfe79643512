#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UModelEditor.h"
#include "UTrackInsertion.h"

// A free connector of a piece in the plan, from which track continues.
struct TLaidEnd {
    TElement* piece = nullptr;
    std::string connector;
};

// Lays catalogue pieces into a plan the way a user does in the plan window:
// every piece hangs at a chosen free connector through the insertion mode and
// is accepted there, so the editor joins it to every connector it meets.
class TTrackLayer {
  public:
    TTrackLayer(TModelEditor& anEditor, std::string aModuleName);

    // Lays piece by its connector inConnector at pos, the piece running
    // along heading (tilted about up for a gradient) on level pos.y; the end
    // at outConnector. Joined to whatever free connector it meets there.
    TLaidEnd Start(const std::string& piece, const std::string& inConnector, const std::string& outConnector,
                   const TVector3d& pos, const TVector3d& heading, const TVector3d& up = {0, 1, 0});
    // Lays piece by inConnector at the free end from; the end at outConnector.
    TLaidEnd Attach(const TLaidEnd& from, const std::string& piece, const std::string& inConnector,
                    const std::string& outConnector);
    // Lays piece by inConnector at the free end from, on from's heading in
    // plan but climbing at pitch (radians; negative descends). Laid freely
    // like Start, so the editor joins it to from only when the change of
    // pitch lies within its angle tolerance. level, when given, replaces
    // the height of from: it puts the top of a gradient exactly on its level.
    TLaidEnd AttachPitched(const TLaidEnd& from, const std::string& piece, const std::string& inConnector,
                           const std::string& outConnector, double pitch,
                           std::optional<double> level = std::nullopt);
    // The same end of an already laid piece under another connector name.
    static TLaidEnd Other(const TLaidEnd& end, const std::string& connector) {
        return {end.piece, connector};
    }
    // Where a free end lies in the plan.
    TVector3d PositionOf(const TLaidEnd& end) const;
    // How the pieces laid from now on are drawn: view-mode bits and the
    // colours of filled bedding and sleepers (0xRRGGBB).
    void SetLook(int viewMode, int beddingColour, int sleeperColour);

  private:
    const TPosDir& FreeConnector(const TLaidEnd& end) const;
    void Hang(const std::string& piece, const std::string& inConnector);
    TElement* Accept();

    TModelEditor& editor;
    TTrackInsertion insertion;
    std::string moduleName;
    // The free connectors of the plan at the last look-up.
    mutable std::vector<TPosDir> freeConnectors;
};
