/*
 * Collects the .r16 texture files of the user's and the program's picture folders into one sorted
 * list, and turns a picture file or a typed answer into a texture file name; nothing is kept
 * between calls.
 */
#include "UPictureList.h"

#include <algorithm>
#include <filesystem>

#include "UHelper.h"

namespace {

bool IsTextureFile(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    // The extension is compared lower-cased, so .R16 counts too; an entry whose type cannot be
    // read counts as no texture.
    return entry.is_regular_file(ec) && LowerCaseAscii(entry.path().extension().string()) == ".r16";
}

void AddFolder(const std::string& folder, bool bracketed, std::vector<TPictureEntry>& list) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!IsTextureFile(entry)) {
            continue;
        }
        const std::string name = entry.path().filename().string();
        list.push_back({bracketed ? "[" + name + "]" : name, entry.path().string()});
    }
}

}  // namespace

std::vector<TPictureEntry> ListPictures(const std::string& userFolder, const std::string& programFolder) {
    std::vector<TPictureEntry> list;
    AddFolder(userFolder, false, list);
    // A picture folder that is the program's own is listed once.
    std::error_code ec;
    // equivalent reports false, with ec set, when either folder is missing, so the program folder
    // is then still scanned.
    if (!std::filesystem::equivalent(userFolder, programFolder, ec)) {
        AddFolder(programFolder, true, list);
    }
    // The order is plain byte order: '[' sorts after capital letters and before small ones, so the
    // program's pictures land between the user's names with capital and with small initials.
    std::sort(list.begin(), list.end(),
              [](const TPictureEntry& a, const TPictureEntry& b) { return a.shown < b.shown; });
    return list;
}

std::string ProposedTextureName(const std::string& pictureFile) {
    return std::filesystem::path(pictureFile).filename().replace_extension(".r16").string();
}

std::string TextureFileNameOf(const std::string& answer) {
    if (answer.empty() || answer == "." || answer == ".." || answer.find('/') != std::string::npos ||
        answer.find('\\') != std::string::npos) {
        return {};
    }
    const std::string extension = std::filesystem::path(answer).extension().string();
    return LowerCaseAscii(extension) == ".r16" ? answer : answer + ".r16";
}
