/*
 * Implements import-xtp. The arguments give one input file and an optional output folder. The
 * input must exist, and the catalogue session is opened before ImportXtpFile converts the file.
 * Importer messages go to err; each written catalogue and a closing tally go to out. Exit code 2
 * means bad usage, 1 an unreadable file or a failed write, and 0 success, even when the file holds
 * no track.
 */
#include "UImportXtpCommand.h"

#include <ostream>

#include "UCliCatalogue.h"
#include "UCliFiles.h"
#include "USettings.h"
#include "UXtpImport.h"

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

}  // namespace

int RunImportXtp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string input;
    std::string folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --out takes the next argument as the folder, and a repeated --out overrides the earlier
        // one. A trailing --out with no value falls through to the usage error because it starts
        // with "--".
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
    // The catalogue session is held until the function returns, so it exists for the whole import.
    TCliCatalogue installed(err, false);
    // Without --out the catalogues go to the user's module folder.
    if (folder.empty())
        folder = GetDataFolder(dfModules, false);
    const TXtpImportResult result = ImportXtpFile(input, folder);
    if (!result.read) {
        err << "planner-cli: " << result.error << '\n';
        return kExitProblem;
    }
    for (const std::string& line : result.messages) err << "planner-cli: " << line << '\n';
    for (const TXtpCatalogueWritten& catalogue : result.written) {
        out << "wrote " << catalogue.file << ": " << catalogue.name << ", " << catalogue.pieces << " pieces, "
            << catalogue.routes << " routes\n";
    }
    const std::size_t written = result.written.size();
    out << input << ": " << written << " catalogue" << (written == 1 ? "" : "s") << ", " << result.piecesRead
        << " pieces and " << result.routes << " routes converted; skipped: " << result.skipped << '\n';
    // An input without pieces writes nothing and still exits 0. The note is left out when a write
    // failed, because that case ends with exit code 1.
    if (written == 0 && !result.failed)
        out << input << ": holds no track pieces; nothing written\n";
    return result.failed ? kExitProblem : kExitOk;
}
