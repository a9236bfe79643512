#include "USamplePlans.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <ostream>

#include "UCliCatalogue.h"
#include "UElements.h"
#include "UModelEditor.h"
#include "UTrackLayer.h"

namespace {

const std::string kModule = "Piko A track";

// Piece numbers of the catalogue.
const std::string kStraight = "55200";      // kStraightLength
const std::string kStraightFit = "55201";   // 230.93 mm: switch plus this is two switch lengths
const std::string kSwitchLeft = "55220";    // diverging 15 degrees to the left at "c"
const std::string kSwitchRight = "55221";   // diverging 15 degrees to the right at "c"
const std::string kCounterCurve = "55219";  // R9 15 degrees, turns right from "a"

// A switch's diverging route followed by the counter-curve ends one track
// spacing beside the straight route, level with a switch plus kStraightFit.
// Curves entered at "a" turn away from the left switch's diverging side, so
// along a loop laid from "a" to "b" that side is always the outside.
struct TLoopDesign {
    std::string curve;     // 30 degree curve of the two half circles
    int stationTracks;     // tracks of the station on the front side, the main line included
    int stationStraights;  // straights of the station's platform length
    int yardTracks;        // tracks of the yard on the back side, the main line included
    int yardStraights;     // straights of each dead-end yard track beyond its ladder
    TVector3d origin;      // where the front side begins
    TVector3d heading;     // along the front side
};

constexpr int kCurvesPerHalfCircle = 6;
constexpr double kStraightLength = 239.07;  // mm

// A pair of straights as long as a switch with its fitting straight.
TTrackEnd LayPairs(TTrackLayer& layer, TTrackEnd end, int pairs) {
    for (int i = 0; i < pairs; ++i) {
        end = layer.Attach(end, kStraight, "a", "b");
        end = layer.Attach(end, kStraightFit, "a", "b");
    }
    return end;
}

TTrackEnd LayStraights(TTrackLayer& layer, TTrackEnd end, int count) {
    for (int i = 0; i < count; ++i) end = layer.Attach(end, kStraight, "a", "b");
    return end;
}

TTrackEnd LayHalfCircle(TTrackLayer& layer, TTrackEnd end, const std::string& curve) {
    for (int i = 0; i < kCurvesPerHalfCircle; ++i) end = layer.Attach(end, curve, "a", "b");
    return end;
}

// The entry switch ladder of track `track` of a fan of `tracks` parallel
// tracks: a left switch whose diverging end starts the next track outwards,
// then straights up to where the outermost track begins. The diverging end
// goes to branch.
TTrackEnd LayEntryLadder(TTrackLayer& layer, TTrackEnd end, int track, int tracks, TTrackEnd& branch) {
    if (track + 1 >= tracks)
        return end;
    end = layer.Attach(end, kSwitchLeft, "a", "b");
    branch = TTrackLayer::Other(end, "c");
    end = layer.Attach(end, kStraightFit, "a", "b");
    return LayPairs(layer, end, tracks - 2 - track);
}

// The mirror image at the far end of the station: a right switch laid
// backwards, whose diverging end the next track outwards reaches with its
// counter-curve and is joined to when it gets there.
TTrackEnd LayExitLadder(TTrackLayer& layer, TTrackEnd end, int track, int tracks) {
    if (track + 1 >= tracks)
        return end;
    end = LayPairs(layer, end, tracks - 2 - track);
    end = layer.Attach(end, kStraightFit, "a", "b");
    return layer.Attach(end, kSwitchRight, "b", "a");
}

// The outer tracks of the station, each from the diverging end of the track
// inside it back to the exit switch of that track.
void LayStationTracks(TTrackLayer& layer, const TLoopDesign& d, TTrackEnd branch) {
    for (int track = 1; track < d.stationTracks; ++track) {
        TTrackEnd end = layer.Attach(branch, kCounterCurve, "a", "b");
        end = LayEntryLadder(layer, end, track, d.stationTracks, branch);
        end = LayStraights(layer, end, d.stationStraights);
        end = LayExitLadder(layer, end, track, d.stationTracks);
        layer.Attach(end, kCounterCurve, "a", "b");
    }
}

// Dead-end tracks of the yard, fanned out from the main line; the buffer end
// of the outermost one.
TTrackEnd LayYardTracks(TTrackLayer& layer, const TLoopDesign& d, TTrackEnd branch) {
    TTrackEnd end;
    for (int track = 1; track < d.yardTracks; ++track) {
        end = layer.Attach(branch, kCounterCurve, "a", "b");
        end = LayEntryLadder(layer, end, track, d.yardTracks, branch);
        end = LayStraights(layer, end, d.yardStraights);
    }
    return end;
}

// An oval with the station on the front side and the yard on the back side;
// the back side is as long as the front, so the second half circle ends on
// the first piece, where the insertion joins it and closes the loop. Returns
// the buffer end of the outermost yard track.
TTrackEnd LayLoop(TTrackLayer& layer, const TLoopDesign& d) {
    TTrackEnd stationBranch;
    TTrackEnd yardBranch;
    const TTrackEnd first = layer.Start(kSwitchLeft, "a", "b", d.origin, d.heading);
    stationBranch = TTrackLayer::Other(first, "c");
    TTrackEnd end = layer.Attach(first, kStraightFit, "a", "b");
    end = LayPairs(layer, end, d.stationTracks - 2);
    end = LayStraights(layer, end, d.stationStraights);
    end = LayExitLadder(layer, end, 0, d.stationTracks);
    end = LayHalfCircle(layer, end, d.curve);
    end = LayEntryLadder(layer, end, 0, d.yardTracks, yardBranch);
    // Station and yard ladders are each (tracks - 1) switch pairs long.
    end = LayPairs(layer, end, 2 * (d.stationTracks - 1) - (d.yardTracks - 1));
    end = LayStraights(layer, end, d.stationStraights);
    LayHalfCircle(layer, end, d.curve);
    LayStationTracks(layer, d, stationBranch);
    return LayYardTracks(layer, d, yardBranch);
}

// ------------------------------------------------------------------ scenery

std::unique_ptr<TElement> Scenery(const std::string& tag,
                                  const std::vector<std::pair<std::string, std::string>>& attributes) {
    std::unique_ptr<TElement> e(CreateElement(tag));
    for (const auto& [name, value] : attributes) e->SetAttribute(name, value);
    e->EndUpdate();
    return e;
}

std::string Pos(const TVector3d& p) {
    return Vector3dToStr(p);
}

// A name label, a few firs and a building on the scenery layer, inserted as
// one edit like pasted elements. at lies inside the first loop: its half
// circles are at least 720 mm across, so everything here stays clear of track.
void AddScenery(TModelEditor& editor, const std::string& title, const TVector3d& at) {
    std::unique_ptr<TElement> container(CreateElement("Base"));
    container->EndUpdate();
    container->AddSubElement(
        Scenery("Text",
                {{"text", title}, {"size", "60"}, {"layer", "1"}, {"pos", Pos({at.x, 0, at.z + 100})}})
            .release());
    for (int i = 0; i < 4; ++i) {
        const TVector3d tree{at.x + 250.0 * i, 0, at.z - 120 - 60.0 * (i % 2)};
        container->AddSubElement(Scenery("BillboardTree", {{"tex", "Tanne.r16"},
                                                           {"seg", "3"},
                                                           {"r", "40"},
                                                           {"h", "160"},
                                                           {"layer", "1"},
                                                           {"pos", Pos(tree)}})
                                     .release());
    }
    container->AddSubElement(Scenery("Box", {{"a", "300"},
                                             {"b", "120"},
                                             {"c", "100"},
                                             {"color", "13421772"},
                                             {"layer", "1"},
                                             {"pos", Pos({at.x + 1000, 0, at.z + 50})}})
                                 .release());
    editor.InsertElements(IdentityMatrix, container.get(), false);
}

// The layers every new plan starts with.
void AddLayers(TModelEditor& editor) {
    static const char* const kLayers[][3] = {
        {"0", "3", "Gleise"}, {"1", "3", "Landschaft"}, {"2", "2", "Hintergrund"}};
    TElement* layers = editor.GetLayers();
    for (const auto& [name, mode, alias] : kLayers) {
        layers->AddSubElement(Scenery("Layer", {{"name", name}, {"mode", mode}, {"alias", alias}}).release());
    }
    editor.GetProperties();
}

// ------------------------------------------------------------------ plans

const TVector3d kEast{1, 0, 0};
const TVector3d kWest{-1, 0, 0};

constexpr double kUpperLevel = 100;  // mm above the ground level
constexpr int kRampStraights = 17;   // 4.06 m of straights: a 2.5 % gradient
// The club's loops stand in a grid wide enough for the largest curves with
// station and yard beside them; the upper rows are shifted half a row, so
// they stand over the gaps as much as over the loops below.
constexpr double kColumnSpacing = 8000;
constexpr double kRowSpacing = 2600;

void LayStarter(TTrackLayer& layer) {
    LayLoop(layer, {"55211", 2, 3, 3, 1, {0, 0, 0}, kEast});
}

void LayStation(TTrackLayer& layer) {
    LayLoop(layer, {"55212", 6, 6, 7, 5, {0, 0, 0}, kEast});
}

// A gradient of straights from a buffer end westwards up to the upper level;
// the free end at its top.
TTrackEnd LayRamp(TTrackLayer& layer, const TTrackEnd& foot) {
    const double length = kRampStraights * kStraightLength;
    const double sine = kUpperLevel / length;
    const double cosine = std::sqrt(1 - sine * sine);
    TTrackEnd end =
        layer.Start(kStraight, "a", "b", layer.PositionOf(foot), {-cosine, sine, 0}, {sine, cosine, 0});
    return LayStraights(layer, end, kRampStraights - 1);
}

// Club layout: rows of large loops on the ground level and on a second level
// 100 mm above, each loop with its own station and yard. The outermost yard
// track of the first ground loop climbs to an extra upper loop, turned round
// so that its own outermost yard track ends at the top of the gradient and
// is joined there.
void LayClub(TTrackLayer& layer) {
    const char* const kCurves[] = {"55212", "55213", "55214"};
    TTrackEnd foot;
    for (int level = 0; level < 2; ++level) {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column) {
                const TVector3d origin{kColumnSpacing * column, kUpperLevel * level,
                                       kRowSpacing * (row + 0.5 * level)};
                const TTrackEnd yardEnd =
                    LayLoop(layer, {kCurves[(row + level) % 3], 6, 6, 7, 5, origin, kEast});
                if (level == 0 && row == 0 && column == 0)
                    foot = yardEnd;
            }
        }
    }
    const TVector3d footPos = layer.PositionOf(foot);
    const TVector3d top = layer.PositionOf(LayRamp(layer, foot));
    // Turned round, the loop's yard end lies as far before its origin as the
    // first loop's lies after its own.
    LayLoop(layer, {kCurves[0], 6, 6, 7, 5, {top.x + footPos.x, kUpperLevel, top.z + footPos.z}, kWest});
}

void LayPlan(const std::string& fileName, TTrackLayer& layer) {
    if (fileName == "Einsteiger-Oval.arf") {
        LayStarter(layer);
    } else if (fileName == "Bahnhof-mit-Gueterbahnhof.arf") {
        LayStation(layer);
    } else {
        LayClub(layer);
    }
}

int CountReferences(const TElement* root) {
    int n = 0;
    for (int i = 0; i < root->GetNofSubElements(); ++i) n += root->GetSubElement(i)->className == "RefExt";
    return n;
}

bool WritePlan(const TSamplePlan& plan, const std::filesystem::path& folder, std::ostream& out) {
    TModelEditor editor;
    // Snapshots only serve undo, which a generated plan never needs.
    editor.autoSnapshotEntries = 0;
    AddLayers(editor);
    TTrackLayer layer(editor, kModule);
    LayPlan(plan.fileName, layer);
    AddScenery(editor, plan.title, {300, 0, -300});
    editor.ClearSelection();
    const std::filesystem::path file = folder / plan.fileName;
    // Saving keeps a replaced file as ".bak"; the folder gets just the plans.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (!editor.Save(file.string()))
        return false;
    out << file.string() << '\t' << CountReferences(editor.base) << " pieces\n";
    return true;
}

}  // namespace

const std::vector<TSamplePlan>& SamplePlans() {
    static const std::vector<TSamplePlan> plans = {
        {"Einsteiger-Oval.arf", "Einsteiger-Oval"},
        {"Bahnhof-mit-Gueterbahnhof.arf", "Bahnhof mit Güterbahnhof"},
        {"Clubanlage.arf", "Clubanlage"},
    };
    return plans;
}

int RunMakeSamples(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::filesystem::path folder(args[0]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    TCliCatalogue session(err);
    bool ok = true;
    for (const TSamplePlan& plan : SamplePlans()) {
        try {
            if (!WritePlan(plan, folder, out)) {
                err << "planner-cli: cannot write " << (folder / plan.fileName).string() << '\n';
                ok = false;
            }
        } catch (const std::exception& e) {
            err << "planner-cli: " << plan.fileName << ": " << e.what() << '\n';
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
