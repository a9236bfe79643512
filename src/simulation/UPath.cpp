#include "UPath.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

using Entry = TNewPath::Entry;

constexpr std::size_t kInitialCapacity = 16;
constexpr double kDegree = std::numbers::pi / 180;
constexpr int kDegreesPerTurn = 360;
constexpr double kFullTurn = 2 * std::numbers::pi;
// The nearest-point search starts with a candidate 1e16 away; compared squared.
constexpr double kNoCandidateDistSq = 1e32;
// An arc's end is sampled only when it lies farther than this along the arc
// from the last sample, so rail geometry gets no near-duplicate points.
constexpr double kMinEndGap = 0.1;
// Finer steps are raised to this (about 0.006°, 62832 points per turn): finer
// sampling cannot be seen, and the caller allocates what the count says.
constexpr double kMinQualityStep = 1e-4;

double Sign(double v) {
    return v < 0 ? -1.0 : 1.0;
}

bool IsFinite(const TVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool HasFiniteValues(const Entry& e) {
    return IsFinite(e.pos) && IsFinite(e.dir) && IsFinite(e.up) && std::isfinite(e.len) &&
           (e.typ == Entry::kStraight || std::isfinite(e.rad));
}

bool IsArc(const Entry& e) {
    return e.typ == Entry::kArc;
}

double SegmentLength(const Entry& e) {
    return IsArc(e) ? std::fabs(e.len * e.rad) : std::fabs(e.len);
}

// ------------------------------------------------------------ arc geometry

// 1 - cos a, written so that it keeps its precision for small angles.
double Versine(double a) {
    const double h = std::sin(a / 2);
    return 2 * h * h;
}

TMatrix4x4 ArcFrame(const Entry& e) {
    return PlacementMatrix(e.pos, e.dir, e.up);
}

TVector3d ArcPoint(const Entry& e, const TMatrix4x4& frame, double angle) {
    return TransformPoint(frame, {e.rad * std::sin(angle), 0, e.rad * Versine(angle)});
}

// The signed local angle reached after turning through `turned` (>= 0 within
// the arc) from the end where travel starts.
double LocalAngleAfterTurning(const Entry& e, double turned) {
    const double fromPos = e.sp0 ? turned : std::fabs(e.len) - turned;
    return Sign(e.len) * fromPos;
}

// The unit direction of travel at a local angle. The curve's derivative is
// rad * arc-sign * (cos a, 0, sin a), so a mirrored arc (one negative sign) is
// travelled the other way round.
TVector3d ArcTravelDirection(const Entry& e, const TMatrix4x4& frame, double angle) {
    const double sense = Sign(e.rad) * Sign(e.len) * (e.sp0 ? 1 : -1);
    return TransformDirection(frame, {sense * std::cos(angle), 0, sense * std::sin(angle)});
}

// Sine and versine of every whole degree of one turn, for the nearest-point
// scan, which samples each arc at whole degrees.
struct TDegreeSample {
    double sine;
    double versine;
};

const std::array<TDegreeSample, kDegreesPerTurn>& DegreeSamples() {
    static const std::array<TDegreeSample, kDegreesPerTurn> table = [] {
        std::array<TDegreeSample, kDegreesPerTurn> t{};
        for (int k = 0; k < kDegreesPerTurn; ++k) {
            t[k] = {std::sin(k * kDegree), Versine(k * kDegree)};
        }
        return t;
    }();
    return table;
}

// ------------------------------------------------------------ segment ends and states

TVector3d OwnEnd(const Entry& e) {
    if (IsArc(e)) {
        return ArcPoint(e, ArcFrame(e), e.len);
    }
    return Vec3Add(e.pos, Vec3Scale(e.dir, e.len));
}

TVector3d TravelStart(const Entry& e) {
    return e.sp0 ? e.pos : OwnEnd(e);
}

TVector3d TravelEnd(const Entry& e) {
    return e.sp0 ? OwnEnd(e) : e.pos;
}

void StraightStateAt(const Entry& e, double s, TVector3d& pos, TVector3d& dir, TVector3d& up) {
    const double along = e.sp0 ? s : std::fabs(e.len) - s;
    const double sense = Sign(e.len) * (e.sp0 ? 1 : -1);
    pos = Vec3Add(e.pos, Vec3Scale(e.dir, Sign(e.len) * along));
    dir = Vec3Scale(e.dir, sense);
    up = e.up;
}

// Only called for arcs of non-zero length, so the radius is not zero.
void ArcStateAt(const Entry& e, double s, TVector3d& pos, TVector3d& dir, TVector3d& up) {
    const TMatrix4x4 frame = ArcFrame(e);
    const double angle = LocalAngleAfterTurning(e, s / std::fabs(e.rad));
    pos = ArcPoint(e, frame, angle);
    dir = ArcTravelDirection(e, frame, angle);
    up = TransformDirection(frame, {0, 1, 0});
}

// s is the distance travelled from the segment's travel start; negative values
// continue the segment backwards.
void StateAt(const Entry& e, double s, TVector3d& pos, TVector3d& dir, TVector3d& up) {
    if (IsArc(e)) {
        ArcStateAt(e, s, pos, dir, up);
    } else {
        StraightStateAt(e, s, pos, dir, up);
    }
}

// ------------------------------------------------------------ nearest point

// Keeps the first candidate that is strictly nearer than all before it.
class TNearestSearch {
  public:
    explicit TNearestSearch(const TVector3d& point) : target(point) {}

    void Offer(const TVector3d& candidate, double parameter) {
        const double distSq = Vec3DistSq(target, candidate);
        if (distSq < bestDistSq) {
            bestDistSq = distSq;
            result = parameter;
        }
    }

    double Result() const { return result; }

  private:
    TVector3d target;
    double bestDistSq = kNoCandidateDistSq;
    double result = 0;
};

void OfferStraight(const Entry& e, double before, const TVector3d& target, TNearestSearch& search) {
    // A segment without length has no line to extend, only its point (its dir
    // is often an arbitrary fallback and would capture points far away).
    if (e.len == 0) {
        search.Offer(e.pos, before);
        return;
    }
    const double d = Vec3Dot(Vec3Sub(target, e.pos), e.dir);
    const double travelled = e.sp0 ? Sign(e.len) * d : std::fabs(e.len) - Sign(e.len) * d;
    search.Offer(Vec3Add(e.pos, Vec3Scale(e.dir, d)), before + travelled);
}

void OfferArc(const Entry& e, double before, const TVector3d& target, TNearestSearch& search) {
    const TMatrix4x4 frame = ArcFrame(e);
    const double angle = std::fabs(e.len);
    const double radius = std::fabs(e.rad);
    const double side = Sign(e.len);
    const auto& samples = DegreeSamples();
    // Beyond one turn the circle repeats points already offered, which could
    // never be strictly nearer; stopping there bounds absurd angles.
    for (int k = 0; k < kDegreesPerTurn && k * kDegree < angle; ++k) {
        const TVector3d local{e.rad * side * samples[k].sine, 0, e.rad * samples[k].versine};
        const double turnedLength = k * kDegree * radius;
        search.Offer(TransformPoint(frame, local),
                     before + (e.sp0 ? turnedLength : SegmentLength(e) - turnedLength));
    }
}

// ------------------------------------------------------------ quality points

double QualityStep(double delta) {
    return delta >= kMinQualityStep ? delta : kMinQualityStep;  // also catches NaN
}

// Calls sink(point) for each sample point of an arc after its travel start;
// stops early and returns false as soon as sink does.
template <class Sink>
bool VisitArcQualityPoints(const Entry& e, double step, Sink& sink) {
    const TMatrix4x4 frame = ArcFrame(e);
    const double angle = std::fabs(e.len);
    // One turn at most: further turns retrace the same circle.
    const double sampledAngle = std::min(angle, kFullTurn);
    double lastTurned = 0;
    for (std::int64_t k = 1; static_cast<double>(k) * step < sampledAngle; ++k) {
        lastTurned = static_cast<double>(k) * step;
        if (!sink(ArcPoint(e, frame, LocalAngleAfterTurning(e, lastTurned)))) {
            return false;
        }
    }
    if ((angle - lastTurned) * std::fabs(e.rad) > kMinEndGap) {
        return sink(TravelEnd(e));
    }
    return true;
}

template <class Sink>
void VisitQualityPoints(std::span<const Entry> segs, double delta, Sink& sink) {
    if (segs.empty() || !sink(TravelStart(segs.front()))) {
        return;
    }
    const double step = QualityStep(delta);
    for (const Entry& e : segs) {
        const bool goOn = IsArc(e) ? VisitArcQualityPoints(e, step, sink) : sink(TravelEnd(e));
        if (!goOn) {
            return;
        }
    }
}

}  // namespace

// ------------------------------------------------------------ TNewPath

TNewPath::TNewPath() {
    wayLengthSum.reserve(kInitialCapacity);
    segs.reserve(kInitialCapacity);
}

TNewPath::~TNewPath() = default;

void TNewPath::Append(const Entry& e) {
    const double total = GetLength() + SegmentLength(e);
    if (!HasFiniteValues(e) || !std::isfinite(total) || count == INT_MAX) {
        return;
    }
    if (segs.size() == segs.capacity()) {
        const std::size_t doubled = 2 * segs.capacity();
        segs.reserve(doubled);
        wayLengthSum.reserve(doubled);
    }
    segs.push_back(e);
    wayLengthSum.push_back(total);
    ++count;
}

void TNewPath::AddLSeg(const TVector3d& pos, const TVector3d& dir, const TVector3d& up, double len,
                       bool sp0) {
    Append(Entry{Entry::kStraight, pos, dir, up, len, 0, sp0});
}

void TNewPath::AddCSeg(const TVector3d& pos, const TVector3d& dir, const TVector3d& up, double rad,
                       double arc, bool sp0) {
    Append(Entry{Entry::kArc, pos, dir, up, arc, rad, sp0});
}

void TNewPath::AddPoint(const TVector3d& pos) {
    if (!IsFinite(pos)) {
        return;
    }
    if (count == 0 && !hasFirstP) {
        firstP = pos;
        hasFirstP = true;
        return;
    }
    const TVector3d start = GetEndPoint();
    const double distance = Vec3Dist(start, pos);
    if (distance > 0) {
        AddLSeg(start, Vec3Normalize(Vec3Sub(pos, start)), {0, 1, 0}, distance, true);
    }
}

double TNewPath::GetLength() const {
    return count == 0 ? 0 : wayLengthSum.back();
}

TVector3d TNewPath::GetEndPoint() const {
    return count == 0 ? firstP : TravelEnd(segs.back());
}

bool TNewPath::GetPosDirUp(double t, TVector3d& pos, TVector3d& dir, TVector3d& up) const {
    if (!std::isfinite(t)) {
        return false;
    }
    // The first segment whose running total exceeds t; a negative t goes to the
    // first segment with a length, since one without has no direction to extend.
    const auto found = std::upper_bound(wayLengthSum.begin(), wayLengthSum.end(), std::max(t, 0.0));
    if (found == wayLengthSum.end()) {
        return false;
    }
    const auto i = static_cast<std::size_t>(found - wayLengthSum.begin());
    const double before = i == 0 ? 0 : wayLengthSum[i - 1];
    StateAt(segs[i], t - before, pos, dir, up);
    return true;
}

double TNewPath::GetNearestDist(const TVector3d& pos) const {
    TNearestSearch search(pos);
    double before = 0;
    for (std::size_t j = 0; j < segs.size(); ++j) {
        if (IsArc(segs[j])) {
            OfferArc(segs[j], before, pos, search);
        } else {
            OfferStraight(segs[j], before, pos, search);
        }
        before = wayLengthSum[j];
    }
    return search.Result();
}

int TNewPath::GetNofLSegPoints() const {
    return 1 + static_cast<int>(
                   std::count_if(segs.begin(), segs.end(), [](const Entry& e) { return !IsArc(e); }));
}

TVector3d TNewPath::GetLSegPoint(int i) const {
    if (count == 0) {
        return firstP;
    }
    if (i < count) {
        return segs[static_cast<std::size_t>(std::max(i, 0))].pos;
    }
    return OwnEnd(segs.back());
}

int TNewPath::GetNofQualityPoints(double delta) const {
    int n = 0;
    auto counter = [&n](const TVector3d&) {
        ++n;
        return n < INT_MAX;
    };
    VisitQualityPoints(segs, delta, counter);
    return n;
}

int TNewPath::GetQualityPoints(std::span<TVector3d> points, double delta) const {
    const std::size_t limit = std::min<std::size_t>(points.size(), INT_MAX);
    std::size_t written = 0;
    auto writer = [&points, &written, limit](const TVector3d& p) {
        if (written == limit) {
            return false;
        }
        points[written++] = p;
        return written < limit;
    };
    VisitQualityPoints(segs, delta, writer);
    return static_cast<int>(written);
}

const TNewPath::Entry* TNewPath::GetSegment(int i) const {
    return i >= 0 && i < count ? &segs[static_cast<std::size_t>(i)] : nullptr;
}
