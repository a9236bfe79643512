// The object repository's files on disk and the copy handed to the plan.

#include <cmath>
#include <filesystem>
#include <system_error>

#include "UBasicElements.h"
#include "UElements.h"
#include "UFileWriter.h"
#include "UHelper.h"
#include "UModuleFiles.h"
#include "URepository.h"

namespace fs = std::filesystem;

namespace {

// equivalent compares the folders' identity on disk, so two spellings of one folder match. A
// missing folder or any error gives false.
bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

void AddFolder(std::vector<TRepositoryEntry>& list, const std::string& folder, bool shipped) {
    if (folder.empty()) {
        return;
    }
    const std::string withDelimiter = IncludeTrailingPathDelimiter(folder);
    // Each path is built from the folder with its delimiter, so names join without a doubled or
    // missing separator.
    for (const std::string& name : ListMatchingFiles(withDelimiter, "", ".arf")) {
        TRepositoryEntry entry;
        entry.displayName = shipped ? "[" + name + "]" : name;
        entry.path = withDelimiter + name;
        entry.shipped = shipped;
        list.push_back(std::move(entry));
    }
}

// Scaling sets the attributes of every element below; each one takes them
// into its placement when its update ends.
void EndUpdateTree(TElement* e) {
    // Children end their update before their parent does.
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        EndUpdateTree(e->GetSubElement(i));
    }
    e->EndUpdate();
}

}  // namespace

std::vector<TRepositoryEntry> ListRepositories(const std::string& userFolder,
                                               const std::string& installFolder) {
    std::vector<TRepositoryEntry> list;
    AddFolder(list, userFolder, false);
    // When both settings name the same folder, it is listed once, as the user's.
    if (!SameFolder(userFolder, installFolder)) {
        AddFolder(list, installFolder, true);
    }
    return list;
}

std::unique_ptr<TElement> ElementForInsertion(const TElement* repObject, bool scale, double factor) {
    const TElement* stored = StoredElement(repObject);
    if (stored == nullptr) {
        return nullptr;
    }
    TElement* copy = stored->DeepCopy();
    auto* basic = dynamic_cast<TBasicElement*>(copy);
    // Scaling applies only to a TBasicElement that CanScale, and only with a finite positive
    // factor; a factor of 1 would change nothing. Otherwise the copy goes in unscaled.
    if (scale && basic != nullptr && basic->CanScale() && std::isfinite(factor) && factor > 0 &&
        factor != 1) {
        basic->Scale({0, 0, 0}, factor);
        EndUpdateTree(copy);
    }
    // The container owns the copy from here on and is handed to the caller.
    std::unique_ptr<TElement> container(CreateElement("Base"));
    container->AddSubElement(copy);
    container->EndUpdate();
    return container;
}

bool CreateRepositoryFile(const std::string& fileName, std::string& reason) {
    const std::unique_ptr<TElement> tree = NewRepositoryTree();
    return SaveElementFile(fileName, tree.get(), false, &reason);
}

bool DeleteRepositoryFile(const std::string& fileName, std::string& reason) {
    std::error_code ec;
    // On failure the error_code's message becomes the reason, and the file stays where it was.
    fs::rename(fileName, BackupFileName(fileName), ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    return true;
}

bool RenameRepositoryFile(const std::string& fileName, const std::string& newFileName, std::string& reason) {
    std::error_code ec;
    // symlink_status makes even a dangling link at the target count as existing, so the rename
    // below never replaces an existing entry.
    if (fs::exists(fs::symlink_status(newFileName, ec))) {
        reason = "a file of that name exists";
        return false;
    }
    fs::rename(fileName, newFileName, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    return true;
}
