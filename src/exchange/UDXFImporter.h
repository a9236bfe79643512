#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "UImporter.h"

class TElement;

// Takes the outlines of a DXF drawing (and of ".MIB" files, which are DXF
// text): "LINE", "POLYLINE" and light-weight polylines of constant width
// become straight segments ("LSeg"), each "3DFACE" two triangles ("Tri").
// Every other entity is passed over and named in one log line.
class TDXFImporter : public TImporter {
  public:
    // Always 0: a drawing without known entities adds nothing.
    int Import(const std::string& fileName, TElement* e) override;
    int ImportText(std::string_view text, const std::string& fileName, TElement* e);

    // What the last import added and passed over.
    int segments = 0;
    int triangles = 0;
    std::map<std::string, int> skipped;

    // The file as trimmed lines, the read position and the current line.
    std::vector<std::string_view> Lines;
    std::size_t Pos = 0;
    std::string_view Line;

  private:
    // Reads the next line into Line; false (and an empty Line) past the end.
    bool NextLine();
    // Reads a group code and its value; false past the end.
    bool NextPair(std::string_view& code, std::string_view& value);
    // Steps back over the pair just read, so that the walk sees it again.
    void BackPair();

    // Reads the group codes of one entity up to the next entity ("0") into
    // up to four points.
    void ReadPoints(TVector3d (&points)[4]);
    void ReadLine(TElement* e);
    void ReadFace(TElement* e);
    void ReadPolyline(TElement* e);
    void ReadLightWeightPolyline(TElement* e);
    void AddSegments(const std::vector<TVector3d>& vertices, TElement* e);
    void AddSegment(const TVector3d& p, const TVector3d& q, TElement* e);
    void AddTriangle(const TVector3d& a, const TVector3d& b, const TVector3d& c, TElement* e);
    void ReportSkipped(const std::string& fileName) const;

    TCoordinateGuard guard;
};
