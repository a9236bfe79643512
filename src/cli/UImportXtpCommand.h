#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// planner-cli import-xtp FILE.xtp [--out FOLDER]
// Converts a track parameter file of the free layout CAD program into our
// catalogues, one per scale and maker in the file, written into FOLDER (by
// default the user's module folder). Prints every catalogue written and how
// many files, pieces and routes were converted and what was skipped and why.
// Returns 0 when the file was converted (also when it holds no track), 1
// when it is not a parameter file or a catalogue cannot be written, 2 for
// bad arguments or a missing file.
int RunImportXtp(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kImportXtpUsage;
extern const char* const kImportXtpSummary;
