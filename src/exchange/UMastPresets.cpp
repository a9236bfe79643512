/*
 * Keeps the mast library in memory as a tree with a "PoleList" root owned by poles. The
 * constructor loads it, Save and Delete edit it and set changed, and WriteIfChanged writes it back
 * and clears the flag. Presets are looked up by a linear scan of the "Pole" children by their
 * "name" attribute.
 */
#include "UMastPresets.h"

#include <filesystem>

#include "ULoxelLog.h"
#include "USettings.h"
#include "UTransAssi.h"

TMastPresets::TMastPresets(std::string fileName)
    : file(fileName.empty() ? DefaultFileName() : std::move(fileName)) {
    TElement* root = nullptr;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        LoadElementFile(file, root);
    }
    // When the file is missing, fails to load or has another root class, whatever was loaded is
    // deleted and an empty root replaces it, so poles is never null afterwards.
    if (root == nullptr || root->className != "PoleList") {
        delete root;
        root = CreateElementWith("PoleList", {});
    }
    poles.reset(root);
}

std::string TMastPresets::DefaultFileName() {
    return (std::filesystem::path(GetDataFolder(1, false)) / TranslateDef("[PolyParamFile]", "Maste.dat"))
        .string();
}

std::vector<std::string> TMastPresets::Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < poles->GetNofSubElements(); ++i) {
        const TElement* e = poles->GetSubElement(i);
        if (e->className == "Pole")
            names.push_back(e->GetAttributeValue("name"));
    }
    return names;
}

const TElement* TMastPresets::Find(const std::string& name) const {
    // An empty name never matches, even a pole whose "name" is empty.
    if (name.empty())
        return nullptr;
    for (int i = 0; i < poles->GetNofSubElements(); ++i) {
        const TElement* e = poles->GetSubElement(i);
        if (e->className == "Pole" && e->GetAttributeValue("name") == name)
            return e;
    }
    return nullptr;
}

bool TMastPresets::Save(const std::string& name, const TElement& pole) {
    if (name.empty())
        return false;
    // The old preset of that name is removed first and the copy is appended at the end. The name
    // set here overrides any name the copy brought with it.
    Delete(name);
    TElement* copy = pole.DeepCopy();
    copy->SetAttribute("name", name);
    copy->EndUpdate();
    poles->AddSubElement(copy);
    changed = true;
    return true;
}

bool TMastPresets::Delete(const std::string& name) {
    // const_cast is needed because Find returns a const pointer. The element is removed from the
    // tree before it is deleted.
    auto* found = const_cast<TElement*>(Find(name));
    if (found == nullptr)
        return false;
    poles->RemoveSubElement(found);
    delete found;
    changed = true;
    return true;
}

bool TMastPresets::WriteIfChanged() {
    // No change counts as success. On failure the reason is logged and changed stays set, so a
    // later call tries again.
    if (!changed)
        return true;
    std::string reason;
    if (!SaveElementFile(file, poles.get(), false, &reason)) {
        AppLog.Add("Mast presets not saved: " + file + ": " + reason);
        return false;
    }
    changed = false;
    return true;
}

std::unique_ptr<TElement> BuildMast(const TPoleDefaults& values) {
    return std::unique_ptr<TElement>(NewPoleElement(values));
}
