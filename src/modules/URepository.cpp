#include "URepository.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "UBasicElements.h"
#include "UElements.h"
#include "UFileWriter.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "UModuleFiles.h"
#include "UVectors.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kArf = ".arf";

bool EndsWithArf(const std::string& name) {
    return name.size() >= 4 && SameTextAscii(std::string_view(name).substr(name.size() - 4), kArf);
}

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

void AddFolder(std::vector<TRepositoryEntry>& list, const std::string& folder, bool shipped) {
    if (folder.empty()) {
        return;
    }
    const std::string withDelimiter = IncludeTrailingPathDelimiter(folder);
    for (const std::string& name : ListMatchingFiles(withDelimiter, "", kArf)) {
        TRepositoryEntry entry;
        entry.displayName = shipped ? "[" + name + "]" : name;
        entry.path = withDelimiter + name;
        entry.shipped = shipped;
        list.push_back(std::move(entry));
    }
}

// The text after the scale of a gauge label ("HO" of "1:87 HO").
std::string GaugeOfLabel(const std::string& label) {
    const std::size_t blank = label.find(' ');
    return blank == std::string::npos ? std::string() : TrimBlanks(std::string_view(label).substr(blank + 1));
}

}  // namespace

TRepositoryFile::TRepositoryFile() = default;
TRepositoryFile::~TRepositoryFile() = default;
TRepositoryFile::TRepositoryFile(TRepositoryFile&&) noexcept = default;
TRepositoryFile& TRepositoryFile::operator=(TRepositoryFile&&) noexcept = default;

std::vector<TRepositoryEntry> ListRepositories(const std::string& userFolder,
                                               const std::string& installFolder) {
    std::vector<TRepositoryEntry> list;
    AddFolder(list, userFolder, false);
    if (!SameFolder(userFolder, installFolder)) {
        AddFolder(list, installFolder, true);
    }
    return list;
}

std::unique_ptr<TElement> NewRepositoryTree() {
    return std::unique_ptr<TElement>(CreateElementWith(kRepositoryTag, {}));
}

TRepositoryFile LoadRepository(const std::string& fileName) {
    TRepositoryFile result;
    result.fileName = fileName;
    TElement* root = nullptr;
    TElementLoadReport report;
    const bool ok = LoadElementFile(fileName, root, {}, &report);
    result.base.reset(root);
    if (root == nullptr) {
        result.damaged = true;
        result.problem = report.readError.empty() ? "no element could be read" : report.readError;
        return result;
    }
    if (root->className != kRepositoryTag) {
        result.damaged = true;
        result.problem = "not an object repository (root " + root->className + ")";
        result.base.reset();
        return result;
    }
    if (!ok || report.structuralError || report.irregularities > 0) {
        result.damaged = true;
        result.problem = report.firstError.empty() ? "the file is damaged" : report.firstError;
    }
    if (result.damaged) {
        AppLog.Add("Object repository " + fileName +
                   " is damaged and will not be written: " + result.problem);
    }
    return result;
}

bool SaveRepository(const TRepositoryFile& repository, std::string& reason) {
    if (repository.base == nullptr || repository.damaged) {
        reason = repository.problem.empty() ? "nothing to write" : repository.problem;
        return false;
    }
    return SaveElementFile(repository.fileName, repository.base.get(), false, &reason);
}

std::vector<std::string> RepositoryObjectNames(const TElement* base) {
    std::vector<std::string> names;
    if (base == nullptr) {
        return names;
    }
    for (int i = 0; i < base->GetNofSubElements(); ++i) {
        names.push_back(base->GetSubElement(i)->GetAttributeValue("name"));
    }
    return names;
}

TElement* FindRepositoryObject(const TElement* base, const std::string& name) {
    if (base == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < base->GetNofSubElements(); ++i) {
        TElement* object = base->GetSubElement(i);
        if (object->GetAttributeValue("name") == name) {
            return object;
        }
    }
    return nullptr;
}

TElement* StoredElement(const TElement* repObject) {
    if (repObject == nullptr || repObject->GetNofSubElements() < 1) {
        return nullptr;
    }
    return repObject->GetSubElement(0);
}

bool AddRepositoryObject(TElement* base, const std::string& name, double scale, const TElement* element,
                         const std::string& system) {
    if (base == nullptr || element == nullptr || name.empty() ||
        FindRepositoryObject(base, name) != nullptr) {
        return false;
    }
    std::vector<TAttribute> attributes = {{"name", name}, {"scale", FloatToStrG(scale)}};
    if (!system.empty()) {
        attributes.push_back({"system", system});
    }
    TElement* object = CreateElementWith(kRepObjectTag, attributes);
    object->AddSubElement(element->DeepCopy());
    base->AddSubElement(object);
    return true;
}

bool RenameRepositoryObject(TElement* base, const std::string& oldName, const std::string& newName) {
    TElement* object = FindRepositoryObject(base, oldName);
    if (object == nullptr || newName.empty()) {
        return false;
    }
    if (newName == oldName) {
        return true;
    }
    if (FindRepositoryObject(base, newName) != nullptr) {
        return false;
    }
    object->SetAttribute("name", newName);
    return true;
}

bool DeleteRepositoryObject(TElement* base, const std::string& name) {
    TElement* object = FindRepositoryObject(base, name);
    if (object == nullptr) {
        return false;
    }
    base->RemoveSubElement(object);
    delete object;
    return true;
}

namespace {

// Scaling sets the attributes of every element below; each one takes them
// into its placement when its update ends.
void EndUpdateTree(TElement* e) {
    for (int i = 0; i < e->GetNofSubElements(); ++i) {
        EndUpdateTree(e->GetSubElement(i));
    }
    e->EndUpdate();
}

}  // namespace

std::unique_ptr<TElement> ElementForInsertion(const TElement* repObject, bool scale, double factor) {
    const TElement* stored = StoredElement(repObject);
    if (stored == nullptr) {
        return nullptr;
    }
    TElement* copy = stored->DeepCopy();
    auto* basic = dynamic_cast<TBasicElement*>(copy);
    if (scale && basic != nullptr && basic->CanScale() && std::isfinite(factor) && factor > 0 &&
        factor != 1) {
        basic->Scale({0, 0, 0}, factor);
        EndUpdateTree(copy);
    }
    std::unique_ptr<TElement> container(CreateElement("Base"));
    container->AddSubElement(copy);
    container->EndUpdate();
    return container;
}

std::string RepositoryFileName(const std::string& typedName) {
    const std::string name = TrimBlanks(typedName);
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.front() == '.') {
        return {};
    }
    return EndsWithArf(name) ? name : name + kArf;
}

bool CreateRepositoryFile(const std::string& fileName, std::string& reason) {
    const std::unique_ptr<TElement> tree = NewRepositoryTree();
    return SaveElementFile(fileName, tree.get(), false, &reason);
}

bool DeleteRepositoryFile(const std::string& fileName, std::string& reason) {
    std::error_code ec;
    fs::rename(fileName, BackupFileName(fileName), ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    return true;
}

bool RenameRepositoryFile(const std::string& fileName, const std::string& newFileName, std::string& reason) {
    std::error_code ec;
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

double ScaleOfLabel(const std::string& label) {
    const std::string text = TrimBlanks(label);
    std::size_t start = 0;
    const std::size_t colon = text.find(':');
    if (colon != std::string::npos) {
        start = colon + 1;
    }
    std::size_t end = text.find(' ', start);
    const double value = StrToFloatDefault(
        std::string_view(text).substr(start, end == std::string::npos ? end : end - start), 1);
    return std::isfinite(value) && value > 0 ? value : 1;
}

double ScaleFactor(const std::string& fromLabel, const std::string& toLabel) {
    return ScaleOfLabel(fromLabel) / ScaleOfLabel(toLabel);
}

std::string LabelOfSystem(const std::string& system, const std::vector<std::string>& labels) {
    const std::string wanted = TrimBlanks(system);
    if (wanted.empty()) {
        return {};
    }
    for (const std::string& label : labels) {
        if (SameTextAscii(GaugeOfLabel(label), wanted)) {
            return label;
        }
    }
    return {};
}

std::string LabelOfScale(double scale, const std::vector<std::string>& labels) {
    for (const std::string& label : labels) {
        if (label.find(':') != std::string::npos && std::fabs(ScaleOfLabel(label) - scale) < 1e-9) {
            return label;
        }
    }
    return {};
}
