#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "UObject.h"

// Puts one downloaded update into its target folder: a file is copied under
// its target name, a ZIP archive is unpacked with its folders.
//
// Nothing reaches the target folder before the whole update is ready: the
// files are first written to a staging folder, and only when every one of
// them arrived intact are they moved into place (the files they replace are
// moved aside and brought back if a move fails). A failed or cancelled update
// therefore leaves the installation as it was.
//
// Names come from the server and from archives, so each is checked: a name
// that is absolute, contains "..", is a link or would land outside the
// target folder (through a linked folder, say) is refused with a log line,
// and the update is not installed.
class TUpdateInstaller : public TObject {
  public:
    // stagingFolder is emptied before and after every update.
    explicit TUpdateInstaller(std::filesystem::path stagingFolder);

    // The log of the assistant ("Protokoll").
    std::function<void(const std::string& line)> onLog;
    // Asked for each existing file the update would replace when version.dat
    // does not list the update; false keeps that file.
    std::function<bool(const std::string& targetPath)> confirmOverwrite;
    // An archive that would unpack to more than this is refused.
    std::uintmax_t maxUnpackedBytes = 2ull * 1024 * 1024 * 1024;

    // listed: version.dat already lists the update's target name, so files
    // are replaced without asking.
    bool InstallFile(const std::filesystem::path& downloaded, const std::filesystem::path& targetFolder,
                     const std::string& targetName, bool listed);
    bool InstallZip(const std::filesystem::path& archive, const std::filesystem::path& targetFolder,
                    bool listed);

  private:
    struct TStaged {
        std::vector<std::filesystem::path> files;    // relative to the staging and the target folder
        std::vector<std::filesystem::path> folders;  // folders of the archive, also empty ones
    };

    bool PrepareStaging();
    void RemoveStaging();
    std::filesystem::path StagedFiles() const { return staging / "files"; }
    std::filesystem::path Backups() const { return staging / "backup"; }
    bool CheckedTarget(const std::filesystem::path& targetFolder, std::string_view name,
                       std::filesystem::path& relative);
    bool UnpackToStaging(const std::filesystem::path& archive, const std::filesystem::path& targetFolder,
                         TStaged& staged);
    void DropDeclinedFiles(const std::filesystem::path& targetFolder, bool listed, TStaged& staged);
    bool MoveIntoPlace(const std::filesystem::path& targetFolder, const TStaged& staged);
    void Log(const std::string& line) const;

    std::filesystem::path staging;
};

// The name with "\" read as "/", "." and empty parts dropped; false when it is
// empty, absolute (also "C:..." and "\\server"), or has a ".." part.
bool SafeRelativeName(std::string_view name, std::filesystem::path& relative);
// Whether folder / relative stays inside folder after every existing link on
// the way is followed.
bool LandsInside(const std::filesystem::path& folder, const std::filesystem::path& relative);
