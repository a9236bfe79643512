#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TElement;

// The object repository: element files (root "ObjectRepository") holding
// finished objects a modeller places again and again, each a "RepObject"
// with "name", "scale" (the denominator of the scale it was made for, "0"
// when none was chosen), an optional "system" (a gauge name) and the stored
// element as its only sub-element. The user's object folder holds the
// user's repositories; the installation's object folder holds the shipped
// ones, which the program only reads.

inline constexpr const char* kRepositoryTag = "ObjectRepository";
inline constexpr const char* kRepObjectTag = "RepObject";

// One repository file as the windows list it.
struct TRepositoryEntry {
    std::string displayName;  // "Häuser.arf", or "[Häuser.arf]" for the installation's
    std::string path;
    bool shipped = false;
};

// The ".arf" files of the user's folder, then those of the installation's
// folder in brackets; each folder sorted by name. A missing folder adds
// nothing; the same folder given twice is listed once.
std::vector<TRepositoryEntry> ListRepositories(const std::string& userFolder,
                                               const std::string& installFolder);

// A loaded repository. A file that read with faults is kept for showing
// but marked damaged: nothing of it may be written back, so what the reader
// could not understand is not lost from the file.
struct TRepositoryFile {
    std::unique_ptr<TElement> base;
    std::string fileName;
    bool damaged = false;
    std::string problem;  // why it is damaged or could not be read

    TRepositoryFile();
    ~TRepositoryFile();
    TRepositoryFile(TRepositoryFile&&) noexcept;
    TRepositoryFile& operator=(TRepositoryFile&&) noexcept;
};

// Reads a repository file. A missing file, one that is not a repository, or
// one that read with faults sets problem; only a readable repository of the
// right root is returned undamaged. Never throws.
TRepositoryFile LoadRepository(const std::string& fileName);
// The same for the bytes of a file already read.
TRepositoryFile RepositoryFromBytes(std::string_view bytes, const std::string& fileName);
// A new empty repository tree.
std::unique_ptr<TElement> NewRepositoryTree();

// Writes the repository in the 8-bit form through a temporary file beside the
// target; the previous file stays as ".bak". Refuses a damaged repository.
bool SaveRepository(const TRepositoryFile& repository, std::string& reason);

// The names of the stored objects in file order.
std::vector<std::string> RepositoryObjectNames(const TElement* base);
// The "RepObject" of that name, or none.
TElement* FindRepositoryObject(const TElement* base, const std::string& name);
// The stored element of a "RepObject" (its first sub-element), or none.
TElement* StoredElement(const TElement* repObject);

// Appends a "RepObject" holding a deep copy of element. Refuses an empty
// name and a name the repository already holds (false, nothing changed).
bool AddRepositoryObject(TElement* base, const std::string& name, double scale, const TElement* element,
                         const std::string& system = {});
// Renames an object; refuses an empty name and one another object has.
bool RenameRepositoryObject(TElement* base, const std::string& oldName, const std::string& newName);
bool DeleteRepositoryObject(TElement* base, const std::string& name);

// What the repository window hands to the plan for placing: a container
// ("Base") holding a deep copy of the object's stored element, scaled about
// the origin by factor when scale is set and the element can be scaled.
// None when the object stores nothing.
std::unique_ptr<TElement> ElementForInsertion(const TElement* repObject, bool scale, double factor);

// "Neu" and "Umbenennen" of a repository: the name with ".arf" appended
// unless it already ends so in any case. Names with a path separator or
// that would name a hidden file or a parent folder are refused (empty).
std::string RepositoryFileName(const std::string& typedName);
// Creates an empty repository; an existing file of that name goes to ".bak".
bool CreateRepositoryFile(const std::string& fileName, std::string& reason);
// Moves the file to its ".bak" (replacing an older one).
bool DeleteRepositoryFile(const std::string& fileName, std::string& reason);
// Moves the file to newFileName only when no file of that name exists.
bool RenameRepositoryFile(const std::string& fileName, const std::string& newFileName, std::string& reason);

// The denominator of a gauge label such as "1:87 HO" (87); a label that does
// not parse ("*") counts as 1.
double ScaleOfLabel(const std::string& label);
// The factor that turns an object made for fromLabel into one for toLabel.
double ScaleFactor(const std::string& fromLabel, const std::string& toLabel);
// The label among labels whose gauge (the text after the scale) equals
// system, without regard to case and surrounding blanks; empty when none.
std::string LabelOfSystem(const std::string& system, const std::vector<std::string>& labels);
// The label among labels whose denominator equals scale; empty when none.
std::string LabelOfScale(double scale, const std::vector<std::string>& labels);
