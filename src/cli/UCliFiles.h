#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "UElements.h"

// Reading and writing files for the command-line tool: every problem becomes
// one line on stderr that names the file and the reason.

// false, with "cannot read FILE: reason" on err, when path is no readable
// regular file.
bool RequireInputFile(const std::string& path, std::ostream& err);

struct TElementDeleter {
    void operator()(TElement* e) const { delete e; }
};

struct TCliLoad {
    std::unique_ptr<TElement, TElementDeleter> root;
    TElementLoadReport report;
    bool ok = false;
    // Read without any fault, tolerated ones included.
    bool Clean() const { return ok && report.irregularities == 0; }
};

// Reads an element file with the reader's messages on err; when the file
// holds no element at all, says so on err ("the file is empty", ...).
// Notes of the log (a texture loaded) are echoed only when verbose.
TCliLoad LoadElementFileForCli(const std::string& file, std::ostream& err, bool verbose = false);

// Writes bytes through the program's file writer; false with
// "cannot write FILE: reason" on err.
bool WriteOutputFile(const std::string& file, std::string_view bytes, bool keepBackup, std::ostream& err);
bool SaveElementFileForCli(const std::string& file, const TElement* root, std::ostream& err);

// The catalogues that references in the plan name but that are not
// installed, each once, in the order they are first met.
std::vector<std::string> MissingCatalogues(const TElement* plan);
