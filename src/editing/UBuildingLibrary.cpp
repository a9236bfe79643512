/*
 * Keeps the building editor's named parameter sets in memory as one owned root element whose
 * children are copies of "CreatorInfo" elements, each carrying a "name". Load replaces the
 * contents from a file, Store and Remove edit them and set changed, and Save writes the root back.
 * Lookups scan the children in order, so the first entry with a name wins.
 */
#include "UBuildingLibrary.h"

#include <filesystem>

#include "ULoxelLog.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace {

constexpr const char* kRootTag = "BuildingList";
constexpr const char* kEntryTag = "CreatorInfo";

std::unique_ptr<TElement> EmptyList() {
    return std::unique_ptr<TElement>(CreateElementWith(kRootTag, {}));
}

}  // namespace

TBuildingLibrary::TBuildingLibrary() : root(EmptyList()) {}

std::string TBuildingLibrary::DefaultFileName() {
    return GetDataFolder(dfSettings, false) + TranslateDef("[BuildingParameterFile]", "Gebaeude.dat");
}

bool TBuildingLibrary::Load(const std::string& fileName) {
    // Reset first, so a failed load leaves an empty library rather than the previous contents.
    root = EmptyList();
    changed = false;
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) {
        // A missing file is not an error: the library simply starts empty.
        return true;
    }
    TElement* read = nullptr;
    const bool clean = LoadElementFile(fileName, read);
    // The reader's element is owned from here on, including one returned from a damaged file, in
    // which case clean is false.
    std::unique_ptr<TElement> loaded(read);
    // A wrong root or nothing read returns false with the library empty; only the wrong-root case
    // is logged here.
    if (!loaded || loaded->className != kRootTag) {
        if (loaded) {
            AppLog.Add("Building library " + fileName + " is no \"BuildingList\"; starting empty");
        }
        return false;
    }
    // Only the entries: anything else in the file is no parameter set.
    for (int i = 0; i < loaded->GetNofSubElements(); ++i) {
        const TElement* entry = loaded->GetSubElement(i);
        if (entry->className == kEntryTag) {
            // Deep copies, because loaded and all its children are destroyed when the function
            // returns.
            TElement* copy = entry->DeepCopy();
            root->AddSubElement(copy);
        }
    }
    return clean;
}

bool TBuildingLibrary::Save(const std::string& fileName, std::string* reason) const {
    return SaveElementFile(fileName, root.get(), false, reason);
}

std::vector<std::string> TBuildingLibrary::Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        names.push_back(root->GetSubElement(i)->GetAttributeValue("name"));
    }
    return names;
}

const TElement* TBuildingLibrary::Find(const std::string& name) const {
    for (int i = 0; i < root->GetNofSubElements(); ++i) {
        const TElement* entry = root->GetSubElement(i);
        // First match only; a later entry of the same name from a file stays hidden from Find and
        // Remove.
        if (entry->GetAttributeValue("name") == name) {
            return entry;
        }
    }
    return nullptr;
}

bool TBuildingLibrary::Store(const std::string& name, const TElement& building) {
    TElement* info = nullptr;
    if (name.empty() || !building.FindByClass(kEntryTag, info) || info == nullptr) {
        return false;
    }
    // The old entry goes first and the new one is appended, so replacing an entry moves it to the
    // end of Names().
    Remove(name);
    TElement* copy = info->DeepCopy();
    // The copy's own "name" is overwritten, whatever the building's CreatorInfo carried.
    copy->SetAttribute("name", name);
    copy->EndUpdate();
    root->AddSubElement(copy);
    changed = true;
    return true;
}

bool TBuildingLibrary::Remove(const std::string& name) {
    // The cast is needed only because Find returns a const pointer to a child that root owns.
    TElement* entry = const_cast<TElement*>(Find(name));
    if (entry == nullptr) {
        return false;
    }
    // Detached from root before deletion, so the root holds no dangling child.
    root->RemoveSubElement(entry);
    delete entry;
    changed = true;
    return true;
}
