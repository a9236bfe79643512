// The catalogue scan at start-up with 200 catalogues of 100 pieces each, once
// with the cache file "MCache.ini" (the files are only looked at, not read)
// and once without it (every catalogue is parsed). No library a user would
// pick instead does this job, so there is no peer figure.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "UModules.h"
#include "URegisterElements.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

// 200 catalogues of 100 pieces give 20,000 pieces. The first kNofUserCatalogues go to the
// documents folder and the rest to the installation folder.
constexpr int kNofCatalogues = 200;
constexpr int kPiecesPerCatalogue = 100;
// Most catalogues come with the installation; a few are the user's own.
constexpr int kNofUserCatalogues = 20;

// %g gives the short form, so 64 becomes "64" and 95.5 becomes "95.5".
std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

std::string Connector(const std::string& name, const std::string& pos, const std::string& dir) {
    return "\t\t<Connector name=\"" + name + "\" pos=\"" + pos + "\" dir=\"" + dir + "\" up=\"0,1,0\"/>\r";
}

std::string StraightPath(const std::string& a, const std::string& b, double len) {
    return "\t\t<Path a=\"" + a + "\" b=\"" + b +
           "\">\r\t\t\t<LSeg pos=\"0,0,0\" dir=\"1,0,0\" up=\"0,1,0\" len=\"" + Num(len) +
           "\"/>\r\t\t</Path>\r";
}

std::string CurvedPath(const std::string& a, const std::string& b, double rad, double arc) {
    return "\t\t<Path a=\"" + a + "\" b=\"" + b +
           "\">\r\t\t\t<CSeg pos=\"0,0,0\" dir=\"1,0,0\" up=\"0,1,0\" rad=\"" + Num(rad) + "\" arc=\"" +
           Num(arc) + "\"/>\r\t\t</Path>\r";
}

std::string Setting(const std::string& name, const std::string& from, const std::string& to) {
    return "\t\t<Setting name=\"" + name + "\">\r\t\t\t<AP from=\"" + from + "\" to=\"" + to +
           "\"/>\r\t\t</Setting>\r";
}

// Straights, curves and switches in turn, with the attributes real pieces
// carry (article number, price, info texts, remark, bedding).
std::string PieceText(int catalogue, int piece) {
    // Names run from 24000 + catalogue * 1000. They stay unique while a catalogue has fewer than
    // 1,000 pieces: catalogue 3, piece 7 gives 27007.
    const std::string name = std::to_string(24000 + catalogue * 1000 + piece);
    // The values cycle to vary the text: length 64 to 253, radius 360 to 670, arc 15 to 30.
    const double len = 64 + (piece % 7) * 31.5;
    const double rad = 360 + (piece % 5) * 77.5;
    const double arc = 15 + (piece % 3) * 7.5;
    std::string text = "\t<Rail name=\"" + name + "\" artnr=\"" + name + "\" price=\"" +
                       Num(2.95 + piece % 9) + "\" bedding=\"true\" tracksize=\"16.5\"";
    // piece % 3 picks the kind. Case 0 is a straight with two connectors. Case 1 is a curve. Case
    // 2 is a switch with three connectors, a straight and a curved path, and two settings.
    // Connector c of the switch and connector b of the curve keep fixed positions whatever the
    // radius and arc.
    switch (piece % 3) {
        case 0:
            text += " info1=\"" + Num(len) + "\" remark=\"Gerades Gleis\">\r" +
                    Connector("a", "0,0,0", "-1,0,0") + Connector("b", Num(len) + ",0,0", "1,0,0") +
                    StraightPath("a", "b", len);
            break;
        case 1:
            text += " info0=\"" + Num(rad) + "\" info2=\"" + Num(arc) + "\" remark=\"Gebogenes Gleis\">\r" +
                    Connector("a", "0,0,0", "-1,0,0") + Connector("b", "93.17,0,12.27", "0.9659,0,0.2588") +
                    CurvedPath("a", "b", rad, arc);
            break;
        default:
            text += " info1=\"" + Num(len) + "\" info0=\"" + Num(rad) + "\" info2=\"" + Num(arc) +
                    "\" remark=\"Weiche links\">\r" + Connector("a", "0,0,0", "-1,0,0") +
                    Connector("b", Num(len) + ",0,0", "1,0,0") +
                    Connector("c", "93.17,0,12.27", "0.9659,0,0.2588") + StraightPath("a", "b", len) +
                    CurvedPath("a", "c", rad, arc) + Setting("gerade", "a", "b") +
                    Setting("abzweig", "a", "c");
            break;
    }
    return text + "\t</Rail>\r";
}

std::string CatalogueText(int catalogue) {
    // The manufacturer text cycles through 12 values.
    std::string text = "<Module name=\"Katalog " + std::to_string(catalogue) +
                       "\" manufacturer=\"Hersteller " + std::to_string(catalogue % 12) +
                       "\" system=\"1:87 HO\" author=\"bench\" tracksize=\"16.5\" "
                       "bedding=\"true\" remarks=\"generated\">\r";
    for (int piece = 0; piece < kPiecesPerCatalogue; ++piece) {
        text += PieceText(catalogue, piece);
    }
    return text + "</Module>\r";
}

// An installation folder and a documents folder below the temporary folder,
// filled once for the whole run.
class TBenchInstallation {
  public:
    // The process id in the folder name keeps concurrent runs from sharing files.
    TBenchInstallation()
        : root(fs::temp_directory_path() / ("loxel-bench-modules-" + std::to_string(::getpid()))) {
        const fs::path install = root / "install";
        const fs::path documents = root / "documents";
        const fs::path userModules = documents / "Tarvik" / "Loxel4" / "Modules";
        fs::create_directories(install / "Modules");
        fs::create_directories(userModules);
        fs::create_directories(documents / "Tarvik" / "Loxel4" / "Settings");
        // The documents folder and the program folder are redirected before any scan, so the scan
        // sees only the generated catalogues.
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        SetProgramFolderOverride(install.string());
        for (int i = 0; i < kNofCatalogues; ++i) {
            const fs::path folder = i < kNofUserCatalogues ? userModules : install / "Modules";
            const std::string bytes = CatalogueText(i);
            // Binary mode writes the \r separators exactly as built. The byte total feeds the MB
            // counter.
            std::ofstream(folder / ("katalog" + std::to_string(i) + ".arf"), std::ios::binary) << bytes;
            totalBytes += bytes.size();
        }
        RegisterElementClasses();
    }
    // The library is cleared before the files go. The error_code overload of remove_all keeps a
    // failed removal from throwing out of the destructor.
    ~TBenchInstallation() {
        ClearModuleLibrary();
        SetProgramFolderOverride("");
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    TBenchInstallation(const TBenchInstallation&) = delete;
    TBenchInstallation& operator=(const TBenchInstallation&) = delete;

    fs::path root;
    std::size_t totalBytes = 0;
};

// The installation is built on the first call and destroyed at program exit, which removes the
// temporary folder.
TBenchInstallation& Installation() {
    static TBenchInstallation installation;
    return installation;
}

// Clearing the library is paused out of the timing, so each timed span covers ScanModules alone.
// Each scan must find all 200 catalogues.
void RunScans(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ClearModuleLibrary();
        state.ResumeTiming();
        ScanModules();
        if (ModuleCatalogue.Count() != kNofCatalogues) {
            state.SkipWithError("catalogue incomplete");
        }
    }
    // Clearing after the last iteration leaves the next benchmark an empty library.
    ClearModuleLibrary();
    state.counters["catalogues"] = kNofCatalogues;
    state.counters["MB"] = static_cast<double>(Installation().totalBytes) / 1e6;
}

// Installation() runs first so the folder override is in place before the cache file names are
// computed. The error_code forms ignore files that do not exist.
void BM_StartUpScanWithoutCache(benchmark::State& state) {
    Installation();
    std::error_code ec;
    fs::remove(ModuleCacheFileName(), ec);
    fs::remove(ModuleStampFileName(), ec);
    RunScans(state);
}

// One untimed scan writes the cache, so every timed scan finds it.
void BM_StartUpScanWithCache(benchmark::State& state) {
    Installation();
    ClearModuleLibrary();
    ScanModules();
    WriteModuleCache();
    RunScans(state);
}

}  // namespace

// Without-cache runs first. The cache written by the second benchmark stays in place until the
// folder is removed.
BENCHMARK(BM_StartUpScanWithoutCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpScanWithCache)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
