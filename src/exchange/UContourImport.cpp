/*
 * Picks an outline reader by file extension and runs it into a fresh "Group". Unless the reader's
 * result is above 1, it hands that group back inside a new "Wrapper" along with the reader's
 * counts. DXF and MIB files share the DXF reader, whose passed-over entity kinds are joined into
 * one summary; 3DS files also report their object count.
 */
#include "UContourImport.h"

#include <filesystem>

#include "U3dsImporter.h"
#include "UDXFImporter.h"
#include "UElements.h"
#include "UHelper.h"

namespace {

std::string ExtensionOf(const std::string& fileName) {
    // The extension is lowercase with its dot, so "Plan.DXF" gives ".dxf", and a name without an
    // extension gives an empty string that nothing accepts.
    return LowerCaseAscii(std::filesystem::path(fileName).extension().string());
}

}  // namespace

bool IsContourFile(const std::string& fileName) {
    const std::string extension = ExtensionOf(fileName);
    return extension == ".dxf" || extension == ".mib" || extension == ".3ds";
}

TContourImport ImportContourFile(const std::string& fileName) {
    TContourImport imported;
    const std::string extension = ExtensionOf(fileName);
    std::unique_ptr<TElement> group(CreateElement("Group"));
    int result = 0;
    if (extension == ".dxf" || extension == ".mib") {
        TDXFImporter importer;
        result = importer.Import(fileName, group.get());
        imported.segments = importer.segments;
        imported.triangles = importer.triangles;
        for (const auto& [name, count] : importer.skipped) {
            imported.skipped += (imported.skipped.empty() ? "" : ", ") + name + " " + std::to_string(count);
        }
    } else if (extension == ".3ds") {
        T3dsImporter importer;
        result = importer.Import(fileName, group.get());
        imported.triangles = importer.triangles;
        imported.objects = importer.objects;
    } else {
        return imported;
    }
    // A result above 1 drops the group with its contents and returns no wrapper; the counts
    // already copied stay.
    if (result > 1) {
        return imported;
    }
    group->EndUpdate();
    imported.wrapper.reset(CreateElement("Wrapper"));
    group->parent = imported.wrapper.get();
    imported.wrapper->AddSubElement(group.release());
    imported.wrapper->EndUpdate();
    return imported;
}
