/*
 * Runs the built planner-cli binary through a shell to export the catalogue web pages into a
 * scratch folder, then walks the de, en and fr page folders. Each HTML page is linted with xmllint
 * when that tool exists, and each local link or script source must name an existing file or an
 * anchor on the same page. When node exists, the geometry scripts and the viewer must also pass
 * its syntax check. A second test checks the exit codes for a folder that cannot be created, one
 * whose parents must be made, and a missing argument.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

// planner-cli modules-web on the catalogues of the build tree's installation:
// the pages are valid HTML for libxml2's parser, and every link and script of
// every page leads to a file that the export wrote.

namespace {

namespace fs = std::filesystem;

struct TRun {
    int code = -1;
    std::string output;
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

// Single quotes keep paths with spaces as one shell word.
std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns each %XX into the byte with that hexadecimal value, so "a%20b" becomes "a b" and links to
// files with spaces in their names match the files on disk.
std::string PercentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

class PlannerCliModulesWeb : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep the folders of parallel or repeated runs apart.
        dir = fs::temp_directory_path() / ("loxel-web-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // Owner permissions are restored before removal, and both calls take an error_code so
        // TearDown never throws.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    TRun ModulesWeb(const fs::path& folder) {
        return RunShell(Quote(fs::path(LOXEL_BIN_DIR) / "planner-cli") + " modules-web " + Quote(folder));
    }
    fs::path dir;
};

TEST_F(PlannerCliModulesWeb, PagesAreValidAndEveryLinkLeadsToAFile) {
    const fs::path web = dir / "web";
    const TRun r = ModulesWeb(web);
    ASSERT_EQ(r.code, 0) << r.output;
    // Linting is skipped, not failed, on machines without xmllint.
    const bool haveXmllint = std::system("command -v xmllint >/dev/null 2>&1") == 0;
    const std::regex link(R"re((?:href|src)="([^"]*)")re");
    const std::regex anchor(R"re(<a name="([^"]*)")re");
    int pages = 0;
    int links = 0;
    for (const char* language : {"de", "en", "fr"}) {
        ASSERT_TRUE(fs::is_regular_file(web / language / "index.html")) << language;
        for (const auto& entry : fs::directory_iterator(web / language)) {
            if (entry.path().extension() != ".html") {
                continue;
            }
            ++pages;
            if (haveXmllint) {
                const TRun lint = RunShell("xmllint --html --noout " + Quote(entry.path()));
                EXPECT_EQ(lint.code, 0) << entry.path();
                EXPECT_EQ(lint.output, "") << entry.path();
            }
            const std::string html = ReadAll(entry.path());
            std::set<std::string> anchors;
            for (std::sregex_iterator a(html.begin(), html.end(), anchor), end; a != end; ++a) {
                anchors.insert((*a)[1]);
            }
            for (std::sregex_iterator m(html.begin(), html.end(), link), end; m != end; ++m) {
                const std::string target = (*m)[1];
                // External links are neither followed nor counted.
                if (target.starts_with("http:") || target.starts_with("https:") ||
                    target.starts_with("mailto:")) {
                    continue;
                }
                ++links;
                if (target.starts_with("#")) {
                    // A link made of a fragment alone must match an <a name> on the same page.
                    EXPECT_TRUE(anchors.count(target.substr(1)) != 0) << target << " in " << entry.path();
                    continue;
                }
                // The fragment is cut off, the rest percent-decoded, and the result taken relative
                // to the page's own folder.
                const fs::path file =
                    entry.path().parent_path() / PercentDecoded(target.substr(0, target.find('#')));
                EXPECT_TRUE(fs::is_regular_file(file)) << target << " in " << entry.path();
            }
        }
    }
    // An overview and one page per installed catalogue in each language.
    EXPECT_GE(pages, 3 * 2);
    // More links than pages means the pages, taken together, link onward and are not just stubs.
    EXPECT_GT(links, pages);
    EXPECT_FALSE(ReadAll(web / "de" / "modules.txt").empty());

    // The geometry files and the viewer are scripts a browser can run.
    if (std::system("command -v node >/dev/null 2>&1") == 0) {
        int scripts = 0;
        for (const auto& entry : fs::directory_iterator(web / "json" / "1.0")) {
            const fs::path copy = dir / "check.js";
            // Each geometry file is copied to the same check.js, overwritten each round, and node
            // checks that copy.
            fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
            const TRun check = RunShell("node --check " + Quote(copy));
            EXPECT_EQ(check.code, 0) << entry.path() << ": " << check.output;
            ++scripts;
        }
        EXPECT_GE(scripts, 2);
        const TRun viewer = RunShell("node --check " + Quote(web / "scripts" / "rail_geometry_viewer.js"));
        EXPECT_EQ(viewer.code, 0) << viewer.output;
    }
}

TEST_F(PlannerCliModulesWeb, UnwritableFolderIsRefused) {
    std::ofstream(dir / "file") << "x";
    const TRun r = ModulesWeb(dir / "file" / "web");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("cannot write"), std::string::npos) << r.output;
    // A folder whose parents do not exist yet is created rather than refused.
    EXPECT_EQ(ModulesWeb(dir / "a" / "b").code, 0);
    // With no folder argument the command exits with the usage code 2.
    EXPECT_EQ(RunShell(Quote(fs::path(LOXEL_BIN_DIR) / "planner-cli") + " modules-web").code, 2);
}

}  // namespace
