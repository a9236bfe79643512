// Undo and redo of one step on a plan of 2,000 joined track pieces after 500
// recorded edits of mixed kinds (move, insert, delete, attribute change and
// groups of several). The first argument is the number of log entries after
// which the editor takes a snapshot of its own; 0 takes none, so every undo
// replays the whole log from the snapshot taken when the plan was loaded. The
// second is 1 when the pieces resolve to a catalogue piece, so that every
// replayed insertion looks for connectors to join. No library a user would
// pick instead does this job, so there is no peer figure.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "UBasicElements.h"
#include "UModelEditor.h"
#include "URegisterElements.h"

namespace {

constexpr int kNofPieces = 2000;
constexpr int kNofEdits = 500;
constexpr double kPieceLength = 188;
constexpr int kStepsInARow = 100;

TElement* Piece(int index, double x, double z) {
    TElement* piece = CreateElementWith("RefExt", {{"name", std::to_string(index)},
                                            {"mod", "H0 Test"},
                                            {"refname", "G188"},
                                            {"pos", std::to_string(x) + ",0," + std::to_string(z)},
                                            {"dir", "1,0,0"},
                                            {"up", "0,1,0"},
                                            {"vm", "100"},
                                            {"layer", "0"}});
    return piece;
}

void AddCon(TElement* piece, const std::string& name, const std::string& to) {
    piece->AddSubElement(CreateElementWith("Con", {{"name", name}, {"to", to}}));
}

// A track of kNofPieces references, each joined to its neighbours through
// its connectors "a" and "b"; no catalogue is needed for the editor's work.
std::unique_ptr<TElement> JoinedTrackPlan() {
    std::unique_ptr<TElement> plan(CreateElementWith("Plan", {{"author", "bench"}}));
    plan->AddSubElement(CreateElementWith("Layers", {{"name", "100000"}}));
    plan->AddSubElement(CreateElementWith("PlanProperties", {{"name", "100001"}}));
    for (int i = 0; i < kNofPieces; ++i) {
        TElement* piece = Piece(i, (i % 100) * kPieceLength, (i / 100) * 100.0);
        AddCon(piece, "a", i > 0 ? std::to_string(i - 1) : "");
        AddCon(piece, "b", i + 1 < kNofPieces ? std::to_string(i + 1) : "");
        plan->AddSubElement(piece);
    }
    return plan;
}

class TEditScript {
  public:
    explicit TEditScript(TModelEditor& anEditor) : editor(anEditor), rng(2024) {}

    void RunOne() {
        switch (rng() % 5) {
            case 0:
                Move();
                break;
            case 1:
                Insert();
                break;
            case 2:
                DeleteOne();
                break;
            case 3:
                ChangeColour();
                break;
            default:
                editor.BeginGroup();
                Move();
                Move();
                DeleteOne();
                Insert();
                editor.EndGroup();
                break;
        }
    }

  private:
    TElement* RandomPiece() {
        TElement* e = nullptr;
        while (e == nullptr || !e->graphical) {
            e = editor.base->GetSubElement(static_cast<int>(rng() % editor.base->GetNofSubElements()));
        }
        return e;
    }
    std::string Coordinate() { return std::to_string(rng() % 20000); }

    void SelectOnly(TElement* e) {
        editor.ClearSelection();
        editor.Select(e);
    }
    void Move() {
        SelectOnly(RandomPiece());
        editor.ChangeAttribute("pos", Coordinate() + ",0," + Coordinate(), false, false, nullptr);
    }
    void Insert() {
        std::unique_ptr<TElement> container(CreateElementWith("Base", {}));
        TElement* piece = Piece(0, 0, 0);
        AddCon(piece, "a", "");
        AddCon(piece, "b", "");
        container->AddSubElement(piece);
        editor.InsertElements(TranslationMatrix(std::stod(Coordinate()), 0, std::stod(Coordinate())),
                              container.get(), false);
    }
    void DeleteOne() {
        SelectOnly(RandomPiece());
        editor.Delete();
    }
    void ChangeColour() {
        editor.ClearSelection();
        for (int i = 0; i < 3; ++i) editor.Select(RandomPiece());
        editor.ChangeAttribute("color", "FF" + Coordinate(), false, false, nullptr);
    }

    TModelEditor& editor;
    std::mt19937 rng;
};

// The straight piece every reference names, for the runs with a catalogue.
std::unique_ptr<TElement> Catalogue() {
    std::unique_ptr<TElement> module(CreateElementWith("Module", {{"name", "H0 Test"}}));
    TElement* rail = CreateElementWith("Rail", {{"name", "G188"}});
    rail->AddSubElement(CreateElementWith("Connector", {{"name", "a"}, {"dir", "-1,0,0"}}));
    rail->AddSubElement(CreateElementWith("Connector", {{"name", "b"}, {"pos", "188,0,0"}}));
    module->AddSubElement(rail);
    return module;
}

std::unique_ptr<TModelEditor> EditedPlan(const benchmark::State& state) {
    RegisterElementClasses();
    static const std::unique_ptr<TElement> catalogue = Catalogue();
    SetModuleElementFinder(nullptr);
    if (state.range(1) != 0) {
        SetModuleElementFinder([](const std::string&, const std::string& piece) -> TElement* {
            TElement* found = nullptr;
            catalogue->FindElement(piece, found);
            return found;
        });
    }
    const int snapshotEntries = static_cast<int>(state.range(0));
    auto editor = std::make_unique<TModelEditor>();
    editor->autoSnapshotEntries = snapshotEntries;
    editor->AdoptPlan(JoinedTrackPlan());
    TEditScript script(*editor);
    for (int i = 0; i < kNofEdits; ++i) script.RunOne();
    return editor;
}

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReportLog(benchmark::State& state, const TModelEditor& editor) {
    int snapshots = 0;
    for (const auto& entry : editor.GetLog())
        snapshots += dynamic_cast<const TSaveState*>(entry.get()) != nullptr;
    state.counters["log_entries"] = static_cast<double>(editor.GetLog().size());
    state.counters["snapshots"] = snapshots;
}

void BM_UndoOneStep(benchmark::State& state) {
    auto editor = EditedPlan(state);
    for (auto _ : state) {
        state.SetIterationTime(SecondsOf([&] { editor->Undo(); }));
        editor->Redo();
    }
    ReportLog(state, *editor);
}

void BM_RedoOneStep(benchmark::State& state) {
    auto editor = EditedPlan(state);
    for (auto _ : state) {
        editor->Undo();
        state.SetIterationTime(SecondsOf([&] { editor->Redo(); }));
    }
    ReportLog(state, *editor);
}

// Taking back many steps in a row reaches the older, thinned-out snapshots;
// the time is per undo, the counter redo_ms the time per redo of the same
// steps.
void BM_UndoManyStepsInARow(benchmark::State& state) {
    auto editor = EditedPlan(state);
    double redoSeconds = 0;
    for (auto _ : state) {
        state.SetIterationTime(SecondsOf([&] {
                                   for (int i = 0; i < kStepsInARow; ++i) editor->Undo();
                               }) /
                               kStepsInARow);
        redoSeconds += SecondsOf([&] {
            for (int i = 0; i < kStepsInARow; ++i) editor->Redo();
        });
    }
    state.counters["redo_ms"] = 1000 * redoSeconds / kStepsInARow / static_cast<double>(state.iterations());
    ReportLog(state, *editor);
}

}  // namespace

void Arguments(benchmark::internal::Benchmark* b) {
    for (int catalogue : {0, 1}) {
        b->Args({TModelEditor::kDefaultAutoSnapshotEntries, catalogue});
        b->Args({0, catalogue});
    }
    b->ArgNames({"snapshot_every", "catalogue"})->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_UndoOneStep)->Apply(Arguments);
// Fixed counts: every iteration also undoes steps, which takes long without
// snapshots.
BENCHMARK(BM_RedoOneStep)->Apply(Arguments)->Iterations(50);
BENCHMARK(BM_UndoManyStepsInARow)->Apply(Arguments)->Iterations(3);

BENCHMARK_MAIN();
