/*
 * Wraps file checks, element reading and writing for the command-line tool, turning each failure
 * into one line on err. It also collects the catalogues that a plan names but that are not
 * installed.
 */
#include "UCliFiles.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include <sys/stat.h>

#include "UBasicElements.h"
#include "UCliCatalogue.h"
#include "UFileWriter.h"
#include "UHelper.h"
#include "UModules.h"

bool RequireInputFile(const std::string& path, std::ostream& err) {
    struct stat info {};
    std::string reason;
    // stat failing gives the system's reason, e.g. "No such file or directory"; folders and other
    // non-regular files get their own reasons.
    if (::stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        reason = "is a folder";
    } else if (!S_ISREG(info.st_mode)) {
        reason = "is not a regular file";
    } else {
        return true;
    }
    err << "planner-cli: cannot read " << path << ": " << reason << '\n';
    return false;
}

namespace {

// Why a readable file gave no element.
std::string NoElementReason(const TElementLoadReport& report) {
    // A read error wins; otherwise a zero size means an empty file, else the content was not an
    // element file.
    if (!report.readError.empty())
        return report.readError;
    if (report.size == 0)
        return "the file is empty";
    return "no element found, this is not an element file";
}

}  // namespace

TCliLoad LoadElementFileForCli(const std::string& file, std::ostream& err, bool verbose) {
    TCliLoad load;
    TElement* root = nullptr;
    {
        // The echo is scoped to the reading alone, so only the reader's log lines reach err.
        TLogEcho echo(err, verbose);
        load.ok = LoadElementFile(file, root, {}, &load.report);
    }
    // The root is owned even when ok is false; the "no element" line appears only when the reader
    // gave none.
    load.root.reset(root);
    if (!load.root) {
        err << "planner-cli: " << file << ": no element (" << NoElementReason(load.report) << ")\n";
    }
    return load;
}

bool WriteOutputFile(const std::string& file, std::string_view bytes, bool keepBackup, std::ostream& err) {
    const TFileWriteResult written =
        WriteFileReplacing(file, bytes, TFileWriteOptions{.keepBackup = keepBackup});
    if (!written.ok) {
        err << "planner-cli: cannot write " << file << ": " << written.reason << '\n';
    }
    return written.ok;
}

bool SaveElementFileForCli(const std::string& file, const TElement* root, std::ostream& err) {
    // Element files are always written with a backup kept.
    return WriteOutputFile(file, ElementFileBytes(root, false), true, err);
}

namespace {

void CollectMissingCatalogues(const TElement* e, std::vector<std::string>& missing) {
    if (dynamic_cast<const TRefExt*>(e) != nullptr) {
        const std::string module = e->GetAttributeValue("mod");
        // A reference without "mod" is never reported, and a name already collected, compared
        // ignoring ASCII case, is not looked up again.
        bool known = module.empty();
        for (const std::string& m : missing) known = known || SameTextAscii(m, module);
        TElement* root = nullptr;
        if (!known && !GetModule(module, root))
            missing.push_back(module);
    }
    // Recurses through every sub-element, so nested references are checked too.
    for (int i = 0; i < e->GetNofSubElements(); ++i) CollectMissingCatalogues(e->GetSubElement(i), missing);
}

}  // namespace

std::vector<std::string> MissingCatalogues(const TElement* plan) {
    std::vector<std::string> missing;
    if (plan != nullptr)
        CollectMissingCatalogues(plan, missing);
    return missing;
}
