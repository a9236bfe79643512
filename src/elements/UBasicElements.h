#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "UElements.h"

class TImage;
class TPoint;
class TVertex;

// Base of every element that has a place in space and produces geometry: it
// turns "pos", "dir", "up", "layer" and "color" into fields and a placement
// matrix. dir and up are used exactly as stored (not normalised), so a file
// always shows what the element does.
class TBasicElement : public TElement {
public:
    TBasicElement();

    void EndUpdate() override;
    void SetAttribute(const std::string& aName, std::string value) override;
    void ApplyTransform(const TMatrix4x4& aTrans) override;
    virtual bool CanScale() const;
    virtual void Scale(const TVector3d& origin, double factor);

    // The colour the element draws in: its own "color" or its nearest
    // ancestor's, 0 when none or invalid.
    std::uint32_t DrawColor() const;

    TVector3d pos{0, 0, 0};
    TVector3d dir{1, 0, 0};
    TVector3d up{0, 1, 0};
    TMatrix4x4 trans;
    std::uint32_t color = 0;
    int layer = 0;
};

inline constexpr int kMaxLayer = 1023;

// A straight piece of centre line from the origin to (len, 0, 0).
class TLSeg : public TBasicElement {
public:
    void SetAttribute(const std::string& aName, std::string value) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
    void AddPathFrom(const TMatrix4x4& mat, const TVector3d& p, bool complete, TNewPath* path) override;
    int GetNofEditPoints() const override;
    TVector3d GetEditPointPos(int index) const override;
    void SetEditPointPos(int index, const TVector3d& newpos) override;
    bool CanScale() const override;
    void Scale(const TVector3d& origin, double factor) override;

    double len = 0;
};

// A circular arc of radius rad about (0, 0, rad), starting at the origin along
// +x and turning towards +z through arc degrees (a negative radius mirrors it).
class TCSeg : public TBasicElement {
public:
    void SetAttribute(const std::string& aName, std::string value) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
    void AddPathFrom(const TMatrix4x4& mat, const TVector3d& p, bool complete, TNewPath* path) override;

    // The end point and the direction of travel there, in local coordinates.
    TVector3d LocalEndPoint() const;
    TVector3d LocalEndDirection() const;

    double rad = 0;
    double arc = 0;  // degrees
};

// A Bézier curve through the positions of its point sub-elements.
class TBezSeg : public TBasicElement {
public:
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
    void AddPathFrom(const TMatrix4x4& mat, const TVector3d& p, bool complete, TNewPath* path) override;
    int GetNofEditPoints() const override;
    TVector3d GetEditPointPos(int index) const override;
    void SetEditPointPos(int index, const TVector3d& newpos) override;

    // The control points in order (the point sub-elements).
    std::vector<TPoint*> ControlPoints() const;
};

// de Casteljau's construction over all points; t in 0..1. Fewer than two
// points have no curve: the single point (or the origin) is returned.
TVector3d BezierPoint(const std::vector<TVector3d>& points, double t);

// The ends of a straight, arc or Bézier segment in its parent's coordinates:
// start point, direction pointing out of the segment at its start, direction
// of travel at its end and end point. False for any other element.
bool GetSegmentEnds(const TElement* segment, TVector3d& startPos, TVector3d& startOut, TVector3d& endDir,
                    TVector3d& endPos);

// Registers "LSeg", "CSeg" and "BezSeg" with the element factory.
void RegisterSegmentElements();

// ------------------------------------------------------------------ track pieces

// A group of elements placed together; also the class of a piece's "Path".
class TGroup : public TBasicElement {
public:
    bool CanScale() const override;
    void Scale(const TVector3d& origin, double factor) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
};

// A track piece of a catalogue: connectors, paths between them, switch
// settings and scenery drawn with the piece.
class TRail : public TGroup {
public:
    bool CanScale() const override;
};

// The join of one connector of a placed piece: "name" is the catalogue
// connector, "to" the name of the plan element joined there (empty: free).
class TCon : public TElement {
public:
    void RenameNotification(const std::string& oldName, const std::string& newName) override;
};

// A catalogue piece placed in a plan: names the catalogue ("mod") and the
// piece ("refname") and places it with its own pos, dir and up.
class TRefExt : public TBasicElement {
public:
    TRefExt();

    void SetAttribute(const std::string& aName, std::string value) override;
    void EndUpdate() override;
    // Draws the piece from its routes (centre line, rails, bedding, sleepers,
    // connector marks, as vm chooses) and the scenery that comes with it.
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;

    TElement* ref = nullptr;  // the resolved catalogue piece; not owned
    int vm = 100;             // view mode bits
    std::uint32_t bc = 0xAACCDD;  // bedding colour
    std::uint32_t sc = 0xAA1111;  // sleeper colour

private:
    void DrawPiece(const TMatrix4x4& mat, TIntermediate* tl, const TElement* piece);
    void DrawConnectors(const TMatrix4x4& m, TIntermediate* tl, const TElement* piece, double h, double g);
};

// Catalogue look-up for references. The element classes sit below the
// catalogue library, which installs these when it starts; without them every
// reference stays unresolved and pieces have no remark.
using TModuleElementFinder = std::function<TElement*(const std::string& moduleName, const std::string& pieceName)>;
using TRemarkFinder = std::function<std::string(const std::string& language, const TElement* piece)>;
void SetModuleElementFinder(TModuleElementFinder finder);
void SetRemarkFinder(TRemarkFinder finder);
TElement* FindModuleElementForReference(const std::string& moduleName, const std::string& pieceName);

// The piece a reference stands for: its own edited copy when "modified" is
// "true", else the catalogue piece; nullptr when unresolved.
TElement* GetRailDefinition(const TElement* reference);

// The route through a placed piece from connector fromCon to toCon, in the
// coordinates mat maps the reference's parent to; nullptr when no path joins
// the two. The caller owns the result.
TNewPath* BuildConnectorPath(const TMatrix4x4& mat, const TRefExt* reference, const std::string& fromCon,
                             bool complete, const std::string& toCon);

// The point of any route through the piece nearest to p (in the reference's
// parent coordinates) and the connectors of that route.
bool FindNearestPathPoint(const TRefExt* reference, const TVector3d& p, TVector3d& pos, TVector3d& dir,
                          TVector3d& up, std::string& aName, std::string& bName);

// Sum of the lengths of all routes through a catalogue piece.
double GetTotalPathLength(const TElement* element);

// "L:188 R:360 W:30 " and the remark, for status lines and lists.
std::string PieceInfoShort(const std::string& language, const TElement* piece);
std::string PieceInfoLong(const std::string& language, const TElement* piece, bool withRemark);

// ------------------------------------------------------------------ routes and settings

// Turns a piece made of loose connectors and centre-line segments ("track"
// = "true") into connectors, one "Path" per route between two connectors
// and the rest, when every segment lies on some route; a gap in line with a
// connector is bridged by a straight marked "autofixed".
void BuildRoutes(TElement* piece);
// Adds the "Setting" elements the piece's kind calls for; a piece whose
// connectors and paths do not fit its kind gets none.
void BuildSettings(TElement* piece);
// Returns condition; when it is false, appends message as a line to
// "conversion.log" in the user's data folder.
bool LogConversion(bool condition, const std::string& message);

// Registers the classes of groups, pieces, joins and references.
void RegisterTrackElements();

// ------------------------------------------------------------------ mesh builders

// Two triangles per quad between two rows of equal length; a first or last
// vertex shared by both rows (a pointed end) gets one triangle.
void FillBetweenRows(TIntermediate* tl, const std::vector<TVertex*>& L, const std::vector<TVertex*>& R, bool culled,
                     int colour);

void AddBoxMesh(const TMatrix4x4& M, TIntermediate* tl, int colour, double a, double b, double c);
// Turns a profile polyline (the points of a path built with AddPoint) about
// an axis through the local origin into a closed surface of segments strips.
void RevolveProfile(const TMatrix4x4& M, const TNewPath& profile, const TVector3d& axis, int colour, bool shareEnds,
                    TIntermediate* tl, int segments);
void AddSphereMesh(const TMatrix4x4& M, int segments, TIntermediate* tl, int colour, double r);
void AddArrowMesh(const TMatrix4x4& M, int segments, TIntermediate* tl, int colour, double tip, double headBase,
                  double headRadius, double shaftRadius);
void AddTreeMesh(const TMatrix4x4& M, int segments, TIntermediate* tl, int colour, double r, double h);

// ------------------------------------------------------------------ scenery

// A single triangle of scenery, possibly textured.
class TTriangle : public TBasicElement {
public:
    void SetAttribute(const std::string& aName, std::string value) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
    bool CanScale() const override;
    void Scale(const TVector3d& origin, double factor) override;

    TVector3d a, b, c;        // local corners
    TVector2d auv, buv, cuv;  // texture coordinates
    bool transparent = false;  // texels of colour 0 are see-through
    TImage* texture = nullptr;  // from the process-wide texture cache
};

// A box of a x b x c centred at its position.
class TBox : public TBasicElement {
public:
    void SetAttribute(const std::string& aName, std::string value) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
    bool CanScale() const override;
    void Scale(const TVector3d& origin, double factor) override;

    double a = 0;
    double b = 0;
    double c = 0;
};

// A grid surface whose nodes are the point sub-elements, x index fastest.
class TPatch : public TBasicElement {
public:
    void SetAttribute(const std::string& aName, std::string value) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
    int GetNofEditPoints() const override;
    TVector3d GetEditPointPos(int index) const override;
    void SetEditPointPos(int index, const TVector3d& newpos) override;

    // Node (i, j) in local coordinates, as drawn.
    TVector3d Node(int i, int j) const;

    int xres = 0;
    int zres = 0;
    double xdim = 0;
    double zdim = 0;
    bool regular = false;

private:
    std::vector<TPoint*> Points() const;
    TVector3d Placed(const TVector3d& p, int k) const;
};

// A tree: crossed textured billboards, or a fir mesh without a texture.
class TBillboardTree : public TBasicElement {
public:
    void SetAttribute(const std::string& aName, std::string value) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
    bool CanScale() const override;
    void Scale(const TVector3d& origin, double factor) override;

    TImage* texture = nullptr;  // from the process-wide texture cache
    int seg = 0;
    double r = 0;
    double h = 0;
};

// A marker for aligning and joining: arrows along its axes and a sphere.
class TReferencePoint : public TBasicElement {
public:
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;
};

// A text label; the plan views and exporters draw the glyphs themselves.
class TText : public TBasicElement {
public:
    void SetAttribute(const std::string& aName, std::string value) override;
    void ToIntermediate(const TMatrix4x4& mat, TIntermediate* tl) override;

    double size = kDefaultTextSize;
    static constexpr double kDefaultTextSize = 30;
};

// A building made by the building editor: a group of triangles and polygons.
class TBuilding : public TGroup {};

// Registers the scenery classes.
void RegisterSceneryElements();

// ------------------------------------------------------------------ track drawing

// View-mode bits of a placed piece.
enum : int {
    vmCentreLine = 1,
    vmRails = 2,
    vmBeddingOutline = 4,
    vmBeddingFill = 8,
    vmSleepers = 16,
    vmConnectorCross = 32,
    vmJoinTick = 64
};

inline constexpr int kSignalColour = 0xFF0000;

// Radius of the circle through three points in the ground plane; 1e31 for a
// straight run.
double CurveRadius(const TVector3d& a, const TVector3d& b, const TVector3d& c);
// Offsets a path sideways by width/2 on both sides: a filled band, its two
// edge lines, or (width 0) the centre line. Stretches tighter than minRadius
// are drawn in the signal colour.
void DrawPathBand(const TNewPath* path, TIntermediate* tl, bool lines, double minRadius, int colour, bool fill,
                  double width, double angleStep);
void DrawSleepers(const TNewPath* path, TIntermediate* tl, int colour, double spacing, double width, double length);
