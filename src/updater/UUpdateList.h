#pragma once

#include <string>
#include <vector>

#include "UObject.h"

// The texts the update server sends: the server configuration ("config.dat")
// and the update list ("german.rif" or the name the language gives).

// One offered update: five consecutive lines of the list's "[Updates]"
// section.
struct TUpdateInfo {
    std::string kind;
    std::string description;
    std::string targetName;
    std::string version;
    std::string downloadName;
};

// The sections of an update list, each optional, in the order the server
// writes them.
struct TUpdateList {
    std::vector<std::string> commands;  // name=value lines of "[Commands]"
    std::vector<std::string> links;     // name=URL lines of "[Links]"
    std::vector<TUpdateInfo> updates;   // in file order
    std::vector<std::string> message;   // the news text, line by line
};

// Reads the sections from the lines of an update list. A section out of order
// or unknown ends the reading; an incomplete last record is ignored.
TUpdateList ParseUpdateList(const std::vector<std::string>& lines);

// The value of name in a list of name=value lines (names compared without
// regard to ASCII case), or def when there is none.
std::string ValueOfName(const std::vector<std::string>& list, const std::string& name,
                        const std::string& def = {});
// The part of a name=value line before the first "=" (the whole line without
// one) and the part after it.
std::string NameOfLine(const std::string& line);
std::string ValueOfLine(const std::string& line);

// The data folder kind (TDataFolderKind) that updates of this kind go to;
// unknown kinds go to the program folder itself.
int TargetFolderKindOf(const std::string& kind);
