#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UElements.h"
#include "UVectors.h"

// Special objects: solids built from stacked horizontal outlines ("height
// lines"). Each part of an object is a column of closed outlines at different
// heights, joined by side walls and optionally closed at the bottom and the
// top, with pictures on its four sides or projected from above. The result
// enters the plan as a group of triangles ("Tri"); the outlines themselves
// are kept in files of their own:
//
//   <CreatorInfo>
//     <HLObject filltop="true" sidetextures="true" u="0" r="1" o="2" l="3" color="65280" frontBitmap="x.r16">
//       <HL> <P pos="x,y,z"/> ... </HL>      one per outline, lowest first
//     </HLObject>                            one per part
//   </CreatorInfo>
//
// Coordinates: x and z span the ground, y is the height.

struct TPointInfo {
    TVector3d pos;
};

// One closed outline; the last point joins the first.
struct THL {
    std::vector<TPointInfo> points;
};

struct TtAABB {
    bool empty = true;
    TVector3d a;  // minimum corner
    TVector3d b;  // maximum corner
};

inline constexpr int kNewPartColor = 65280;  // green, as red * 65536 + green * 256 + blue

// One part of the object. Kept by the editor: at least two outlines, each of
// at least three points and all of the same count; 0 <= r <= o <= l; u = 0.
struct THLObject {
    std::vector<THL> hls;  // index 0 lowest
    bool fillTop = true;
    bool fillBottom = false;
    bool transTex = false;
    bool sideTextures = true;        // one picture per side; else one from above
    int u = 0, r = 0, o = 0, l = 0;  // first point of the front, right, back and left side
    int color = kNewPartColor;
    TtAABB aabb;  // the box picture coordinates refer to
    std::string frontBitmap, rightBitmap, backBitmap, leftBitmap, topBitmap;
};

// Which side the wall quad from point i to point i + 1 belongs to.
enum class THLSide { Front, Right, Back, Left };
THLSide SideOfQuad(const THLObject& part, int i);

// A new part: two square outlines of four points at heights 0 and 100.
THLObject NewHLObject();

// The box of points j < (point count of outline 0) of every outline.
void GetPartBox(const THLObject& part, TVector3d& a, TVector3d& b);
// The box of every point of every part; a zero box (empty stays true) when
// there are none.
TtAABB GetTotalBox(const std::vector<THLObject>& objects);

// The object as a settled "Group" of "Tri" triangles.
std::unique_ptr<TElement> BuildHLObject(const std::vector<THLObject>& objects);
// The object as the plan receives it: a "Wrapper" around the group.
std::unique_ptr<TElement> WrappedHLObject(const std::vector<THLObject>& objects);

// The file's root "CreatorInfo" with one "HLObject" per part.
std::unique_ptr<TElement> WriteHLObjects(const std::vector<THLObject>& objects);
// The parts of a file's root. False, with the reason in problem and objects
// untouched, when a part breaks the rules above (so that no editor command
// can run over the end of an outline) or the file holds no part.
bool ReadHLObjects(const TElement& root, std::vector<THLObject>& objects, std::string& problem);

// Writes the file (without the UTF-8 header; the previous file kept as
// ".bak"). False with the reason on failure.
bool SaveHLObjectFile(const std::string& fileName, const std::vector<THLObject>& objects,
                      std::string& reason);
// Reads the file. False with the reason, objects untouched, when it cannot be
// read or is damaged.
bool LoadHLObjectFile(const std::string& fileName, std::vector<THLObject>& objects, std::string& reason);
// The same for bytes in memory (the file reader and the fuzz target).
bool LoadHLObjectBytes(std::string_view bytes, std::vector<THLObject>& objects, std::string& reason);

// Limits of what a file may hold: far beyond any real object, low enough that
// building the object stays quick.
inline constexpr int kMaxHLParts = 1000;
inline constexpr int kMaxHLOutlines = 1000;
inline constexpr int kMaxHLPoints = 1000;
inline constexpr int kMaxHLTotalPoints = 200000;

// The developer export: the wall outlines of every part but the first as a
// table of 16.16 fixed-point coordinates (x and -z, divided by 5).
std::string ExportWallCoordinates(const std::vector<THLObject>& objects);
