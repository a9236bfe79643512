/*
 * Installs a downloaded file or ZIP archive without leaving a half-done update behind. Every name
 * is first checked by SafeRelativeName and LandsInside, and the content is written under the
 * staging folder's "files" folder. DropDeclinedFiles then removes the files the user chose not to
 * overwrite. MoveIntoPlace moves each existing target into the "backup" folder and the staged file
 * into place, and it undoes every step taken so far when one move fails. PrepareStaging empties
 * the staging folder before each install, and RemoveStaging deletes it afterwards.
 */
#include "UInstaller.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

#include "ULoxelLog.h"
#include "UTransAssi.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

// Deleters for unique_ptr. The archive is opened read-only, so zip_discard closes it without
// writing anything back.
struct TZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct TZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A name such as "C:x" counts as a drive path. Any name whose second character is ":" is refused.
bool IsDrivePath(std::string_view name) {
    return name.size() >= 2 && name[1] == ':';
}

// A folder entry of an archive ends with "/".
bool IsFolderEntry(std::string_view name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// Unix archivers keep the file mode in the upper half of the external
// attributes; a symbolic link must never be unpacked.
bool IsLinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    // The upper 16 bits hold the Unix mode. An entry whose attributes cannot be read counts as no
    // link.
    return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

// Programs in an archive carry their execute rights in the same place.
bool IsExecutableEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0111u) != 0;
}

constexpr fs::perms kExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// A file that replaces another keeps the rights of the one it replaces, so a
// replaced program stays executable.
void TakeOverPermissions(const fs::path& replaced, const fs::path& replacement) {
    std::error_code ec;
    const fs::file_status old = fs::status(replaced, ec);
    if (ec || !fs::is_regular_file(old)) {
        return;
    }
    const fs::perms added = fs::status(replacement, ec).permissions() & kExecute;
    fs::permissions(replacement, (old.permissions() & fs::perms::all) | added, fs::perm_options::replace, ec);
}

// Moves a file, copying when the two folders lie on different file systems.
bool MoveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) {
        return true;
    }
    if (ec != std::errc::cross_device_link) {
        return false;
    }
    const fs::path temporary = to.string() + ".tmp";
    if (!fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec)) {
        return false;
    }
    fs::rename(temporary, to, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    fs::remove(from, ec);
    return true;
}

// Turns the int code from zip_open, which has no archive to ask yet, into text.
std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

// Each part between "/" or "\" is checked. The loop runs up to name.size() so the part after the
// last separator is taken too. "a\\.\\b//c/" gives "a/b/c", while "./" gives an empty path and
// false.
bool SafeRelativeName(std::string_view name, fs::path& relative) {
    relative.clear();
    if (name.empty() || name.front() == '/' || name.front() == '\\' || IsDrivePath(name) ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            relative.clear();
            return false;
        }
        if (!part.empty() && part != ".") {
            relative /= std::string(part);
        }
        start = end + 1;
    }
    return !relative.empty();
}

// weakly_canonical follows the links that exist, so a linked folder that points elsewhere yields a
// target outside root. Every part of root must come first in target, and target must be longer: a
// name that resolves to folder itself is refused.
bool LandsInside(const fs::path& folder, const fs::path& relative) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(folder, ec);
    if (ec) {
        return false;
    }
    const fs::path target = fs::weakly_canonical(folder / relative, ec);
    if (ec) {
        return false;
    }
    const auto [rootEnd, targetAt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return rootEnd == root.end() && targetAt != target.end();
}

TUpdateInstaller::TUpdateInstaller(fs::path stagingFolder) : staging(std::move(stagingFolder)) {}

void TUpdateInstaller::Log(const std::string& line) const {
    AppLog.Add(line);
    if (onLog) {
        onLog(line);
    }
}

bool TUpdateInstaller::PrepareStaging() {
    RemoveStaging();
    std::error_code ec;
    fs::create_directories(StagedFiles(), ec);
    if (!ec) {
        fs::create_directories(Backups(), ec);
    }
    if (ec) {
        Log(TranslateDef("[NoStaging]", "  Zwischenordner kann nicht angelegt werden: ") + staging.string());
        return false;
    }
    return true;
}

void TUpdateInstaller::RemoveStaging() {
    std::error_code ec;
    fs::remove_all(staging, ec);
}

bool TUpdateInstaller::CheckedTarget(const fs::path& targetFolder, std::string_view name,
                                     fs::path& relative) {
    if (!SafeRelativeName(name, relative) || !LandsInside(targetFolder, relative)) {
        Log(TranslateDef("[RefusedName]", "  Name abgelehnt (außerhalb des Zielordners): ") +
            std::string(name));
        return false;
    }
    return true;
}

// Copies into staging, then goes through the same decline and move steps as an archive. A file the
// user declines leaves nothing to move, and the call still returns true.
bool TUpdateInstaller::InstallFile(const fs::path& downloaded, const fs::path& targetFolder,
                                   const std::string& targetName, bool listed) {
    TStaged staged;
    fs::path relative;
    if (!CheckedTarget(targetFolder, targetName, relative) || !PrepareStaging()) {
        return false;
    }
    std::error_code ec;
    fs::create_directories((StagedFiles() / relative).parent_path(), ec);
    if (ec ||
        !fs::copy_file(downloaded, StagedFiles() / relative, fs::copy_options::overwrite_existing, ec)) {
        Log("  " + downloaded.string() + ": " + ec.message());
        RemoveStaging();
        return false;
    }
    staged.files.push_back(relative);
    DropDeclinedFiles(targetFolder, listed, staged);
    const bool moved = MoveIntoPlace(targetFolder, staged);
    RemoveStaging();
    return moved;
}

// A damaged archive or a refused name sets ok to false, so nothing is moved. The staging folder is
// deleted on every path.
bool TUpdateInstaller::InstallZip(const fs::path& archive, const fs::path& targetFolder, bool listed) {
    TStaged staged;
    if (!PrepareStaging()) {
        return false;
    }
    bool ok = UnpackToStaging(archive, targetFolder, staged);
    if (ok) {
        DropDeclinedFiles(targetFolder, listed, staged);
        ok = MoveIntoPlace(targetFolder, staged);
    }
    if (!ok) {
        Log(TranslateDef("[unzipfailed]", "  entpacken fehlgeschlagen !"));
    }
    RemoveStaging();
    return ok;
}

bool TUpdateInstaller::UnpackToStaging(const fs::path& archiveFile, const fs::path& targetFolder,
                                       TStaged& staged) {
    int openError = 0;
    // The consistency check treats an incomplete archive as damaged.
    std::unique_ptr<zip_t, TZipCloser> archive(
        zip_open(archiveFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        Log("  " + archiveFile.filename().string() + ": " + ZipErrorText(openError));
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    std::uintmax_t unpacked = 0;
    bool ok = true;
    std::vector<char> buffer(kCopyChunk);
    // A refused name sets ok to false, and the loop goes on. This way every bad entry in the
    // archive is logged before the update is refused. A stat or I/O failure returns at once.
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0) {
            Log("  " + archiveFile.filename().string() + ": " + zip_strerror(archive.get()));
            return false;
        }
        const std::string name = stat.name;
        fs::path relative;
        if (IsLinkEntry(archive.get(), index)) {
            Log(TranslateDef("[RefusedLink]", "  Verknüpfung abgelehnt: ") + name);
            ok = false;
            continue;
        }
        if (!CheckedTarget(targetFolder, name, relative)) {
            ok = false;
            continue;
        }
        std::error_code ec;
        if (IsFolderEntry(name)) {
            fs::create_directories(StagedFiles() / relative, ec);
            staged.folders.push_back(relative);
            continue;
        }
        // The total of the declared sizes is checked before each entry is written. With the 2 GiB
        // limit, entries of 1.5 GiB and 0.6 GiB stop at the second entry. An entry whose size is
        // not valid adds 0 here and keeps stat.size at 0 from zip_stat_init.
        unpacked += (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
        if (unpacked > maxUnpackedBytes) {
            Log(TranslateDef("[TooLarge]", "  Zu groß: ") + archiveFile.filename().string());
            return false;
        }
        fs::create_directories((StagedFiles() / relative).parent_path(), ec);
        std::unique_ptr<zip_file_t, TZipFileCloser> entry(zip_fopen_index(archive.get(), index, 0));
        std::unique_ptr<std::FILE, TFileCloser> out(std::fopen((StagedFiles() / relative).c_str(), "wb"));
        if (!entry || !out) {
            Log("  " + name + ": " + (entry ? std::string("cannot write") : zip_strerror(archive.get())));
            return false;
        }
        std::uintmax_t written = 0;
        zip_int64_t read = 0;
        while ((read = zip_fread(entry.get(), buffer.data(), buffer.size())) > 0) {
            written += static_cast<std::uintmax_t>(read);
            // The declared size bounds what an entry may unpack to.
            if (written > stat.size || std::fwrite(buffer.data(), 1, static_cast<std::size_t>(read),
                                                   out.get()) != static_cast<std::size_t>(read)) {
                read = -1;
                break;
            }
        }
        // release() hands the stream to fclose here, so the deleter does not close it a second
        // time. A flush or close error counts as a failed write.
        const bool closed = std::fflush(out.get()) == 0 && std::fclose(out.release()) == 0;
        if (read < 0 || !closed) {
            const zip_error_t* error = zip_file_get_error(entry.get());
            // A wrong checksum shows up in zip_fread's error once the entry has been read, which
            // gives it its own message.
            if (error != nullptr && zip_error_code_zip(error) == ZIP_ER_CRC) {
                Log(name + TranslateDef("[BadCRC]", "  Prüfsumme falsch, nicht installiert"));
            } else {
                Log("  " + name + ": " +
                    (error != nullptr ? zip_error_strerror(const_cast<zip_error_t*>(error))
                                      : std::string("write error")));
            }
            ok = false;
            continue;
        }
        if (IsExecutableEntry(archive.get(), index)) {
            fs::permissions(StagedFiles() / relative, kExecute, fs::perm_options::add, ec);
        }
        staged.files.push_back(relative);
    }
    return ok;
}

// Listed updates skip the question. symlink_status makes a link at the target count as an existing
// file. With no confirmOverwrite set, every file is kept. Folders are left as they are.
void TUpdateInstaller::DropDeclinedFiles(const fs::path& targetFolder, bool listed, TStaged& staged) {
    if (listed) {
        return;
    }
    std::vector<fs::path> kept;
    for (const fs::path& relative : staged.files) {
        std::error_code ec;
        const fs::path target = targetFolder / relative;
        if (fs::exists(fs::symlink_status(target, ec)) && confirmOverwrite &&
            !confirmOverwrite(target.string())) {
            Log(TranslateDef("[NotOverwritten]", "  Nicht überschrieben: ") + target.string());
            continue;
        }
        kept.push_back(relative);
    }
    staged.files = std::move(kept);
}

// done holds the finished steps, and rollBack undoes them newest first: it removes the new file
// and moves the backup back. Folder creation is not undone.
bool TUpdateInstaller::MoveIntoPlace(const fs::path& targetFolder, const TStaged& staged) {
    struct TDone {
        fs::path target;
        fs::path backup;  // empty: there was no file before
    };
    std::vector<TDone> done;
    const auto rollBack = [&done] {
        for (auto step = done.rbegin(); step != done.rend(); ++step) {
            std::error_code ec;
            fs::remove(step->target, ec);
            if (!step->backup.empty()) {
                MoveFile(step->backup, step->target);
            }
        }
    };
    std::error_code ec;
    for (const fs::path& folder : staged.folders) {
        fs::create_directories(targetFolder / folder, ec);
    }
    for (const fs::path& relative : staged.files) {
        const fs::path target = targetFolder / relative;
        fs::create_directories(target.parent_path(), ec);
        TDone step{target, {}};
        TakeOverPermissions(target, StagedFiles() / relative);
        if (fs::exists(fs::symlink_status(target, ec))) {
            step.backup = Backups() / relative;
            fs::create_directories(step.backup.parent_path(), ec);
            // A folder at the target name is never replaced, and the whole update is rolled back.
            if (fs::is_directory(fs::symlink_status(target, ec)) || !MoveFile(target, step.backup)) {
                Log("  " + target.string() + ": " +
                    TranslateDef("[CannotReplace]", "kann nicht ersetzt werden"));
                rollBack();
                return false;
            }
        }
        if (!MoveFile(StagedFiles() / relative, target)) {
            Log("  " + target.string() + ": " + TranslateDef("[CannotReplace]", "kann nicht ersetzt werden"));
            // This step is not in done yet, so its own backup is restored here before the earlier
            // steps are rolled back.
            if (!step.backup.empty()) {
                MoveFile(step.backup, target);
            }
            rollBack();
            return false;
        }
        done.push_back(step);
    }
    return true;
}
