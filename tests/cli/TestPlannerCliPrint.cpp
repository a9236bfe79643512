/*
 * Prints plans to PDF by running the built planner-cli binary in a shell on Qt's offscreen
 * platform, then inspects the files with poppler's pdfinfo, pdftoppm and pdftotext. The fixture
 * skips every test when those tools are missing; otherwise it makes a scratch folder holding a
 * 1000 mm straight and a text element, and removes the folder afterwards. The tests cover paper
 * size and page count per scale, a pixel measurement of the printed metre, the texts on the pages,
 * refusals that leave no file behind, printing a selection, and replacing an existing file without
 * leftovers.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// planner-cli print, run as the program itself, its PDF files read by
// poppler's tools: page count and size, and the printed length of a straight
// of one metre at 1:1 measured on the pages.

namespace {

namespace fs = std::filesystem;

// command -v exits with 0 only when the shell finds the name; all its output is discarded.
bool HasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct TRun {
    int code = -1;
    std::string output;  // stdout and stderr
};

TRun RunShell(const std::string& command) {
    TRun r;
    // stderr is merged into the pipe so output holds both streams; if popen fails the result keeps
    // code -1.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return r;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        r.output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    // A child ended by a signal has no exit status and is reported as -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string WithoutBlanks(std::string s) {
    std::erase(s, ' ');
    return s;
}

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

// A greyscale page as pdftoppm writes it (binary PGM).
struct TGreyPage {
    int width = 0;
    int height = 0;
    std::string pixels;

    bool Dark(int x, int y) const {
        // Pixels are row-major with one byte each; grey values below 160 of 255 count as ink.
        return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]) < 160;
    }
    // Runs [start, end) of columns with a dark pixel in the rows y0..y1.
    std::vector<std::pair<int, int>> DarkRuns(int y0, int y1) const {
        std::vector<std::pair<int, int>> runs;
        int start = -1;
        // x runs one past the last column, where no row is sampled and dark stays false, so a run
        // touching the right edge is still closed: dark columns 5 to 9 of a page 10 pixels wide
        // give the pair (5, 10).
        for (int x = 0; x <= width; ++x) {
            bool dark = false;
            for (int y = y0; x < width && y < y1 && !dark; ++y) {
                dark = Dark(x, y);
            }
            if (dark && start < 0) {
                start = x;
            } else if (!dark && start >= 0) {
                runs.emplace_back(start, x);
                start = -1;
            }
        }
        return runs;
    }
};

std::optional<TGreyPage> ReadPgm(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string magic;
    TGreyPage page;
    int maxValue = 0;
    // Only binary greyscale PGM with a maximum value of 255 is accepted, which matches the single
    // byte per pixel that Dark reads.
    if (!(in >> magic >> page.width >> page.height >> maxValue) || magic != "P5" || maxValue != 255) {
        return std::nullopt;
    }
    // Skips the single whitespace byte that ends the header, so the read starts at the first
    // pixel.
    in.get();
    page.pixels.resize(static_cast<std::size_t>(page.width) * page.height);
    if (!in.read(page.pixels.data(), static_cast<std::streamsize>(page.pixels.size()))) {
        return std::nullopt;
    }
    return page;
}

class PlannerCliPrint : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HasProgram("pdfinfo") || !HasProgram("pdftoppm") || !HasProgram("pdftotext")) {
            GTEST_SKIP() << "poppler-utils are not installed (scripts/install-deps.sh --tests)";
        }
        dir = fs::temp_directory_path() / ("loxel-print-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The straight runs 1000 mm along x from the origin; the text at x = 320 mm is what the
        // third page must show.
        straight =
            Write("straight.arf",
                  "<Plan author=\"Anna\">\r\t<LSeg name=\"1\" pos=\"0,0,0\" dir=\"1,0,0\" len=\"1000\"/>\r"
                  "\t<Text name=\"2\" text=\"Bahnhof\" size=\"-40\" pos=\"320,0,100\"/>\r</Plan>\r");
    }
    void TearDown() override {
        // dir stays empty when SetUp skipped the test, and then there is nothing to remove.
        if (!dir.empty()) {
            fs::remove_all(dir);
        }
    }
    fs::path Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    TRun Print(const fs::path& plan, const fs::path& out, const std::string& options) {
        // The offscreen platform lets the program draw without a display.
        return RunShell("QT_QPA_PLATFORM=offscreen " + Quote(fs::path(LOXEL_BIN_DIR) / "planner-cli") +
                        " print " + Quote(plan) + " " + Quote(out) + " " + options);
    }
    std::string Info(const fs::path& pdf) { return RunShell("pdfinfo " + Quote(pdf)).output; }
    // The files left in the folder besides the plans.
    std::vector<std::string> Leftovers() const {
        // Lists every file that is not an .arf plan, such as a PDF or a temporary file left in the
        // folder.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() != ".arf") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    fs::path dir;
    fs::path straight;
};

TEST_F(PlannerCliPrint, PaperSizesAndPageCounts) {
    struct TCase {
        std::string options;
        std::string pages;
        std::string size;
    };
    const TCase cases[] = {
        {"", "Pages:           1", "Page size:       595 x 842 pts (A4)"},
        {"--scale 1:10", "Pages:           1", "Page size:       595 x 842 pts (A4)"},
        {"--scale 1:1", "Pages:           6", "Page size:       595 x 842 pts (A4)"},
        {"--scale 1 --paper A3", "Pages:           4", "Page size:       842 x 1191 pts (A3)"},
        {"--paper letter --scale 2", "Pages:           3", "Page size:       612 x 792 pts (letter)"},
    };
    int i = 0;
    for (const TCase& c : cases) {
        // Each case writes its own file, so a run that fails to write cannot be hidden by an
        // earlier PDF.
        const fs::path out = dir / ("plan" + std::to_string(i++) + ".pdf");
        const TRun r = Print(straight, out, c.options);
        ASSERT_EQ(r.code, 0) << c.options << ": " << r.output;
        const std::string info = Info(out);
        EXPECT_NE(info.find(c.pages), std::string::npos) << c.options << ":\n" << info;
        EXPECT_NE(info.find(c.size), std::string::npos) << c.options << ":\n" << info;
        // The document title that pdfinfo shows must name the plan file.
        EXPECT_NE(info.find("LOXEL - straight.arf"), std::string::npos) << info;
    }
}

// The straight runs across six A4 sheets (190 mm printable each, 10 mm
// margins). Rasterised at 254 dots per inch one pixel is 0.1 mm: the part on
// the first sheet, four full widths and the part on the last sheet add up to
// the straight's length.
TEST_F(PlannerCliPrint, MetreStraightAtOneToOneMeasuresOneMetre) {
    const fs::path out = dir / "metre.pdf";
    ASSERT_EQ(Print(straight, out, "--scale 1:1").code, 0);
    // At 254 dots per inch one pixel is 0.1 mm, so an A4 page is 2100 pixels wide; pdftoppm writes
    // page-1.pgm to page-6.pgm.
    ASSERT_EQ(RunShell("pdftoppm -r 254 -gray " + Quote(out) + " " + Quote(dir / "page")).code, 0);
    std::vector<TGreyPage> pages;
    for (int p = 1; p <= 6; ++p) {
        const std::optional<TGreyPage> page = ReadPgm(dir / ("page-" + std::to_string(p) + ".pgm"));
        ASSERT_TRUE(page.has_value()) << p;
        ASSERT_EQ(page->width, 2100);
        pages.push_back(*page);
    }
    // The straight is the row with the most ink on the second sheet, which
    // it crosses from edge to edge.
    const TGreyPage& second = pages[1];
    int lineRow = 0;
    int mostInk = 0;
    // Sums the dark pixels of each row; the row with the most is taken as the straight's row.
    for (int y = 0; y < second.height; ++y) {
        int ink = 0;
        for (int x = 0; x < second.width; ++x) {
            ink += second.Dark(x, y) ? 1 : 0;
        }
        if (ink > mostInk) {
            mostInk = ink;
            lineRow = y;
        }
    }
    const auto runsOf = [&](int p) {
        // Samples a band of seven rows, three above the line row to three below, so a line a few
        // pixels thick still shows in that band.
        return pages[static_cast<std::size_t>(p)].DarkRuns(lineRow - 3, lineRow + 4);
    };
    // A sheet crossed from edge to edge shows the printable area.
    const auto crossed = runsOf(1);
    ASSERT_EQ(crossed.size(), 1u);
    const int left = crossed[0].first;
    const int right = crossed[0].second;
    // 1900 pixels is the 190 mm printable width, give or take 2 pixels.
    EXPECT_NEAR(right - left, 1900, 2);
    // First sheet: the straight ends at the right edge; last sheet: it
    // starts at the left edge.
    const auto first = runsOf(0);
    const auto last = runsOf(5);
    ASSERT_GE(first.size(), 1u);
    ASSERT_GE(last.size(), 1u);
    EXPECT_EQ(first.back().second, right);
    EXPECT_EQ(last.front().first, left);
    // The part on page 1 from its start to the right edge, plus four full printable widths, plus
    // the part on page 6 from the left edge to its end; 10000 pixels is 1000 mm.
    const int length = (right - first.back().first) + 4 * (right - left) + (last.front().second - left);
    EXPECT_NEAR(length, 10000, 5);  // 1000 mm +- 0.5 mm
    // The drawing ends at the printable area: nothing in the side margins.
    for (const TGreyPage& page : pages) {
        // Rows 100 to 2870 lie 10 mm to 287 mm down the page; every dark run there must stay
        // between the printable area's left and right edges.
        for (const auto& run : page.DarkRuns(100, 2870)) {
            EXPECT_GE(run.first, left);
            EXPECT_LE(run.second, right);
        }
    }
}

TEST_F(PlannerCliPrint, PagesCarryCoordinatesNumbersTextsAndInformation) {
    const fs::path out = dir / "texts.pdf";
    ASSERT_EQ(Print(straight, out, "--scale 1:1").code, 0);
    const std::string first = RunShell("pdftotext -f 1 -l 1 " + Quote(out) + " -").output;
    const std::string last = RunShell("pdftotext -f 6 -l 6 " + Quote(out) + " -").output;
    // The sheet labels A1 and F1 appear on the first and sixth pages; the plan's file name, author
    // and scale appear on the last page, and the author does not appear on the first.
    EXPECT_NE(first.find("A1"), std::string::npos) << first;
    EXPECT_NE(last.find("F1"), std::string::npos) << last;
    EXPECT_NE(last.find("straight.arf"), std::string::npos) << last;
    EXPECT_NE(last.find("Anna"), std::string::npos) << last;
    // Blanks are removed so that a scale printed as "1 : 1" matches too.
    EXPECT_NE(WithoutBlanks(last).find("1:1"), std::string::npos) << last;
    EXPECT_EQ(first.find("Anna"), std::string::npos) << first;
    // The text element at x = 320 mm lies on the third sheet (310 to 500 mm).
    const std::string third = RunShell("pdftotext -f 3 -l 3 " + Quote(out) + " -").output;
    EXPECT_NE(third.find("Bahnhof"), std::string::npos) << third;
}

TEST_F(PlannerCliPrint, BadInputWritesNothing) {
    // The empty plan has no elements; huge is a straight of 1000 m, which needs too many pages at
    // 1:0.1.
    const fs::path empty = Write("empty.arf", "<Plan>\r</Plan>\r");
    const fs::path huge = Write(
        "huge.arf", "<Plan>\r\t<LSeg name=\"1\" pos=\"0,0,0\" dir=\"1,0,0\" len=\"1000000\"/>\r</Plan>\r");
    struct TCase {
        fs::path plan;
        fs::path out;
        std::string options;
        int code;
        std::string message;
    };
    // Code 2 is for options or input files that cannot be used, and code 1 for plans or outputs
    // that can be read but not printed; each case also checks the message and that its PDF does
    // not exist.
    const TCase cases[] = {
        {empty, dir / "empty.pdf", "", 1, "is empty"},
        {straight, dir / "letters.pdf", "--scale 1:abc", 2, "--scale needs a scale"},
        {straight, dir / "zero.pdf", "--scale 1:0", 2, "--scale needs a scale"},
        {straight, dir / "paper.pdf", "--paper A0", 2, "--paper is A4, A3 or letter"},
        {straight, dir / "missing" / "plan.pdf", "", 1, "cannot write"},
        {dir / "nothing.arf", dir / "nothing.pdf", "", 2, "no such file"},
        {huge, dir / "huge.pdf", "--scale 1:0.1", 1, "too many pages"},
        {straight, dir / "unknown.pdf", "--selection 7", 1, "has no element named 7"},
        {straight, dir / "nonames.pdf", "--selection 1,,2", 2, "--selection needs element names"},
    };
    for (const TCase& c : cases) {
        const TRun r = Print(c.plan, c.out, c.options);
        EXPECT_EQ(r.code, c.code) << c.options << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(c.out)) << c.out;
    }
    // No partial PDF or temporary file may remain from any refused run.
    EXPECT_TRUE(Leftovers().empty());
}

// The selection alone is fitted and tiled: 100 mm of straight fit one A4
// sheet at 1:1 where the whole plan needs six.
TEST_F(PlannerCliPrint, SelectionPrintsOnlyTheNamedElements) {
    const fs::path two = Write("two.arf",
                               "<Plan>\r\t<LSeg name=\"1\" pos=\"0,0,0\" dir=\"1,0,0\" len=\"1000\"/>\r"
                               "\t<LSeg name=\"5\" pos=\"0,0,100\" dir=\"1,0,0\" len=\"100\"/>\r</Plan>\r");
    // Two straights: 1000 mm along x, and 100 mm at z = 100.
    ASSERT_EQ(Print(two, dir / "all.pdf", "--scale 1:1").code, 0);
    EXPECT_NE(Info(dir / "all.pdf").find("Pages:           6"), std::string::npos);
    // Selecting piece 5 alone fits its 100 mm onto one page; the order of the selected names (5,1)
    // does not change the result for both.
    const TRun r = Print(two, dir / "five.pdf", "--scale 1:1 --selection 5");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(Info(dir / "five.pdf").find("Pages:           1"), std::string::npos);
    ASSERT_EQ(Print(two, dir / "both.pdf", "--scale 1:1 --selection 5,1").code, 0);
    EXPECT_NE(Info(dir / "both.pdf").find("Pages:           6"), std::string::npos);
}

TEST_F(PlannerCliPrint, ExistingFileIsReplacedWhole) {
    // The old content is not a PDF; afterwards pdfinfo must read one page, and old.pdf must be the
    // only file besides the plans, so no copy or side file is left.
    const fs::path out = Write("old.pdf", "not a pdf");
    ASSERT_EQ(Print(straight, out, "").code, 0);
    EXPECT_NE(Info(out).find("Pages:           1"), std::string::npos);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"old.pdf"});
}

}  // namespace
