#include "UImportXtpCommand.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>

#include "UCatalogueGenerator.h"
#include "UCliCatalogue.h"
#include "UCliFiles.h"
#include "UModules.h"
#include "USettings.h"
#include "UXtpReader.h"

const char* const kImportXtpUsage = "import-xtp FILE.xtp [--out FOLDER]";
const char* const kImportXtpSummary =
    "Converts a track parameter file (\".xtp\") of the free layout CAD program into catalogues, one per "
    "scale and maker in the file, written into FOLDER (default: the user's module folder, where the "
    "planner finds them). Every sectional piece is kept with its end points, its paths as routes and the "
    "switch settings they give; structures, rolling stock and drawing lines are skipped and counted. "
    "Prints each catalogue written, then how many pieces and routes were converted and what was skipped "
    "and why; pieces left out are named on stderr with file and line. Exit code 0 when the file was "
    "converted (also when it holds no track), 1 when it is not a parameter file or a catalogue cannot be "
    "written, 2 for bad arguments or a missing file.";

namespace {

constexpr int kExitOk = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;
constexpr std::size_t kMaxFileNameBytes = 120;

int CountRoutes(const TElement* catalogue) {
    int routes = 0;
    for (int i = 0; i < catalogue->GetNofSubElements(); ++i) {
        const TElement* piece = catalogue->GetSubElement(i);
        for (int k = 0; k < piece->GetNofSubElements(); ++k)
            routes += piece->GetSubElement(k)->className == "Path" ? 1 : 0;
    }
    return routes;
}

std::string SkippedSummary(const TXtpLibrary& library) {
    std::string text;
    for (const auto& [reason, count] : library.skipped) {
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + reason;
    }
    return text.empty() ? "nothing" : text;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// A catalogue of this name exists elsewhere, or the target file holds a
// catalogue made from another source: the libraries of several files share
// titles ("Atlas O 2 Rail"), and one must not overwrite the other.
bool NameTaken(const std::string& name, const std::string& target, const std::string& remarks,
               std::ostream& err) {
    // The planner tells catalogues apart by name without regard to case.
    const TModuleInfoList installed = GetModuleInfos();
    int index = 0;
    if (installed.Find(name, index) && !SameFile(installed.Objects(index)->filename, target))
        return true;
    std::error_code ec;
    if (!std::filesystem::exists(target, ec))
        return false;
    const TCliLoad existing = LoadElementFileForCli(target, err);
    return !existing.root || existing.root->GetAttributeValue("remarks") != remarks;
}

}  // namespace

std::string CatalogueFileName(const std::string& name) {
    std::string file;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                          u >= 0x80 || std::string_view(" ()+-._,").find(c) != std::string_view::npos;
        file += keep ? c : '_';
    }
    while (!file.empty() && (file.front() == '.' || file.front() == ' ')) file.erase(file.begin());
    if (file.size() > kMaxFileNameBytes) {
        file.resize(kMaxFileNameBytes);
        // Never cut a character of several bytes in two.
        while (!file.empty() && (static_cast<unsigned char>(file.back()) & 0xC0) == 0x80) file.pop_back();
        if (!file.empty() && static_cast<unsigned char>(file.back()) >= 0xC0)
            file.pop_back();
    }
    if (file.empty())
        file = "catalogue";
    return file + ".arf";
}

int RunImportXtp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string input;
    std::string folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            folder = args[++i];
        } else if (input.empty() && args[i].rfind("--", 0) != 0) {
            input = args[i];
        } else {
            err << "planner-cli: usage: planner-cli " << kImportXtpUsage << '\n';
            return kExitUsage;
        }
    }
    if (input.empty()) {
        err << "planner-cli: usage: planner-cli " << kImportXtpUsage << '\n';
        return kExitUsage;
    }
    if (!RequireInputFile(input, err))
        return kExitUsage;
    TCliCatalogue installed(err, false);
    if (folder.empty())
        folder = GetDataFolder(dfModules, false);
    TXtpLibrary library;
    std::string error;
    if (!ReadXtpFile(input, library, error)) {
        err << "planner-cli: " << error << '\n';
        return kExitProblem;
    }
    for (const std::string& line : library.problems) err << "planner-cli: " << line << '\n';
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<std::string> labels = GetStandardGauges();
    int routes = 0;
    int written = 0;
    bool failed = false;
    std::set<std::string> names;
    for (const TTrackSystem& system : library.systems) {
        std::vector<std::string> withOwn = labels;
        withOwn.push_back(system.scale);
        std::vector<std::string> notes;
        std::unique_ptr<TElement> catalogue(
            BuildCatalogue(system, withOwn, std::filesystem::path(input).filename().string(), notes, error));
        for (const std::string& note : notes) err << "planner-cli: " << system.system << ": " << note << '\n';
        if (!catalogue) {
            err << "planner-cli: " << system.system << ": " << error << '\n';
            failed = true;
            continue;
        }
        const std::string remarks = catalogue->GetAttributeValue("remarks");
        std::string name = system.system;
        std::string target;
        for (int n = 1;; ++n) {
            target = (std::filesystem::path(folder) / CatalogueFileName(name)).string();
            if (names.count(target) == 0 && !NameTaken(name, target, remarks, err))
                break;
            name = system.system + " (" + std::filesystem::path(input).stem().string() +
                   (n > 1 ? " " + std::to_string(n) : "") + ")";
        }
        names.insert(target);
        catalogue->SetAttribute("name", name);
        if (!SaveElementFileForCli(target, catalogue.get(), err)) {
            failed = true;
            continue;
        }
        const int pieceRoutes = CountRoutes(catalogue.get());
        routes += pieceRoutes;
        ++written;
        out << "wrote " << target << ": " << name << ", " << catalogue->GetNofSubElements() << " pieces, "
            << pieceRoutes << " routes\n";
    }
    out << input << ": " << written << " catalogue" << (written == 1 ? "" : "s") << ", " << library.piecesRead
        << " pieces and " << routes << " routes converted; skipped: " << SkippedSummary(library) << '\n';
    if (library.systems.empty())
        out << input << ": holds no track pieces; nothing written\n";
    return failed ? kExitProblem : kExitOk;
}
