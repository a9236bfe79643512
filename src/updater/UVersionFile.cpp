/*
 * Keeps the list of installed updates as name=version text lines, loaded from and saved to a file,
 * and decides whether an offered version beats the installed one. Every lookup goes through
 * IndexOf, which finds the first line whose name matches by SameTextAscii. VersionOf, Contains and
 * SetVersion build on it, so lines keep their file order and a new name is appended at the end.
 */
#include "UVersionFile.h"

#include <filesystem>
#include <system_error>

#include "UHelper.h"
#include "ULoxelLog.h"
#include "USettings.h"
#include "UUpdateList.h"
#include "UVectors.h"

bool TInstalledVersions::LoadFromFile(const std::string& fileName) {
    lines.clear();
    std::vector<std::string> read;
    switch (ReadAnsiTextLines(fileName, read)) {
        case TTextFileStatus::Ok:
            break;
        case TTextFileStatus::CannotOpen:
            // A file that cannot be opened counts as having no entries yet, so loading succeeds
            // with an empty list.
            return true;
        case TTextFileStatus::TooLarge:
        case TTextFileStatus::ReadError:
            AppLog.Add("Cannot read " + fileName + "; no update counts as installed.");
            return false;
    }
    // Lines without '=' are dropped, so blank or stray lines never become entries and are not
    // written back.
    for (std::string& line : read) {
        if (line.find('=') != std::string::npos) {
            lines.push_back(std::move(line));
        }
    }
    return true;
}

bool TInstalledVersions::SaveToFile(const std::string& fileName) const {
    // A fresh installation may not have its "Settings" folder yet.
    std::error_code ec;
    // The error code from this call is not reported; only the result of the write below decides
    // success.
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ec);
    if (!WriteAnsiTextLines(fileName, lines)) {
        AppLog.Add("Cannot write " + fileName);
        return false;
    }
    return true;
}

int TInstalledVersions::IndexOf(const std::string& targetName) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (SameTextAscii(NameOfLine(lines[i]), targetName)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool TInstalledVersions::Contains(const std::string& targetName) const {
    return IndexOf(targetName) >= 0;
}

std::string TInstalledVersions::VersionOf(const std::string& targetName) const {
    const int index = IndexOf(targetName);
    return index < 0 ? std::string() : ValueOfLine(lines[static_cast<std::size_t>(index)]);
}

void TInstalledVersions::SetVersion(const std::string& targetName, const std::string& version) {
    const int index = IndexOf(targetName);
    if (index < 0) {
        lines.push_back(targetName + "=" + version);
        return;
    }
    // The name keeps the spelling it was first stored with.
    std::string& line = lines[static_cast<std::size_t>(index)];
    line = NameOfLine(line) + "=" + version;
}

bool IsNewerVersion(const std::string& offered, bool installed, const std::string& installedVersion) {
    if (!installed) {
        return true;
    }
    const double offer = StrToFloatDefault(TrimBlanks(offered), 1.0);
    const double have = StrToFloatDefault(TrimBlanks(installedVersion), 0.0);
    // Both texts are compared as numbers, so "1.10" reads as 1.1 and is not newer than "1.9".
    return offer > have;
}
