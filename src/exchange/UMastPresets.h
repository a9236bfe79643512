#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UDrawTool.h"
#include "UElements.h"

// The mast editor's library of named masts, kept in the settings folder
// ("Maste.dat": root "PoleList", one "Pole" per preset with its "name").
// It lives in memory while the editor is open and reaches the file only when
// the editor closes after a change. A missing or damaged file is an empty
// library.
class TMastPresets {
  public:
    // Reads fileName (empty: the library of the settings folder).
    explicit TMastPresets(std::string fileName = {});

    static std::string DefaultFileName();

    std::vector<std::string> Names() const;
    // The preset of that name, or none.
    const TElement* Find(const std::string& name) const;
    // Stores pole under name, replacing a preset of the same name; an empty
    // name is refused.
    bool Save(const std::string& name, const TElement& pole);
    // Removes the preset of that name; false when there was none.
    bool Delete(const std::string& name);
    bool Changed() const { return changed; }
    // Writes the library when it changed; false when the write failed.
    bool WriteIfChanged();

  private:
    std::string file;
    std::unique_ptr<TElement> poles;
    bool changed = false;
};

// The mast element the editor shows for these values.
std::unique_ptr<TElement> BuildMast(const TPoleDefaults& values);
