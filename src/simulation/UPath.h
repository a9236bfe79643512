#pragma once

#include <span>
#include <vector>

#include "UObject.h"
#include "UVectors.h"

// A drivable path: a chain of straight and circular segments with a running
// length. Track elements append the segments of one route through one piece in
// the order of travel (AddPathFrom); the rail tracker and the trains then ask
// for the position at a distance along the path and for the distance at which
// the path passes nearest to a point. Rail drawing takes sample points from it.
//
// Queries never allocate: they run for every vehicle on every animation tick.
//
// Damaged input never breaks a path. A segment with a NaN or infinite value, or
// one whose length would make the total length infinite, is not appended. A
// negative length, radius or angle describes the mirrored segment that the
// same formulas draw; it counts with its absolute length, so the running total
// never decreases.
class TNewPath : public TObject {
  public:
    // One segment. An arc lies in the frame PlacementMatrix(pos, dir, up): the
    // point at angle a is (rad * sin a, 0, rad * (1 - cos a)), so it starts at
    // pos heading along dir and turns towards dir x up.
    struct Entry {
        static constexpr int kArc = 0;
        static constexpr int kStraight = 1;

        int typ = kStraight;
        TVector3d pos;    // the segment's own start, whatever the direction of travel
        TVector3d dir;    // unit direction at pos
        TVector3d up;     // unit up vector at pos
        double len = 0;   // straight: length in millimetres; arc: angle in radians
        double rad = 0;   // arc radius in millimetres (unused for straight segments)
        bool sp0 = true;  // travelled from pos forwards; false: backwards, ending at pos
    };

    TNewPath();
    ~TNewPath() override;

    void AddLSeg(const TVector3d& pos, const TVector3d& dir, const TVector3d& up, double len, bool sp0);
    // arc in radians; the segment is arc * rad long.
    void AddCSeg(const TVector3d& pos, const TVector3d& dir, const TVector3d& up, double rad, double arc,
                 bool sp0);
    // Builds a polyline: the first point on an empty path is only remembered,
    // each later one adds a straight segment from the current end to it. A point
    // at distance 0 from the end, or one that is not finite, adds nothing.
    void AddPoint(const TVector3d& pos);

    double GetLength() const;
    // Where the path ends in its direction of travel; on an empty path the point
    // AddPoint remembered, else the origin.
    TVector3d GetEndPoint() const;
    // The state at distance t along the path. False, leaving the outputs alone,
    // when t is at or beyond the total length or not finite. A negative t lies
    // on the first segment with a length, continued backwards, so that every
    // parameter GetNearestDist returns maps back to a point.
    bool GetPosDirUp(double t, TVector3d& pos, TVector3d& dir, TVector3d& up) const;
    // The distance along the path (a path parameter, not a distance in space) of
    // the path point nearest to pos. A straight segment offers the nearest point
    // of its whole line, so points beside its extension give parameters beyond
    // its range; an arc offers its points at whole degrees. 0 for an empty path,
    // a point that is not finite, or one farther than 1e16 from every candidate.
    double GetNearestDist(const TVector3d& pos) const;

    // Corner points of a path made of straight segments only (as AddPoint
    // builds it): the start of every segment, then the end of the last one.
    int GetNofLSegPoints() const;
    TVector3d GetLSegPoint(int i) const;

    // Sample points for rail geometry, in the order of travel: the start, the end
    // of every straight segment, and for every arc its points every delta
    // radians followed by its end unless that is within 0.1 mm of the last one.
    // The count is exactly what GetQualityPoints writes into an array that large;
    // a smaller array receives the first points only. Returns the number written.
    int GetNofQualityPoints(double delta) const;
    int GetQualityPoints(std::span<TVector3d> points, double delta) const;

    // Read access for callers that inspect what was appended.
    int GetCount() const { return count; }
    const Entry* GetSegment(int i) const;

  private:
    void Append(const Entry& e);

    std::vector<double> wayLengthSum;  // total length after each segment
    std::vector<Entry> segs;
    int count = 0;
    TVector3d firstP;
    bool hasFirstP = false;
};
