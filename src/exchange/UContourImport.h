#pragma once

#include <memory>
#include <string>

class TElement;

// What an outline import made of a file: the element the plan window lets
// the user place (a "Wrapper" around one "Group" of segments and
// triangles), or nothing, with a summary of what was kept and passed over.
struct TContourImport {
    std::unique_ptr<TElement> wrapper;
    int segments = 0;
    int triangles = 0;
    int objects = 0;
    // Entity kinds passed over, "CIRCLE 3, TEXT 1", empty when none.
    std::string skipped;
};

// True for the extensions outline import reads (".dxf", ".mib", ".3ds", any case).
bool IsContourFile(const std::string& fileName);

// Reads a DXF (or ".MIB") or 3DS file into a new group inside a wrapper. No
// wrapper when the extension is none of these or the 3DS importer refused the
// file; a drawing without known entities gives an empty group.
TContourImport ImportContourFile(const std::string& fileName);
