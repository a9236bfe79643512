#pragma once

#include <string>
#include <vector>

// The pictures scenery can wear: the texture files (".r16") of the user's
// picture folder and of the program's own, as the picture assignment dialog
// lists them, and the naming rules for converting a new one.

struct TPictureEntry {
    std::string shown;  // the user's pictures by name, the program's in brackets
    std::string file;   // full file name
};

// The ".r16" files of userFolder (shown by name) and of programFolder (shown
// as "[name]"), sorted by what is shown. A folder that does not exist adds
// nothing.
std::vector<TPictureEntry> ListPictures(const std::string& userFolder, const std::string& programFolder);

// The texture name proposed for a picture file: its file name with the
// extension ".r16".
std::string ProposedTextureName(const std::string& pictureFile);
// The file name for the name the user answered: ".r16" appended unless it
// already ends in ".r16" in any case. Empty when the answer is no plain file
// name (empty, ".", "..", or holding a folder separator), so that nothing is
// written outside the picture folder.
std::string TextureFileNameOf(const std::string& answer);
