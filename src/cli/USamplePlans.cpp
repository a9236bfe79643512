#include "USamplePlans.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <numbers>
#include <ostream>

#include "UBasicElements.h"
#include "UCliCatalogue.h"
#include "UClubLayout.h"
#include "UElements.h"
#include "UModelEditor.h"
#include "USampleBaseboards.h"
#include "USampleHouses.h"
#include "UTrackLayer.h"
#include "UTrackPieces.h"

namespace {

// An oval laid from "a" to "b" has its outside on the left, where both its
// station and its yard fan out.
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

// An oval with the station on the front side and the yard on the back side;
// the back side is as long as the front, so the second half circle ends on
// the first piece, where the insertion joins it and closes the loop. Returns
// the free end of the outermost yard track.
TLaidEnd LayLoop(TTrackLayer& layer, const TLoopDesign& d) {
    TLaidEnd stationBranch;
    TLaidEnd yardBranch;
    const TLaidEnd first = layer.Start(kSwitchLeft, "a", "b", d.origin, d.heading);
    stationBranch = TTrackLayer::Other(first, "c");
    TLaidEnd end = layer.Attach(first, kStraightFit, "a", "b");
    end = LayPairs(layer, end, d.stationTracks - 2);
    end = LayStraights(layer, end, d.stationStraights);
    end = LayExitLadder(layer, end, kLeftSide, 0, d.stationTracks);
    end = LayCurves(layer, end, d.curve, kCurvesPerHalfCircle);
    end = LayEntryLadder(layer, end, kLeftSide, 0, d.yardTracks, yardBranch);
    // Station and yard ladders are each (tracks - 1) switch pairs long.
    end = LayPairs(layer, end, 2 * (d.stationTracks - 1) - (d.yardTracks - 1));
    end = LayStraights(layer, end, d.stationStraights);
    LayCurves(layer, end, d.curve, kCurvesPerHalfCircle);
    LayStationTracks(layer, stationBranch, kLeftSide, d.stationTracks, d.stationStraights);
    return LayYardTracks(layer, yardBranch, kLeftSide, d.yardTracks, d.yardStraights);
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

std::unique_ptr<TElement> Container() {
    std::unique_ptr<TElement> container(CreateElement("Base"));
    container->EndUpdate();
    return container;
}

// The name label, the firs and the buildings on the scenery layer, inserted
// as one edit like pasted elements.
void AddScenery(TModelEditor& editor, const std::string& title, const TSceneryPlaces& at) {
    std::unique_ptr<TElement> container = Container();
    container->AddSubElement(
        Scenery("Text", {{"text", title}, {"size", "60"}, {"layer", "1"}, {"pos", Pos(at.label)}}).release());
    for (const TTreeRow& row : at.trees) {
        for (int i = 0; i < row.count; ++i) {
            const TVector3d aside = i % 2 != 0 ? row.zigzag : TVector3d{0, 0, 0};
            container->AddSubElement(
                SampleTree(Vec3Add(Vec3Add(row.first, Vec3Scale(row.step, i)), aside)).release());
        }
    }
    for (const TBuildingPlace& b : at.buildings) container->AddSubElement(SampleHouse(b).release());
    editor.InsertElements(IdentityMatrix, container.get(), false);
}

// The layers every new plan starts with, and the plan's scale.
void AddLayers(TModelEditor& editor) {
    static const char* const kLayers[][3] = {
        {"0", "3", "Gleise"}, {"1", "3", "Landschaft"}, {"2", "2", "Hintergrund"}};
    TElement* layers = editor.GetLayers();
    for (const auto& [name, mode, alias] : kLayers) {
        layers->AddSubElement(Scenery("Layer", {{"name", name}, {"mode", mode}, {"alias", alias}}).release());
    }
    // The plans are laid with HO track; with their scale the plan window can
    // tell the track length at full size.
    editor.GetProperties()->AddSubElement(
        Scenery("Scale", {{"name", "s"}, {"defaultScale", "1:87 HO"}}).release());
}

// ------------------------------------------------------------------ plans

const TVector3d kEast{1, 0, 0};

// The plans show their track as a modeller knows it: rails on sleepers on a
// filled band of ballast, each piece's ends marked across it, so that the
// pieces can be told apart and counted. Zoomed out, the band and the rails
// still read as track. (The default for new pieces shows only outlines.)
constexpr int kSampleViewMode = vmRails | vmBeddingFill | vmSleepers | vmConnectorCross;
constexpr int kBallastColour = 0xA39E93;
constexpr int kSleeperColour = 0x5E4632;

void LayStarter(TTrackLayer& layer) {
    LayLoop(layer, {"55211", 2, 3, 3, 1, {0, 0, 0}, kEast});
}

void LayStation(TTrackLayer& layer) {
    LayLoop(layer, {"55212", 6, 6, 7, 5, {0, 0, 0}, kEast});
}

// How a sample plan is made: its scenery and what lays its track.
struct TPlanDesign {
    TSceneryPlaces scenery;
    void (*layTrack)(TTrackLayer& layer);
    bool masts = false;  // catenary masts along the main line
};

// HO masts: one every 40 cm, 30 mm from the track centre (2.6 m at full size).
constexpr double kMastSpacing = 400;
constexpr double kMastDistance = 30;

// Inside the first loop of the small plans, clear of the track.
TSceneryPlaces SmallPlanScenery() {
    return {{300, 0, -200},
            {{{300, 0, -420}, {250, 0, 0}, {0, 0, -60}, 4}},
            {{{1300, 0, -250}, {300, 120, 100}, "D2C4A8"}},
            {}};
}

TPlanDesign DesignOf(const std::string& fileName) {
    if (fileName == "Einsteiger-Oval.arf")
        return {SmallPlanScenery(), LayStarter};
    if (fileName == "Bahnhof-mit-Gueterbahnhof.arf")
        return {SmallPlanScenery(), LayStation, true};
    return {ClubScenery(), LayClubLayout};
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
    // Joined as the plan window joins by default: within one degree, so a
    // gradient's joints are joined only where its pitch eases in.
    editor.SetAngTol(std::numbers::pi / 180);
    AddLayers(editor);
    const TPlanDesign design = DesignOf(plan.fileName);
    TTrackLayer layer(editor, kPikoModule);
    layer.SetLook(kSampleViewMode, kBallastColour, kSleeperColour);
    design.layTrack(layer);
    AddTableBoards(editor, design.scenery.boards);
    if (design.masts) {
        AddCatenaryMasts(editor, kMastSpacing, kMastDistance);
    }
    AddScenery(editor, plan.title, design.scenery);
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
