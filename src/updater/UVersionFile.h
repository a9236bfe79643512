#pragma once

#include <string>
#include <vector>

#include "UObject.h"

// "version.dat" in the installation's "Settings" folder: one name=version line
// per installed update, keyed by the update's target name.
class TInstalledVersions : public TObject {
  public:
    // Replaces the entries with the file's lines; a missing file leaves none.
    // False (and a log line) when the file exists but cannot be read.
    bool LoadFromFile(const std::string& fileName);
    // Writes through a temporary file and a rename, so an interrupted write
    // keeps the previous file whole.
    bool SaveToFile(const std::string& fileName) const;

    bool Contains(const std::string& targetName) const;
    // The stored version text, empty when there is none.
    std::string VersionOf(const std::string& targetName) const;
    void SetVersion(const std::string& targetName, const std::string& version);

    std::vector<std::string> lines;

  private:
    int IndexOf(const std::string& targetName) const;
};

// Whether an offered version is newer than the installed one. Without an
// installed version every offer is newer; otherwise both are read as numbers,
// an offer that is not a number counting as 1 and an installed text that is
// not a number as 0, and newer means strictly greater.
bool IsNewerVersion(const std::string& offered, bool installed, const std::string& installedVersion);
