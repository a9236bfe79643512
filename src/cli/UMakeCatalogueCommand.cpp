/*
 * Implements make-catalogue. ReadTrackSystem reads a geometry table, BuildCatalogue turns it into
 * a catalogue element, and the element is saved to the output file. Left-out pieces and builder
 * notes go to err, prefixed with the table's file name. Leaving pieces out still writes the file
 * but yields exit code 1.
 */
#include "UMakeCatalogueCommand.h"

#include <filesystem>
#include <memory>
#include <ostream>

#include "UCatalogueGenerator.h"
#include "UCliFiles.h"
#include "UModules.h"
#include "UTrackGeometry.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

std::string Basename(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

int RunMakeCatalogue(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // args.at throws when fewer than two arguments arrive, so the caller must pass both file
    // names.
    const std::string& table = args.at(0);
    const std::string& outFile = args.at(1);
    auto report = [&err, &table](const std::string& line) {
        err << "planner-cli: " << Basename(table) << ": " << line << '\n';
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(table, ec)) {
        err << "planner-cli: no such file: " << table << '\n';
        return kExitUsage;
    }
    TTrackSystem system;
    std::string error;
    std::vector<std::string> leftOut;
    if (!ReadTrackSystem(table, system, error, leftOut)) {
        // On a read failure the left-out lines are reported before the error itself.
        for (const std::string& line : leftOut) report(line);
        err << "planner-cli: " << error << '\n';
        return kExitProblem;
    }
    std::vector<std::string> notes;
    std::unique_ptr<TElement> root(
        BuildCatalogue(system, GetStandardGauges(), Basename(table), notes, error));
    for (const std::string& line : leftOut) report(line);
    for (const std::string& line : notes) report(line);
    if (!root) {
        report(error);
        return kExitProblem;
    }
    if (!SaveElementFileForCli(outFile, root.get(), err)) {
        return kExitProblem;
    }
    out << "wrote " << outFile << ": " << root->GetAttributeValue("name") << ", " << root->GetNofSubElements()
        << " pieces" << (leftOut.empty() ? "" : ", " + std::to_string(leftOut.size()) + " left out") << '\n';
    // Exit code 1 when any piece was left out, although the catalogue file was written.
    return leftOut.empty() ? kExitOk : kExitProblem;
}
