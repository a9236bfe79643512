#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UElements.h"

// The building editor's library of named parameter sets: an element file with
// the root "BuildingList" whose entries are copies of buildings'
// "CreatorInfo" elements carrying a "name". It lives in the user's settings
// folder and is written only after an entry was stored or removed.
class TBuildingLibrary {
  public:
    TBuildingLibrary();

    // The library file: settings folder + "Gebaeude.dat" (the name comes from
    // the language file).
    static std::string DefaultFileName();

    // Reads the file. A missing file gives an empty library; a damaged one
    // keeps the entries that could be read (logged by the reader). False when
    // the file could not be read cleanly.
    bool Load(const std::string& fileName);
    // Writes the library (keeping the previous file as ".bak").
    bool Save(const std::string& fileName, std::string* reason = nullptr) const;

    // The entries' names in file order.
    std::vector<std::string> Names() const;
    const TElement* Find(const std::string& name) const;
    // Replaces an entry of that name or appends one: a copy of the
    // building's "CreatorInfo" named name. False when the name is empty or
    // the building has no "CreatorInfo".
    bool Store(const std::string& name, const TElement& building);
    // Removes the entry of that name; false when there is none.
    bool Remove(const std::string& name);

    const TElement& Root() const { return *root; }
    // Set by Store and Remove.
    bool changed = false;

  private:
    std::unique_ptr<TElement> root;
};
