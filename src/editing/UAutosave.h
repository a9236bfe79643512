#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UObject.h"

class TElement;

// Recovery copies of open plans. Every few minutes a plan that changed since
// its last copy is written to a file of its own in the user's recovery folder;
// the plan's real file is never touched. A clean close removes the copy, so
// whatever is left in the folder at the next start was left by a crash (or a
// power cut) and is offered to the user.
//
// A copy is two files named by one id: "<id>.arf" holds the plan exactly as
// the planner would save it, "<id>.rcv" tells which file the plan came from.

// One copy found in the recovery folder.
struct TRecoveryEntry {
    std::string id;
    std::string planFile;      // the copy itself (<id>.arf)
    std::string originalFile;  // the plan's own file; empty for a plan never saved
    // When the copy was written, in seconds since 1970 (the copy's file time).
    std::int64_t savedAt = 0;
};

// <data root>/Recovery/ with a trailing "/".
std::string GetRecoveryFolder();

// Every copy in the folder, the newest first. Descriptions without their
// copy are left-overs of a discard that never finished; they are removed.
std::vector<TRecoveryEntry> FindRecoveryFiles(const std::string& folder);

// Removes a copy and its description; false (with the reason) when a file
// stayed.
bool DiscardRecoveryFile(const TRecoveryEntry& entry, std::string* reason = nullptr);

// The name a user knows the plan by: the file name of its own file without the
// folder and the extension; empty for a plan never saved.
std::string RecoveryPlanName(const TRecoveryEntry& entry);

// "dd.mm.yyyy hh:mm" in local time.
std::string FormatRecoveryTime(std::int64_t secondsSince1970);

// The recovery copy of one open plan.
class TAutosave : public TObject {
  public:
    explicit TAutosave(std::string folder);
    ~TAutosave() override = default;
    TAutosave(const TAutosave&) = delete;
    TAutosave& operator=(const TAutosave&) = delete;

    // True when the plan holds changes that neither its file nor its copy
    // has: it is modified and changed since the last copy.
    bool IsDue(bool modified, unsigned long long changeCount) const;

    // Writes the copy of plan (the bytes a save would write) and its
    // description. False, with the system's reason in lastError, when either
    // could not be written; a copy written before stays as it was.
    bool Write(const TElement* plan, const std::string& originalFile, unsigned long long changeCount);

    // Removes the copy (after a save or a clean close). False, with the
    // reason in lastError, when a file stayed.
    bool Discard();

    // Continues a copy found at start-up: the next write replaces it and a
    // clean close removes it, so a second crash still leaves the plan.
    void Adopt(const TRecoveryEntry& entry, unsigned long long changeCount);

    bool HasCopy() const { return hasCopy; }
    std::string PlanFile() const;
    std::string InfoFile() const;
    const std::string& Id() const { return id; }

    std::string lastError;

  private:
    bool WriteDescription(const std::string& originalFile);

    std::string folder;
    std::string id;
    bool hasCopy = false;
    // The description on disk names this file; rewritten only on a change.
    std::string describedOriginal;
    bool described = false;
    unsigned long long writtenChangeCount = 0;
    bool everWritten = false;
};
