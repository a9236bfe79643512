#pragma once

#include <string>
#include <vector>

// Converting a track parameter file of the free layout CAD program (see
// UXtpReader.h) into catalogue files in a folder: one catalogue per scale and
// maker in the file. The command-line tool and the planner's "convert
// modules" command both go through here, so both name and write the
// catalogues alike.

struct TXtpCatalogueWritten {
    std::string file;  // the catalogue file written
    std::string name;  // the catalogue's name, as module lists show it
    int pieces = 0;
    int routes = 0;
};

struct TXtpImportResult {
    // False when the file could not be read or is not a parameter file;
    // error then says why, and nothing was written.
    bool read = false;
    std::string error;
    // A catalogue could not be built or written (see messages).
    bool failed = false;
    std::vector<TXtpCatalogueWritten> written;
    int piecesRead = 0;
    int routes = 0;
    // What was skipped and why, as one line ("3 structure, 1 rolling stock"),
    // "nothing" when nothing was.
    std::string skipped;
    // One line for every piece left out, every note of the generator and
    // every catalogue that failed, each naming what it is about.
    std::vector<std::string> messages;
};

// Converts input into catalogues in folder (created when missing). A name
// that an installed catalogue from another file, or another catalogue of
// the same file, already uses is written as "Name (file)" instead, so that no
// import overwrites another; re-importing a file replaces its own earlier
// catalogues. The module catalogue must be initialised (the names are checked
// against it); the caller rescans the folder to offer the new catalogues.
TXtpImportResult ImportXtpFile(const std::string& input, const std::string& folder);

// A file name for a catalogue named name: letters, digits, blanks and
// "()+-._," kept, everything else (path delimiters above all) replaced by
// "_", no leading dot, at most 120 bytes, ending in ".arf".
std::string CatalogueFileName(const std::string& name);
