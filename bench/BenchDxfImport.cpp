// Importing a 10 MB DXF drawing as an outline (lines, light-weight polylines
// and 3D faces, as a room drawing exported from a CAD program holds them).
// The peer is ezdxf (python3-ezdxf), the library a user would read DXF with:
// its time to read the same file is printed beside, measured once.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "UDXFImporter.h"
#include "UElements.h"
#include "URegisterElements.h"

namespace {

namespace fs = std::filesystem;

// Appends one DXF group: the code on one line and the value on the next, each ended by CR LF.
void Pair(std::string& text, int code, double value) {
    text += std::to_string(code) + "\r\n" + std::to_string(value) + "\r\n";
}

// About 10 MB: many walls as lines, some polylines, some faces.
std::string Drawing() {
    std::string text = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    // Entities are added until the text reaches 10 MiB; x cycles through 0 to 999 and y rises by
    // 0.001 per entity, so i = 2500 gives x 500 and y 2.5.
    for (int i = 0; text.size() < 10u * 1024u * 1024u; ++i) {
        const double x = i % 1000;
        const double y = i / 1000.0;
        // One entity in ten is a four-vertex light-weight polyline and one in ten a 3D face; the
        // other eight are lines on layer Wand.
        if (i % 10 == 0) {
            text +=
                "0\r\nLWPOLYLINE\r\n100\r\nAcDbEntity\r\n8\r\n0\r\n100\r\nAcDbPolyline\r\n90\r\n4\r\n70\r\n0"
                "\r\n"
                "43\r\n0.0\r\n";
            for (int k = 0; k < 4; ++k) {
                Pair(text, 10, x + k);
                Pair(text, 20, y + k % 2);
            }
        } else if (i % 10 == 1) {
            text += "0\r\n3DFACE\r\n8\r\n0\r\n";
            // A 3D face gives its four corners through codes 10-13, 20-23 and 30-33.
            for (int k = 0; k < 4; ++k) {
                Pair(text, 10 + k, x + k);
                Pair(text, 20 + k, y);
                Pair(text, 30 + k, k * 0.5);
            }
        } else {
            text += "0\r\nLINE\r\n8\r\nWand\r\n";
            Pair(text, 10, x);
            Pair(text, 20, y);
            Pair(text, 30, 0);
            Pair(text, 11, x + 1);
            Pair(text, 21, y + 2);
            Pair(text, 31, 0);
        }
    }
    return text + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

const fs::path& DrawingFile() {
    // The drawing is built and written only on first use, to a file named after the process id, so
    // the benchmark, the peer timing and the final removal all share one path.
    static const fs::path file = [] {
        const fs::path path =
            fs::temp_directory_path() / ("loxel-bench-" + std::to_string(::getpid()) + ".dxf");
        std::ofstream(path, std::ios::binary) << Drawing();
        return path;
    }();
    return file;
}

void PrintPeerTime(const fs::path& file) {
    // The file name is put in single quotes for the shell, and standard error is discarded, so a
    // missing module only leaves the output empty.
    const std::string command =
        "/usr/bin/python3 -c 'import sys, time, ezdxf\n"
        "t = time.perf_counter()\n"
        "ezdxf.readfile(sys.argv[1])\n"
        "print(\"%.3f\" % (time.perf_counter() - t))' '" +
        file.string() + "' 2>/dev/null";
    std::string seconds;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[64] = {};
        // Only the first line, the printed seconds, is read, and its line ending is trimmed.
        if (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            seconds = buffer;
            while (!seconds.empty() && (seconds.back() == '\n' || seconds.back() == '\r')) {
                seconds.pop_back();
            }
        }
        pclose(pipe);
    }
    // An empty result is reported as ezdxf not being installed, which also covers a missing
    // python3.
    std::printf("ezdxf reads the same %.1f MB file in %s", static_cast<double>(fs::file_size(file)) / 1e6,
                seconds.empty() ? "(python3-ezdxf is not installed)\n" : (seconds + " s\n").c_str());
}

void BM_ImportDxf10MB(benchmark::State& state) {
    // The element classes are registered before CreateElement("Group") is called.
    RegisterElementClasses();
    const fs::path& file = DrawingFile();
    for (auto _ : state) {
        // A fresh group and importer are made in each iteration, so no elements pile up across
        // runs.
        std::unique_ptr<TElement> group(CreateElement("Group"));
        TDXFImporter importer;
        importer.Import(file.string(), group.get());
        benchmark::DoNotOptimize(group->GetNofSubElements());
        state.counters["elements"] = importer.segments + importer.triangles;
    }
}
// Three iterations only, because each one imports the whole 10 MB drawing.
BENCHMARK(BM_ImportDxf10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The peer is timed once, after all benchmarks have run, and outside every timed loop.
    PrintPeerTime(DrawingFile());
    std::error_code ignored;
    fs::remove(DrawingFile(), ignored);
    benchmark::Shutdown();
    return 0;
}
