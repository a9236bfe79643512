/*
 * Keeps crash-recovery copies of open plans as pairs of files that share one id: the plan copy
 * with one extension and, with the other, a description naming the plan's own file. TAutosave
 * writes the copy before its description. It remembers which original the description names, so
 * the description is rewritten only when that changes, and it remembers the change count of its
 * last write, so IsDue skips plans that have not changed since. FindRecoveryFiles lists the copies
 * left in a folder, newest first, and deletes descriptions whose copy is gone. DiscardRecoveryFile
 * and TAutosave::Discard delete both files. Adopt points an instance at a copy found at start-up,
 * so later writes replace that copy in place.
 */
#include "UAutosave.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "UElements.h"
#include "UFileWriter.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "USettings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlanExtension = ".arf";
constexpr const char* kInfoExtension = ".rcv";
constexpr const char* kOriginalKey = "File=";
// A description holds one path; anything larger is not one of ours.
constexpr std::uintmax_t kMaxInfoBytes = 64 * 1024;

// Unique among all copies ever written on this machine: the start time in
// milliseconds, the process and a counter within the process.
std::string NewRecoveryId() {
    // Shared by every instance and atomic, so two ids made in the same millisecond, even on
    // different threads, still differ; the first id of a process ends in 1, giving "<ms>-<pid>-1".
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return std::to_string(ms) + "-" + std::to_string(static_cast<long long>(getpid())) + "-" +
           std::to_string(++counter);
}

// The modification time in whole seconds; 0 when stat fails, so such a copy sorts after every copy
// with a later time.
std::int64_t FileTimeSeconds(const fs::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) {
        return 0;
    }
    return static_cast<std::int64_t>(status.st_mtime);
}

// The original file named by a description; empty when there is none.
std::string ReadOriginalFile(const fs::path& infoFile) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(infoFile, ec);
    // A description that cannot be sized or is too large yields an empty original, so its copy is
    // still listed, as a plan never saved.
    if (ec || size > kMaxInfoBytes) {
        AppLog.Add("Recovery description not read: " + infoFile.string());
        return {};
    }
    std::ifstream in(infoFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Descriptions are written with "\r\n" and getline splits only at '\n', so the '\r' would
        // otherwise end up in the path.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A prefix test; the first "File=" line wins and its value is returned verbatim, possibly
        // empty.
        if (line.rfind(kOriginalKey, 0) == 0) {
            return line.substr(std::char_traits<char>::length(kOriginalKey));
        }
    }
    return {};
}

// fs::remove reports no error for a file that does not exist, so an already missing file counts as
// removed; only a real failure fills reason.
bool RemoveIfPresent(const std::string& file, std::string& reason) {
    std::error_code ec;
    fs::remove(file, ec);
    if (ec) {
        // Overwrites reason, so when two removals fail the caller sees the later one.
        reason = file + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

std::string GetRecoveryFolder() {
    return GetDataFolder(dfRoot, false) + "Recovery/";
}

std::vector<TRecoveryEntry> FindRecoveryFiles(const std::string& folder) {
    std::vector<TRecoveryEntry> entries;
    std::error_code ec;
    // A missing or unreadable folder gives an empty list without a log entry.
    if (!fs::is_directory(folder, ec)) {
        return entries;
    }
    // Orphans are removed only after the loop, so the folder is not changed while it is being
    // iterated.
    std::vector<fs::path> orphanedInfos;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path();
        std::error_code typeError;
        // Checked with its own error code, so one entry that cannot be typed is skipped without
        // ending the iteration.
        if (!it->is_regular_file(typeError)) {
            continue;
        }
        const fs::path plan = fs::path(path).replace_extension(kPlanExtension);
        if (path.extension() == kInfoExtension && !fs::exists(plan, typeError)) {
            orphanedInfos.push_back(path);
            continue;
        }
        if (path.extension() != kPlanExtension) {
            continue;
        }
        TRecoveryEntry entry;
        // The id is the file name without extension, e.g. "123-45-6.arf" gives "123-45-6".
        entry.id = path.stem().string();
        entry.planFile = path.string();
        entry.originalFile = ReadOriginalFile(fs::path(path).replace_extension(kInfoExtension));
        entry.savedAt = FileTimeSeconds(path);
        entries.push_back(std::move(entry));
    }
    if (ec) {
        // Entries found before the error are still returned.
        AppLog.Add("Recovery folder not read: " + folder + ": " + ec.message());
    }
    for (const fs::path& info : orphanedInfos) {
        std::error_code removeError;
        // A failed removal is ignored; the orphan is found again on the next scan.
        fs::remove(info, removeError);
    }
    // Newest first; equal times fall back to ascending id, so two copies both saved at 100 s list
    // "a" before "b" every time.
    std::sort(entries.begin(), entries.end(), [](const TRecoveryEntry& a, const TRecoveryEntry& b) {
        return a.savedAt != b.savedAt ? a.savedAt > b.savedAt : a.id < b.id;
    });
    return entries;
}

// Both removals are attempted even when the first fails; the result is true only when neither
// failed.
bool DiscardRecoveryFile(const TRecoveryEntry& entry, std::string* reason) {
    std::string why;
    const bool planGone = RemoveIfPresent(entry.planFile, why);
    // The description's path is derived from the plan path alone, so entry.id and
    // entry.originalFile are not used.
    const std::string info = fs::path(entry.planFile).replace_extension(kInfoExtension).string();
    const bool infoGone = RemoveIfPresent(info, why);
    if (reason != nullptr) {
        *reason = why;
    }
    return planGone && infoGone;
}

std::string RecoveryPlanName(const TRecoveryEntry& entry) {
    if (entry.originalFile.empty()) {
        return {};
    }
    // Plans from Windows may carry backslashes.
    std::string name = entry.originalFile;
    // Trace: "C:\Plans\Station.v2.pln" becomes "Station.v2.pln" here and "Station.v2" after the
    // dot step.
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    const std::size_t dot = name.rfind('.');
    // dot > 0 keeps a name that only starts with a dot, such as ".pln", whole.
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
}

std::string FormatRecoveryTime(std::int64_t secondsSince1970) {
    const std::time_t time = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    // The format needs 16 characters; strftime's return value excludes the terminator.
    const std::size_t length = std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return std::string(text, length);
}

TAutosave::TAutosave(std::string aFolder)
    : folder(IncludeTrailingPathDelimiter(aFolder)), id(NewRecoveryId()) {}

std::string TAutosave::PlanFile() const {
    return folder + id + kPlanExtension;
}

std::string TAutosave::InfoFile() const {
    return folder + id + kInfoExtension;
}

bool TAutosave::IsDue(bool modified, unsigned long long changeCount) const {
    // Example: modified at count 8 after a write at count 7 is due; modified at 7 is not; before
    // any write, every modified plan is due.
    return modified && (!everWritten || changeCount != writtenChangeCount);
}

bool TAutosave::Write(const TElement* plan, const std::string& originalFile, unsigned long long changeCount) {
    // Cleared first, so lastError only ever describes this call.
    lastError.clear();
    std::error_code ec;
    // Created on every write, so a recovery folder deleted while the planner runs comes back.
    fs::create_directories(folder, ec);
    if (ec) {
        lastError = folder + ": " + ec.message();
        return false;
    }
    // The copy first: a copy without its description is still offered (as a
    // plan never saved), while a description alone is cleared away as the
    // rest of a discarded copy.
    const TFileWriteResult result = WriteFileReplacing(PlanFile(), ElementFileBytes(plan, false));
    // everWritten and writtenChangeCount stay as they were, so IsDue stays true and the next timer
    // tick retries.
    if (!result.ok) {
        lastError = PlanFile() + ": " + result.reason;
        return false;
    }
    // Set as soon as the copy exists, even if the description then fails, so Discard is still
    // known to be needed.
    hasCopy = true;
    // The planner may have been given the plan by a relative name; the next
    // start may run in another folder.
    std::string absoluteOriginal = originalFile;
    if (!originalFile.empty()) {
        // Example: "../plans/a.pln" given while running in "/home/u/work" is stored as
        // "/home/u/plans/a.pln"; on error the name is kept as given.
        absoluteOriginal = fs::absolute(originalFile, ec).lexically_normal().string();
        if (ec) {
            absoluteOriginal = originalFile;
        }
    }
    // On failure the change count is not recorded, so the next due write retries both files.
    if (!WriteDescription(absoluteOriginal)) {
        return false;
    }
    everWritten = true;
    writtenChangeCount = changeCount;
    return true;
}

bool TAutosave::WriteDescription(const std::string& originalFile) {
    // Skipping an unchanged description saves one file write per autosave; Discard and Adopt reset
    // or set this cache.
    if (described && describedOriginal == originalFile) {
        return true;
    }
    // The "\r\n" ending is the one ReadOriginalFile strips.
    const std::string text = std::string(kOriginalKey) + originalFile + "\r\n";
    const TFileWriteResult result = WriteFileReplacing(InfoFile(), text);
    if (!result.ok) {
        lastError = InfoFile() + ": " + result.reason;
        return false;
    }
    described = true;
    describedOriginal = originalFile;
    return true;
}

bool TAutosave::Discard() {
    lastError.clear();
    TRecoveryEntry entry;
    // Only planFile is needed, since DiscardRecoveryFile derives the description's path from it.
    entry.planFile = PlanFile();
    const bool gone = DiscardRecoveryFile(entry, &lastError);
    // State is reset only when both files are gone; after a partial failure the instance still
    // counts as holding a copy.
    if (gone) {
        hasCopy = false;
        described = false;
        everWritten = false;
    }
    return gone;
}

void TAutosave::Adopt(const TRecoveryEntry& entry, unsigned long long changeCount) {
    // The folder comes from the copy's own location rather than the constructor's, so later writes
    // replace that very file.
    folder = IncludeTrailingPathDelimiter(fs::path(entry.planFile).parent_path().string());
    id = entry.id;
    hasCopy = true;
    described = true;
    describedOriginal = entry.originalFile;
    everWritten = true;
    // The caller passes the plan's current count, so IsDue stays false until the recovered plan
    // changes again.
    writtenChangeCount = changeCount;
}
