#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// planner-cli import FILE OUT.arf: a plan of an older generation (".lxp"),
// an older module file (".mdl", written as a catalogue) or an outline
// (".dxf", ".mib", ".3ds", written as a plan holding one group) as an element
// file. Prints what was kept and what was passed over. Returns 0 when the
// file was read and written, 1 when it could not be imported or written
// (nothing is written then), 2 for bad arguments or a missing file.
int RunImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

extern const char* const kImportUsage;
extern const char* const kImportSummary;
