// Loading and saving a plan of 100,000 elements (about 16 MB), and the same
// bytes parsed by pugixml as the reference. Reports MB/s. Then the whole
// command-line tool checking a plan of 100,000 pieces (about 330,000
// elements) as a file, beside libxml2's xmllint reading the same file: time
// and peak memory of both processes. At the end the figures are printed next
// to their goals.

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string_view>

#include "BenchChildProcess.h"
#include "BenchPlanGenerator.h"
#include "UElements.h"

namespace {

// Elements in the generated plan that the in-memory load and save benchmarks parse and write.
constexpr int kNofElements = 100000;
// Pieces in the plan file that the two program benchmarks check; each piece brings several
// elements.
constexpr int kNofPieces = 100000;

// Processor time per iteration of each benchmark, for the goal table.
std::map<std::string, double>& CpuMilliseconds() {
    // Filled by the benchmarks under fixed keys such as "load warm" and read by PrintGoals after
    // all runs.
    static std::map<std::string, double> figures;
    return figures;
}

void RecordCpuTime(const std::string& name, double seconds, benchmark::IterationCount iterations) {
    // A benchmark with no iterations leaves no entry, which PrintGoals then shows as not measured.
    if (iterations > 0)
        CpuMilliseconds()[name] = 1000.0 * seconds / static_cast<double>(iterations);
}

double ProcessCpuSeconds() {
    timespec t{};
    // Process CPU time sums all threads of this process and leaves out time spent waiting for the
    // processor.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Measures the processor time of the timed part of a benchmark loop.
class TCpuClock {
  public:
    void Start() { started = ProcessCpuSeconds(); }
    // Each Stop adds the span since the last Start, so Start and Stop pairs sum into total over
    // all iterations.
    void Stop() { total += ProcessCpuSeconds() - started; }
    double total = 0;

  private:
    double started = 0;
};

const std::string& PlanBytes() {
    // Generated and serialised once, so every benchmark parses the same bytes and the generation
    // itself is never timed.
    static const std::string bytes = [] {
        std::unique_ptr<TElement> plan(GenerateBenchPlan(kNofElements));
        return ElementFileBytes(plan.get(), false);
    }();
    return bytes;
}

void SetBytesProcessed(benchmark::State& state) {
    // Iterations times the plan's size, so the report shows throughput in bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(PlanBytes().size()));
    state.counters["MB"] = static_cast<double>(PlanBytes().size()) / 1e6;
}

void BM_LoadElementTree(benchmark::State& state) {
    const std::string& bytes = PlanBytes();
    TCpuClock clock;
    for (auto _ : state) {
        // The CPU clock covers only the load; the tree is deleted with timing paused and outside
        // the clock.
        clock.Start();
        TElement* root = nullptr;
        const bool ok = LoadElementBytes(bytes, root);
        if (!ok)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(root);
        clock.Stop();
        state.PauseTiming();
        delete root;
        state.ResumeTiming();
    }
    RecordCpuTime("load warm", clock.total, state.iterations());
    SetBytesProcessed(state);
}

// Here the timed part includes freeing the tree, as loading a plan and closing it again would
// cost.
void BM_LoadElementTreeIncludingFree(benchmark::State& state) {
    const std::string& bytes = PlanBytes();
    for (auto _ : state) {
        TElement* root = nullptr;
        LoadElementBytes(bytes, root);
        delete root;
    }
    SetBytesProcessed(state);
}

void BM_PugixmlParse(benchmark::State& state) {
    const std::string& bytes = PlanBytes();
    TCpuClock clock;
    for (auto _ : state) {
        // The document is created before the clock starts, so only the parse is counted; the cold
        // variant counts its creation too.
        auto doc = std::make_unique<pugi::xml_document>();
        clock.Start();
        const pugi::xml_parse_result result = doc->load_buffer(bytes.data(), bytes.size());
        if (!result)
            state.SkipWithError(result.description());
        benchmark::DoNotOptimize(doc->first_child());
        clock.Stop();
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    RecordCpuTime("pugixml warm", clock.total, state.iterations());
    SetBytesProcessed(state);
}

// A plan opened right after the program started finds no freed memory to
// reuse: every page of the new tree is touched for the first time. Returning
// the freed memory to the system between iterations measures that case.
void BM_LoadElementTreeCold(benchmark::State& state) {
    const std::string& bytes = PlanBytes();
    TCpuClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        // malloc_trim(0) hands free heap memory back to the system, so the next load must touch
        // fresh pages; timing is paused meanwhile.
        malloc_trim(0);
        state.ResumeTiming();
        clock.Start();
        TElement* root = nullptr;
        LoadElementBytes(bytes, root);
        benchmark::DoNotOptimize(root);
        clock.Stop();
        state.PauseTiming();
        delete root;
        state.ResumeTiming();
    }
    RecordCpuTime("load cold", clock.total, state.iterations());
    SetBytesProcessed(state);
}

void BM_PugixmlParseCold(benchmark::State& state) {
    const std::string& bytes = PlanBytes();
    TCpuClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        clock.Start();
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_buffer(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(doc->first_child());
        clock.Stop();
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    RecordCpuTime("pugixml cold", clock.total, state.iterations());
    SetBytesProcessed(state);
}

void BM_SaveToBytes(benchmark::State& state) {
    TElement* root = nullptr;
    // The tree is loaded once, outside the loop, so only the serialisation is timed.
    LoadElementBytes(PlanBytes(), root);
    std::unique_ptr<TElement> owned(root);
    for (auto _ : state) {
        std::string bytes = ElementFileBytes(root, false);
        benchmark::DoNotOptimize(bytes.data());
    }
    SetBytesProcessed(state);
}

void BM_SaveElementFile(benchmark::State& state) {
    TElement* root = nullptr;
    LoadElementBytes(PlanBytes(), root);
    std::unique_ptr<TElement> owned(root);
    // The folder is named after the process id; the file is overwritten in each iteration and the
    // folder removed afterwards.
    const auto dir = std::filesystem::temp_directory_path() / ("loxel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "plan.arf").string();
    for (auto _ : state) {
        if (!SaveElementFile(file, root, false))
            state.SkipWithError("save failed");
    }
    std::filesystem::remove_all(dir);
    SetBytesProcessed(state);
}

void BM_PugixmlSave(benchmark::State& state) {
    pugi::xml_document doc;
    // Parsed once from the same bytes; each iteration then writes the document into memory through
    // TStringWriter, tab-indented and without an XML declaration.
    doc.load_buffer(PlanBytes().data(), PlanBytes().size());
    struct TStringWriter : pugi::xml_writer {
        std::string out;
        // pugixml may call write several times per save; each chunk is appended in order.
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    };
    for (auto _ : state) {
        TStringWriter writer;
        doc.save(writer, "\t", pugi::format_default | pugi::format_no_declaration);
        benchmark::DoNotOptimize(writer.out.data());
    }
    SetBytesProcessed(state);
}

// ---- The whole command-line tool against xmllint, on a plan file ----

// The 100,000-piece plan written to a folder of its own, removed at the end.
class TPieceFile {
  public:
    TPieceFile() {
        // The folder name is the one BM_SaveElementFile uses and removes when it finishes; this
        // object is built on first use through PieceFile.
        folder = std::filesystem::temp_directory_path() / ("loxel-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "plan.arf").string();
        std::unique_ptr<TElement> plan(GenerateBenchPlanOfPieces(kNofPieces));
        // Counted on the tree before it is written, for the per-element memory figures.
        elements = CountElements(plan.get());
        const std::string bytes = ElementFileBytes(plan.get(), false);
        std::ofstream(path, std::ios::binary) << bytes;
        // xmllint takes undeclared text for UTF-8 and stops at the first
        // Windows-1252 letter; its copy declares the encoding, otherwise the
        // bytes are the same.
        xmlPath = (folder / "plan.xml").string();
        // A bare CR ends the declaration line, and the plan bytes follow unchanged.
        std::ofstream(xmlPath, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r" << bytes;
    }
    ~TPieceFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Copying is forbidden because the destructor removes the folder.
    TPieceFile(const TPieceFile&) = delete;
    TPieceFile& operator=(const TPieceFile&) = delete;

    std::string path;
    std::string xmlPath;
    int elements = 0;

  private:
    // Counts e itself plus all its descendants recursively, so a root with no sub-elements gives
    // 1.
    static int CountElements(const TElement* e) {
        int n = 1;
        for (int i = 0; i < e->GetNofSubElements(); ++i) n += CountElements(e->GetSubElement(i));
        return n;
    }
    std::filesystem::path folder;
};

TPieceFile& PieceFile() {
    static TPieceFile file;
    return file;
}

struct TProgramFigures {
    double wallMs = 0;
    double cpuMs = 0;
    double peakMB = 0;
};
// Keyed by the label passed to RunProgramBenchmark, and read by PrintGoals.
std::map<std::string, TProgramFigures>& ProgramFigures() {
    static std::map<std::string, TProgramFigures> figures;
    return figures;
}

// Runs the program on the plan file in every iteration; the benchmark's time
// is the program's wall time from start to exit.
void RunProgramBenchmark(benchmark::State& state, const std::string& label, std::vector<std::string> argv) {
    TProgramFigures sum;
    long peak = 0;
    for (auto _ : state) {
        const TChildRun run = RunChild(argv);
        // A failed spawn or a non-zero exit stops the benchmark at once, so no figures are stored
        // for that label.
        if (!run.started || run.exitCode != 0) {
            state.SkipWithError(("cannot run " + argv[0]).c_str());
            return;
        }
        // With UseManualTime the reported time is the child's wall time, from just before the
        // spawn until it has been reaped.
        state.SetIterationTime(run.wallSeconds);
        sum.wallMs += 1000 * run.wallSeconds;
        sum.cpuMs += 1000 * run.cpuSeconds;
        // Times are averaged over the iterations, but memory keeps the largest peak.
        peak = std::max(peak, run.peakKilobytes);
    }
    const auto n = static_cast<double>(state.iterations());
    TProgramFigures& figures = ProgramFigures()[label];
    // Peak kilobytes become MB by dividing by 1024, so 51,200 kB gives 50 MB.
    figures = {sum.wallMs / n, sum.cpuMs / n, static_cast<double>(peak) / 1024.0};
    state.counters["cpu_ms"] = figures.cpuMs;
    state.counters["peak_MB"] = figures.peakMB;
    // Peak kilobytes times 1024 give bytes, which are then divided by the element count; 64,000 kB
    // over 320,000 elements gives 204.8 B.
    state.counters["bytes_per_element"] = static_cast<double>(peak) * 1024.0 / PieceFile().elements;
    state.counters["elements"] = PieceFile().elements;
}

void BM_CliCheck(benchmark::State& state) {
    // The program is taken from the benchmark's own folder, so both have to lie in the same bin
    // folder.
    RunProgramBenchmark(state, "planner-cli",
                        {ExecutableFolder() + "planner-cli", "check", PieceFile().path});
}

void BM_XmllintNoout(benchmark::State& state) {
    // Without an executable xmllint the benchmark is skipped rather than failing inside the child.
    if (::access("/usr/bin/xmllint", X_OK) != 0) {
        state.SkipWithError("xmllint is not installed (Debian package libxml2-utils)");
        return;
    }
    // xmllint reads the copy that carries the encoding declaration.
    RunProgramBenchmark(state, "xmllint", {"/usr/bin/xmllint", "--noout", PieceFile().xmlPath});
}

// ---- Goals ----

void PrintRatio(const char* what, double measured, double peer, double goal) {
    // A missing or zero figure on either side prints "not measured" instead of dividing by zero.
    if (measured <= 0 || peer <= 0) {
        std::printf("  %-46s (not measured)\n", what);
        return;
    }
    // The goal is met at or below the ratio; 30 ms against 20 ms gives 1.50x, which is within a
    // 2.0x goal.
    const double ratio = measured / peer;
    std::printf("  %-46s %6.2fx   goal <= %.1fx   %s\n", what, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

void PrintGoals() {
    const auto& cpu = CpuMilliseconds();
    auto get = [](const auto& table, const std::string& key) {
        const auto it = table.find(key);
        // A missing key yields a value-initialised entry: 0 for a time, and all-zero figures for a
        // program.
        return it == table.end() ? decltype(it->second){} : it->second;
    };
    std::printf("\nGoals (processor time, so that other work on the machine does not count):\n");
    PrintRatio("load / pugixml parse, warm", get(cpu, "load warm"), get(cpu, "pugixml warm"), 2.0);
    PrintRatio("load / pugixml parse, cold", get(cpu, "load cold"), get(cpu, "pugixml cold"), 2.0);
    const TProgramFigures cli = get(ProgramFigures(), "planner-cli");
    const TProgramFigures xmllint = get(ProgramFigures(), "xmllint");
    // Both CLI goals ask for at most half of xmllint's figure, in processor time and in peak
    // memory.
    PrintRatio("planner-cli check / xmllint --noout, time", cli.cpuMs, xmllint.cpuMs, 0.5);
    PrintRatio("planner-cli check / xmllint --noout, memory", cli.peakMB, xmllint.peakMB, 0.5);
    if (cli.peakMB > 0) {
        // MB are turned back into bytes per element of the piece plan; a positive peak means
        // BM_CliCheck ran, so PieceFile already exists.
        const double perElement = cli.peakMB * 1024 * 1024 / PieceFile().elements;
        std::printf("  %-46s %6.0f B  goal <= 250 B   %s\n", "planner-cli check, peak memory per element",
                    perElement, perElement <= 250 ? "met" : "MISSED");
    }
}

}  // namespace

BENCHMARK(BM_LoadElementTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadElementTreeIncludingFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadElementTreeCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParseCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveElementFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlSave)->Unit(benchmark::kMillisecond);
// Five runs each, timed by the child's wall time that RunProgramBenchmark sets.
BENCHMARK(BM_CliCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// "--write-plan=FILE" only writes the 100,000-piece plan, for measuring other
// programs on it by hand.
int main(int argc, char** argv) {
    const std::string_view writePlan = "--write-plan=";
    // Only a single argument with that prefix selects this mode; anything else goes to the
    // benchmark library.
    if (argc == 2 && std::string_view(argv[1]).starts_with(writePlan)) {
        std::unique_ptr<TElement> plan(GenerateBenchPlanOfPieces(kNofPieces));
        // The file name is the rest of the argument after the prefix.
        std::ofstream out(std::string(argv[1] + writePlan.size()), std::ios::binary);
        out << ElementFileBytes(plan.get(), false);
        return out.good() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The goals are printed only after every benchmark, so that all recorded figures are present.
    PrintGoals();
    return 0;
}
