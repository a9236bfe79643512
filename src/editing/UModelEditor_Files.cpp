#include <filesystem>
#include <utility>

#include "ULoxelLog.h"
#include "UModelEditor.h"

// Loading, saving and importing plans.

namespace {

TLegacyPlanImporter& LegacyPlanImporter() {
    static TLegacyPlanImporter importer;
    return importer;
}

}  // namespace

void SetLegacyPlanImporter(TLegacyPlanImporter importer) {
    LegacyPlanImporter() = std::move(importer);
}

// The file is read into a tree of its own first: whatever is wrong with it,
// the plan being edited stays as it was.
bool TModelEditor::Load(const std::string& name, const TPercentUpcall& progress) {
    lastLoadRootClass.clear();
    TElement* root = nullptr;
    const bool ok = LoadElementFile(name, root, progress);
    std::unique_ptr<TElement> tree(root);
    if (tree) {
        lastLoadRootClass = tree->className;
    }
    if (!ok) {
        std::error_code ec;
        AppLog.Add(std::filesystem::exists(name, ec) ? "Plan not loaded, the file is damaged: " + name
                                                     : "Plan not loaded, the file does not exist: " + name);
        return false;
    }
    return AdoptPlan(std::move(tree));
}

bool TModelEditor::AdoptPlan(std::unique_ptr<TElement> plan) {
    if (!plan || plan->className != "Plan") {
        AppLog.Add("Plan not loaded, the file holds no plan but \"" +
                   (plan ? plan->className : std::string()) + "\"");
        return false;
    }
    Clear();
    ReplaceBase(std::move(plan));
    SaveState();
    return true;
}

bool TModelEditor::Save(const std::string& name) {
    if (!SaveElementFile(name, base, false)) {
        AppLog.Add("Plan not saved: " + name);
        return false;
    }
    if (onSave) {
        onSave();
    }
    modified = false;
    return true;
}

bool TModelEditor::ImportLXP(const std::string& name) {
    const TLegacyPlanImporter& importer = LegacyPlanImporter();
    if (!importer) {
        AppLog.Add("Older plans cannot be imported here: " + name);
        return false;
    }
    Clear();
    const bool ok = importer(name, base);
    base->EndUpdate();
    SaveState();
    return ok;
}
