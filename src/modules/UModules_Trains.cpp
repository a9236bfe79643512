// The train list: train definitions from the "drive.*.arf" files of the
// user's and the installation's object folders.

#include <string>
#include <unordered_set>

#include "UElements.h"
#include "ULoxelLog.h"
#include "UModules.h"
#include "USettings.h"

namespace {

// Takes the trains of one file from the last to the first, so within a file
// the last definition of a name wins; names met before (in an earlier file or
// folder) win over it.
void TakeTrainsOf(TElement* fileRoot, std::unordered_set<std::string>& names) {
    // The trains move to the list one by one; the emptied root must not free them.
    fileRoot->freeSubElements = false;
    for (int i = fileRoot->GetNofSubElements() - 1; i >= 0; --i) {
        TElement* train = fileRoot->GetSubElement(i);
        // An unnamed train is never found by name, so it never counts as a duplicate.
        if (!train->name.empty() && !names.insert(train->name).second) {
            AppLog.Add("Duplicate train name... ignoring second instance of " + train->name);
            delete train;
            continue;
        }
        TrainList->AddSubElement(train);
    }
    delete fileRoot;
}

void AddTrainsOfFolder(const std::string& folder, std::unordered_set<std::string>& names) {
    for (const std::string& name : ListMatchingFiles(folder, "drive.", ".arf")) {
        TElement* fileRoot = ReadElementTreeFile(folder + name);
        if (fileRoot != nullptr) {
            TakeTrainsOf(fileRoot, names);
        }
    }
}

}  // namespace

void LoadTrainList() {
    delete TrainList;
    TrainList = CreateElement("TrainList");
    std::unordered_set<std::string> names;
    AddTrainsOfFolder(GetDataFolder(dfObjects, false), names);
    AddTrainsOfFolder(GetDataFolder(dfObjects, true), names);
}
