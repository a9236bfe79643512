// Working on a club layout of 10,000 track pieces in the plan window: the
// sample plan "Clubanlage" tiled by the generator in BenchLargePlan.cpp,
// seen whole at 1920 x 1080, in the detailed view mode (bedding, sleepers,
// rails, centre line) and as saved. Each edit goes through the plan window's
// logic as a click or key would: the model editor's change, the scene
// brought in step and the view redrawn, which is what the user waits for.
// Aims: an edit (delete, insert, move of one piece) or its undo below 16 ms,
// a redraw of the whole plan below 16 ms, a 3D frame at 1280 x 720 below
// 33 ms (30 frames a second). The figures are printed beside the aims at the
// end. Run from the build's bin folder, where the catalogues and the sample
// plan lie beside the program.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchClubPlan.h"
#include "BenchLargePlan.h"
#include "UBasicElements.h"
#include "UDefaultI3d.h"
#include "UElements.h"
#include "UModules.h"
#include "UPlanEditor.h"
#include "URegisterElements.h"
#include "USettings.h"

namespace {

constexpr int kPieces = 10000;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int k3dWidth = 1280;
constexpr int k3dHeight = 720;

enum TViewMode : int { kDetailed = 0, kAsSaved = 1 };

const char* ModeName(int mode) {
    return mode == kDetailed ? "detailed" : "as saved";
}

// One plan window per view mode, with the generated plan fitted into it.
struct TLargePlan {
    TPlanEditor plan;
    int pieces = 0;
    // Pieces in the middle of the plan, one per iteration in turn, so the
    // same piece is not edited twice in a row.
    std::vector<std::string> victims;

    explicit TLargePlan(int mode) {
        TElement* read = nullptr;
        LoadElementFile(GetDataFolder(dfPlans, true) + "Clubanlage.arf", read);
        const std::unique_ptr<TElement> club(read);
        if (club == nullptr) {
            return;
        }
        if (mode == kDetailed) {
            ShowInDetail(club.get());
        }
        std::unique_ptr<TElement> tiled(TileClubPlan(club.get(), kPieces, pieces));
        plan.SetViewSize(kWidth, kHeight);
        plan.Editor().AdoptPlan(std::move(tiled));
        plan.ResetModulesInUse();
        plan.ToLines();
        plan.ShowAll();
        PickVictims();
    }

    // Plain straights and curves with two neighbours, spread over the plan.
    void PickVictims() {
        const TElement* root = plan.Editor().base;
        const int n = root->GetNofSubElements();
        for (int i = n / 3; i < n && victims.size() < 64; i += 97) {
            const TElement* e = root->GetSubElement(i);
            if (e->className == "RefExt" && e->GetNofSubElements() == 2) {
                victims.push_back(e->name);
            }
        }
    }

    TElement* Named(const std::string& name) const {
        TElement* e = nullptr;
        plan.Editor().base->FindElement(name, e);
        return e;
    }

    void SelectOnly(const std::string& name) {
        plan.Editor().ClearSelection();
        if (TElement* e = Named(name)) {
            plan.Editor().Select(e);
        }
    }
};

TLargePlan& Plan(int mode) {
    static std::map<int, std::unique_ptr<TLargePlan>> plans;
    auto& p = plans[mode];
    if (!p) {
        p = std::make_unique<TLargePlan>(mode);
    }
    return *p;
}

bool Ready(benchmark::State& state, TLargePlan& p) {
    if (p.pieces < kPieces || p.victims.empty()) {
        state.SkipWithError("Pläne/Clubanlage.arf or its catalogue beside the program could not be read");
        return false;
    }
    state.counters["pieces"] = p.pieces;
    state.SetLabel(ModeName(static_cast<int>(state.range(0))));
    return true;
}

// The figures printed at the end, by name.
std::map<std::string, double>& Figures() {
    static std::map<std::string, double> figures;
    return figures;
}

void Remember(benchmark::State& state, const std::string& what, double totalMs, long long count) {
    if (count > 0) {
        const double ms = totalMs / static_cast<double>(count);
        Figures()[what + ", " + ModeName(static_cast<int>(state.range(0)))] = ms;
        state.counters["ms"] = ms;
    }
}

// The time this thread spent working, in milliseconds: the figures are CPU
// time on one core, so that other programs on a busy machine do not count.
struct TCpuClock {
    static double NowMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    }
};

// Delete a piece (Delete key), then undo it (Ctrl+Z); each timed alone.
void BM_DeleteAndUndo(benchmark::State& state) {
    TLargePlan& p = Plan(static_cast<int>(state.range(0)));
    if (!Ready(state, p)) {
        return;
    }
    double deleteMs = 0;
    double undoMs = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        p.SelectOnly(p.victims[next++ % p.victims.size()]);
        auto t0 = TCpuClock::NowMs();
        p.plan.DeleteSelection();
        auto t1 = TCpuClock::NowMs();
        p.plan.Undo();
        auto t2 = TCpuClock::NowMs();
        deleteMs += (t1 - t0);
        undoMs += (t2 - t1);
    }
    Remember(state, "delete one piece", deleteMs, static_cast<long long>(state.iterations()));
    Remember(state, "undo the delete", undoMs, static_cast<long long>(state.iterations()));
}

// A new piece hung at a selected piece's free end (A) and laid (Enter),
// then undone; the laying and the undo timed.
void BM_InsertAndUndo(benchmark::State& state) {
    TLargePlan& p = Plan(static_cast<int>(state.range(0)));
    if (!Ready(state, p)) {
        return;
    }
    TElement* piece = nullptr;
    if (!FindModuleElement("Piko A track", "55200", piece) || piece == nullptr) {
        state.SkipWithError("the straight 55200 of the Piko A catalogue is missing");
        return;
    }
    p.plan.SelectPiece(piece);
    double insertMs = 0;
    double undoMs = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        // A piece whose neighbour is taken away first has a free end.
        p.SelectOnly(p.victims[next++ % p.victims.size()]);
        p.plan.DeleteSelection();
        p.plan.FollowingElement();
        auto t0 = TCpuClock::NowMs();
        p.plan.AcceptInsertion();
        auto t1 = TCpuClock::NowMs();
        p.plan.Undo();
        auto t2 = TCpuClock::NowMs();
        p.plan.Undo();
        insertMs += (t1 - t0);
        undoMs += (t2 - t1);
    }
    Remember(state, "insert one piece", insertMs, static_cast<long long>(state.iterations()));
    Remember(state, "undo the insert", undoMs, static_cast<long long>(state.iterations()));
}

// A piece dragged 60 pixels by the mouse: picking it up (the drag passes 20
// pixels) and dropping it are the two edits; the moves in between only draw
// the hanging piece over the kept picture. Then undone.
void BM_MoveAndUndo(benchmark::State& state) {
    TLargePlan& p = Plan(static_cast<int>(state.range(0)));
    if (!Ready(state, p)) {
        return;
    }
    double pickMs = 0;
    double dropMs = 0;
    double undoMs = 0;
    std::size_t next = 0;
    const TPlanShiftState left{false, false, false, true, false, false};
    for (auto _ : state) {
        const std::string name = p.victims[next++ % p.victims.size()];
        const auto* piece = dynamic_cast<const TBasicElement*>(p.Named(name));
        if (piece == nullptr) {
            continue;
        }
        const TVector2d at = p.plan.PlanToScreen(piece->pos);
        const int x = static_cast<int>(at.x);
        const int y = static_cast<int>(at.y);
        p.SelectOnly(name);
        p.plan.MouseDown(TPlanMouseButton::Left, left, x, y);
        p.plan.preDrag = true;
        auto t0 = TCpuClock::NowMs();
        p.plan.MouseMove(left, x + 30, y);
        auto t1 = TCpuClock::NowMs();
        p.plan.MouseMove(left, x + 60, y);
        auto t2 = TCpuClock::NowMs();
        p.plan.MouseUp(TPlanMouseButton::Left, TPlanShiftState{}, x + 60, y);
        auto t3 = TCpuClock::NowMs();
        p.plan.Undo();
        auto t4 = TCpuClock::NowMs();
        pickMs += (t1 - t0);
        dropMs += (t3 - t2);
        undoMs += (t4 - t3);
    }
    Remember(state, "move: pick up one piece", pickMs, static_cast<long long>(state.iterations()));
    Remember(state, "move: drop it", dropMs, static_cast<long long>(state.iterations()));
    Remember(state, "undo the move", undoMs, static_cast<long long>(state.iterations()));
}

// The whole plan in view, redrawn (a repaint after a zoom or scroll).
void BM_Redraw2d(benchmark::State& state) {
    TLargePlan& p = Plan(static_cast<int>(state.range(0)));
    if (!Ready(state, p)) {
        return;
    }
    p.plan.ShowAll();
    double total = 0;
    for (auto _ : state) {
        // Another transform each time, so that nothing kept can be reused.
        p.plan.factor *= 1.0001;
        auto t0 = TCpuClock::NowMs();
        p.plan.Redraw();
        total += TCpuClock::NowMs() - t0;
        benchmark::DoNotOptimize(p.plan.Raster().Bits());
    }
    p.plan.ShowAll();
    Remember(state, "2D redraw of the whole plan", total, static_cast<long long>(state.iterations()));
}

// The 3D view of the whole plan from above its front edge, as the plan
// window's outside view renders it, at 1280 x 720.
void BM_Frame3d(benchmark::State& state) {
    TLargePlan& p = Plan(static_cast<int>(state.range(0)));
    if (!Ready(state, p)) {
        return;
    }
    TDefaultWorld& world = p.plan.World();
    const TAABB box = world.GetAABB();
    const double length = box.b.x - box.a.x;
    const TVector3d middle = Vec3Scale(Vec3Add(box.a, box.b), 0.5);
    const TVector3d eye{middle.x, 0.45 * length, box.a.z - 0.35 * length};
    const TVector3d view = Vec3Normalize(Vec3Sub(middle, eye));
    const TVector3d right = Vec3Normalize(Vec3Cross({0, 1, 0}, view));
    world.SetSize(k3dWidth, k3dHeight);
    world.SetMode(true);
    world.SetCamera(eye, view, Vec3Cross(view, right));
    double total = 0;
    for (auto _ : state) {
        auto t0 = TCpuClock::NowMs();
        world.Render(0, false);
        total += TCpuClock::NowMs() - t0;
        benchmark::DoNotOptimize(world.image->Bits());
    }
    world.SetMode(false);
    p.plan.SetViewSize(kWidth, kHeight);
    p.plan.ShowAll();
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    Remember(state, "3D frame 1280x720", total, static_cast<long long>(state.iterations()));
}

void PrintFigures() {
    struct TAim {
        const char* prefix;
        double ms;
    };
    const TAim aims[] = {{"delete", 16}, {"insert", 16}, {"move", 16},
                         {"undo", 16},   {"2D", 16},     {"3D", 1000.0 / 30}};
    std::printf("\n%-44s %10s %10s\n", "10,000 pieces, 1920x1080 (3D 1280x720)", "measured", "aim");
    for (const auto& [what, ms] : Figures()) {
        double aim = 0;
        for (const TAim& a : aims) {
            if (what.rfind(a.prefix, 0) == 0) {
                aim = a.ms;
            }
        }
        std::printf("%-44s %7.2f ms %7.2f ms %s\n", what.c_str(), ms, aim, ms < aim ? "" : "  (missed)");
    }
}

}  // namespace

BENCHMARK(BM_DeleteAndUndo)->Arg(kDetailed)->Arg(kAsSaved)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_InsertAndUndo)->Arg(kDetailed)->Arg(kAsSaved)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_MoveAndUndo)->Arg(kDetailed)->Arg(kAsSaved)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Redraw2d)->Arg(kDetailed)->Arg(kAsSaved)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_Frame3d)->Arg(kDetailed)->Arg(kAsSaved)->Unit(benchmark::kMillisecond)->Iterations(8);

int main(int argc, char** argv) {
    InitModuleLibrary();
    RegisterElementClasses();
    LoadModuleCatalogue();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintFigures();
    ClearModuleLibrary();
    return 0;
}
