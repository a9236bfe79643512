/*
 * Reads, judges, saves and edits object repositories held as element trees, and relates gauge
 * labels to scales. LoadRepository and RepositoryFromBytes both hand their tree to
 * JudgeRepository, which decides whether it is damaged. SaveRepository refuses any damaged
 * repository. The editing functions work on the root's sub-elements, each a RepObject found by its
 * "name" attribute, and refuse empty or duplicate names. The label helpers split a label such as
 * "1:87 HO" into a denominator and a gauge, so objects can be matched to a scale and rescaled.
 */
#include "URepository.h"

#include <algorithm>
#include <cmath>

#include "UElements.h"
#include "UHelper.h"
#include "ULoxelLog.h"
#include "UVectors.h"

// The repository file and its objects. This part reads outside files and has
// its own fuzz target, so it needs nothing beyond the element tree; the
// folder listing, the file operations and the insertion copy live in
// URepository_Files.cpp.

namespace {

constexpr const char* kArf = ".arf";

// Compares the last four bytes with SameTextAscii, so "Häuser.ARF" is not given a second
// extension.
bool EndsWithArf(const std::string& name) {
    return name.size() >= 4 && SameTextAscii(std::string_view(name).substr(name.size() - 4), kArf);
}

// The text after the scale of a gauge label ("HO" of "1:87 HO").
std::string GaugeOfLabel(const std::string& label) {
    // Splits at the first blank only; a label with no blank yields an empty gauge, so it never
    // matches a system.
    const std::size_t blank = label.find(' ');
    return blank == std::string::npos ? std::string() : TrimBlanks(std::string_view(label).substr(blank + 1));
}

}  // namespace

// These are defined here rather than in the header because TElement is only forward-declared
// there, and the unique_ptr's deleter needs the complete type.
TRepositoryFile::TRepositoryFile() = default;
TRepositoryFile::~TRepositoryFile() = default;
TRepositoryFile::TRepositoryFile(TRepositoryFile&&) noexcept = default;
TRepositoryFile& TRepositoryFile::operator=(TRepositoryFile&&) noexcept = default;

std::unique_ptr<TElement> NewRepositoryTree() {
    return std::unique_ptr<TElement>(CreateElementWith(kRepositoryTag, {}));
}

namespace {

// A repository of the right root that read without fault is usable; anything
// else is kept for showing only.
TRepositoryFile JudgeRepository(TElement* root, bool ok, const TElementLoadReport& report,
                                const std::string& fileName) {
    // base takes ownership of root in every case, so a rejected tree is still freed. A root of the
    // wrong class is dropped entirely, while a repository that read with faults keeps its tree for
    // showing but is marked damaged. Only that last case is logged.
    TRepositoryFile result;
    result.fileName = fileName;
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
    // Even tolerated irregularities block writing.
    if (!ok || report.structuralError || report.irregularities > 0) {
        result.damaged = true;
        result.problem = report.firstError.empty() ? "the file is damaged" : report.firstError;
        AppLog.Add("Object repository " + fileName +
                   " is damaged and will not be written: " + result.problem);
    }
    return result;
}

}  // namespace

TRepositoryFile LoadRepository(const std::string& fileName) {
    TElement* root = nullptr;
    TElementLoadReport report;
    // Whatever LoadElementFile leaves in root, JudgeRepository takes ownership of it.
    const bool ok = LoadElementFile(fileName, root, {}, &report);
    return JudgeRepository(root, ok, report, fileName);
}

TRepositoryFile RepositoryFromBytes(std::string_view bytes, const std::string& fileName) {
    TElement* root = nullptr;
    TElementLoadReport report;
    const bool ok = LoadElementBytes(bytes, root, {}, &report);
    return JudgeRepository(root, ok, report, fileName);
}

bool SaveRepository(const TRepositoryFile& repository, std::string& reason) {
    // A default-constructed repository has neither a base nor a problem, so it reports "nothing to
    // write".
    if (repository.base == nullptr || repository.damaged) {
        reason = repository.problem.empty() ? "nothing to write" : repository.problem;
        return false;
    }
    return SaveElementFile(repository.fileName, repository.base.get(), false, &reason);
}

// A file read from disk may hold two objects of the same name; both are listed here.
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

// Linear search with an exact, case-sensitive comparison; the first match in file order wins.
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

// Only the first sub-element counts; any further ones are ignored.
TElement* StoredElement(const TElement* repObject) {
    if (repObject == nullptr || repObject->GetNofSubElements() < 1) {
        return nullptr;
    }
    return repObject->GetSubElement(0);
}

bool AddRepositoryObject(TElement* base, const std::string& name, double scale, const TElement* element,
                         const std::string& system) {
    // Every refusal is checked before anything is created, so false leaves the tree untouched.
    if (base == nullptr || element == nullptr || name.empty() ||
        FindRepositoryObject(base, name) != nullptr) {
        return false;
    }
    std::vector<TAttribute> attributes = {{"name", name}, {"scale", FloatToStrG(scale)}};
    if (!system.empty()) {
        attributes.push_back({"system", system});
    }
    TElement* object = CreateElementWith(kRepObjectTag, attributes);
    // The element is deep-copied, so the caller keeps ownership of its own element.
    object->AddSubElement(element->DeepCopy());
    base->AddSubElement(object);
    return true;
}

bool RenameRepositoryObject(TElement* base, const std::string& oldName, const std::string& newName) {
    TElement* object = FindRepositoryObject(base, oldName);
    if (object == nullptr || newName.empty()) {
        return false;
    }
    // This must come before the duplicate check, which would otherwise find the object itself and
    // refuse.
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
    // The object is unhooked from base before it is deleted, so the tree never holds a freed
    // pointer.
    base->RemoveSubElement(object);
    delete object;
    return true;
}

// Example: "  Häuser " gives "Häuser.arf", while "a/b", ".." and ".hidden" all give empty.
std::string RepositoryFileName(const std::string& typedName) {
    const std::string name = TrimBlanks(typedName);
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.front() == '.') {
        return {};
    }
    return EndsWithArf(name) ? name : name + kArf;
}

// Trace for "1:87 HO": the colon is at 1, so start is 2; the blank is at 4, so "87" is parsed and
// gives 87. With no colon the whole first word is parsed, so "*" falls back to 1. A parsed 0 or
// negative value also gives 1.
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
    // The divisor is always positive. Example: from "1:87 HO" to "1:160 N" gives 87 / 160 =
    // 0.54375.
    return ScaleOfLabel(fromLabel) / ScaleOfLabel(toLabel);
}

std::string LabelOfSystem(const std::string& system, const std::vector<std::string>& labels) {
    // Blanks around system are trimmed, and the first label whose gauge matches under
    // SameTextAscii is returned; " ho " finds "1:87 HO".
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
        // Labels without a colon, such as "*", are skipped, so their fallback of 1 never matches.
        // A scale of 0 never matches because ScaleOfLabel is always positive, and 1e-9 absorbs
        // rounding in the parsed denominator.
        if (label.find(':') != std::string::npos && std::fabs(ScaleOfLabel(label) - scale) < 1e-9) {
            return label;
        }
    }
    return {};
}
