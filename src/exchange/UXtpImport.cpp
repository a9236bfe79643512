/*
 * Converts one track parameter file into catalogue files, one for each track system that
 * ReadXtpFile finds in it. Each system is built into an element tree by BuildCatalogue and given a
 * name and target file that no installed catalogue from another file and no earlier catalogue of
 * this run already holds. It is then written with a backup kept. The result gathers the reader's
 * counts and problems, the generator's notes, write failures, and a tally of pieces and routes per
 * written file.
 */
#include "UXtpImport.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string_view>

#include "UCatalogueGenerator.h"
#include "UElements.h"
#include "UFileWriter.h"
#include "UModules.h"
#include "UXtpReader.h"

namespace {

// Counted in bytes, not characters, and applied before ".arf" is added.
constexpr std::size_t kMaxCatalogueFileNameBytes = 120;

// Routes are the sub-elements of class "Path" under each piece element; the total feeds both
// result.routes and the written entry.
int CountRoutes(const TElement* catalogue) {
    int routes = 0;
    for (int i = 0; i < catalogue->GetNofSubElements(); ++i) {
        const TElement* piece = catalogue->GetSubElement(i);
        for (int k = 0; k < piece->GetNofSubElements(); ++k)
            routes += piece->GetSubElement(k)->className == "Path" ? 1 : 0;
    }
    return routes;
}

// Joins every skipped entry as "count reason", separated by commas, in the order the library holds
// them.
std::string SkippedSummary(const TXtpLibrary& library) {
    std::string text;
    for (const auto& [reason, count] : library.skipped) {
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + reason;
    }
    return text.empty() ? "nothing" : text;
}

// False unless both paths name one existing file; any filesystem error, including a missing file,
// counts as different.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// The "remarks" of the catalogue in file, empty when it cannot be read.
std::string RemarksOfFile(const std::string& file) {
    TElement* root = nullptr;
    // Ownership passes to owned right away, so the loaded tree is freed on every path; a null root
    // gives empty remarks.
    LoadElementFile(file, root);
    std::unique_ptr<TElement> owned(root);
    return owned ? owned->GetAttributeValue("remarks") : std::string();
}

// A catalogue of this name exists elsewhere, or the target file holds a
// catalogue made from another source: the libraries of several files share
// titles ("Atlas O 2 Rail"), and one must not overwrite the other.
bool NameTaken(const std::string& name, const std::string& target, const std::string& remarks) {
    // The planner tells catalogues apart by name without regard to case.
    const TModuleInfoList installed = GetModuleInfos();
    int index = 0;
    // An installed catalogue of this name in a different file blocks the name; one whose file is
    // this very target is judged by its remarks below instead.
    if (installed.Find(name, index) && !SameFile(installed.Objects(index)->filename, target))
        return true;
    std::error_code ec;
    if (!std::filesystem::exists(target, ec))
        return false;
    const std::string existing = RemarksOfFile(target);
    // An existing target is replaced only when its remarks equal the new catalogue's and are not
    // empty; a file that cannot be read, or has no remarks, is never overwritten.
    return existing.empty() || existing != remarks;
}

}  // namespace

// For example, "Atlas O 2 Rail" stays "Atlas O 2 Rail.arf", while "HO/N: Code 80" becomes "HO_N_
// Code 80.arf". Bytes of 0x80 and up are kept, so UTF-8 letters pass unchanged.
std::string CatalogueFileName(const std::string& name) {
    std::string file;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                          u >= 0x80 || std::string_view(" ()+-._,").find(c) != std::string_view::npos;
        file += keep ? c : '_';
    }
    while (!file.empty() && (file.front() == '.' || file.front() == ' ')) file.erase(file.begin());
    if (file.size() > kMaxCatalogueFileNameBytes) {
        file.resize(kMaxCatalogueFileNameBytes);
        // Never cut a character of several bytes in two.
        while (!file.empty() && (static_cast<unsigned char>(file.back()) & 0xC0) == 0x80) file.pop_back();
        if (!file.empty() && static_cast<unsigned char>(file.back()) >= 0xC0)
            file.pop_back();
    }
    if (file.empty())
        file = "catalogue";
    return file + ".arf";
}

TXtpImportResult ImportXtpFile(const std::string& input, const std::string& folder) {
    TXtpImportResult result;
    TXtpLibrary library;
    if (!ReadXtpFile(input, library, result.error))
        return result;
    result.read = true;
    result.piecesRead = library.piecesRead;
    result.skipped = SkippedSummary(library);
    result.messages = library.problems;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::vector<std::string> labels = GetStandardGauges();
    const std::filesystem::path source(input);
    std::set<std::string> targets;
    for (const TTrackSystem& system : library.systems) {
        // Each system's own scale label is offered to BuildCatalogue beside the standard gauges.
        std::vector<std::string> withOwn = labels;
        withOwn.push_back(system.scale);
        std::vector<std::string> notes;
        std::string error;
        std::unique_ptr<TElement> catalogue(
            BuildCatalogue(system, withOwn, source.filename().string(), notes, error));
        for (const std::string& note : notes) result.messages.push_back(system.system + ": " + note);
        if (!catalogue) {
            result.messages.push_back(system.system + ": " + error);
            result.failed = true;
            continue;
        }
        const std::string remarks = catalogue->GetAttributeValue("remarks");
        std::string name = system.system;
        std::string target;
        // The first try uses the system's name. Each later try adds the input's stem: "Name
        // (file)", then "Name (file 2)", "Name (file 3)" and so on, until both the file and the
        // name are free.
        for (int n = 1;; ++n) {
            target = (std::filesystem::path(folder) / CatalogueFileName(name)).string();
            // targets keeps two systems of this run from mapping to one file, for example names
            // that differ only in characters that CatalogueFileName turns into "_".
            if (targets.count(target) == 0 && !NameTaken(name, target, remarks))
                break;
            name =
                system.system + " (" + source.stem().string() + (n > 1 ? " " + std::to_string(n) : "") + ")";
        }
        targets.insert(target);
        catalogue->SetAttribute("name", name);
        // The name is set before the bytes are made, so the file carries the name chosen above.
        const TFileWriteResult saved = WriteFileReplacing(target, ElementFileBytes(catalogue.get(), false),
                                                          TFileWriteOptions{.keepBackup = true});
        if (!saved.ok) {
            result.messages.push_back("cannot write " + target + ": " + saved.reason);
            result.failed = true;
            continue;
        }
        // Only catalogues that were written count towards the routes and the written list.
        const int routes = CountRoutes(catalogue.get());
        result.routes += routes;
        result.written.push_back({target, name, catalogue->GetNofSubElements(), routes});
    }
    return result;
}
