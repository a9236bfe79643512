#pragma once

#include <memory>
#include <string>

#include "UModelEditor.h"
#include "UTrackInsertion.h"

// A free connector of a piece in the plan, from which track continues.
struct TTrackEnd {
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
    TTrackEnd Start(const std::string& piece, const std::string& inConnector, const std::string& outConnector,
                    const TVector3d& pos, const TVector3d& heading, const TVector3d& up = {0, 1, 0});
    // Lays piece by inConnector at the free end from; the end at outConnector.
    TTrackEnd Attach(const TTrackEnd& from, const std::string& piece, const std::string& inConnector,
                     const std::string& outConnector);
    // The same end of an already laid piece under another connector name.
    static TTrackEnd Other(const TTrackEnd& end, const std::string& connector) {
        return {end.piece, connector};
    }
    // Where a free end lies in the plan.
    TVector3d PositionOf(const TTrackEnd& end) const;

  private:
    void Hang(const std::string& piece, const std::string& inConnector);
    TElement* Accept();

    TModelEditor& editor;
    TTrackInsertion insertion;
    std::string moduleName;
};
