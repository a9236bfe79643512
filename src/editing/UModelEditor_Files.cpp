#include <filesystem>
#include <utility>

#include "ULoxelLog.h"
#include "UModelEditor.h"
#include "UTransAssi.h"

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
    lastLoadDamage.reset();
    TElement* root = nullptr;
    TElementLoadReport report;
    const bool ok = LoadElementFile(name, root, progress, &report);
    std::unique_ptr<TElement> tree(root);
    if (tree) {
        lastLoadRootClass = tree->className;
    }
    // A damaged plan keeps what was read: a user rather repairs the end of a
    // plan than loses all of it.
    if (!ok && tree && tree->className == "Plan" && report.structuralError) {
        AppLog.Add("Plan damaged, opened with what could be read: " + name + " (" + report.firstError + ")");
        if (!AdoptPlan(std::move(tree)))
            return false;
        lastLoadDamage = report;
        return true;
    }
    if (!ok) {
        std::error_code ec;
        AppLog.Add(std::filesystem::exists(name, ec) ? "Plan not loaded, the file is damaged: " + name
                                                     : "Plan not loaded, the file does not exist: " + name);
        return false;
    }
    return AdoptPlan(std::move(tree));
}

std::string TModelEditor::LastLoadDamageText() const {
    if (!lastLoadDamage) {
        return {};
    }
    const TElementLoadReport& r = *lastLoadDamage;
    return TranslateDef("[PlanDamaged]", "Die Datei ist beschädigt. Geöffnet wurde, was sich lesen ließ:") +
           " " + std::to_string(r.elements) + " " + TranslateDef("[PlanDamagedElements]", "Elemente.") +
           "\n" + TranslateDef("[PlanDamagedAt]", "Fehlerstelle: Byte") + " " +
           std::to_string(r.errorPosition) + " / " + std::to_string(r.size) + " (" + r.firstError + ").\n" +
           TranslateDef("[PlanDamagedLost]", "Was in der Datei danach stand, fehlt ganz oder teilweise.") +
           "\n" +
           TranslateDef(
               "[PlanDamagedSave]",
               "Beim ersten Speichern wird nach einem Dateinamen gefragt, damit die beschädigte Datei "
               "nicht unbemerkt überschrieben wird.");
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
    lastSaveError.clear();
    if (!SaveElementFile(name, base, false, &lastSaveError)) {
        AppLog.Add("Plan not saved: " + name + ": " + lastSaveError);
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
    // The file is read into a plan of its own: a file that yields nothing
    // leaves the plan being edited as it was; a damaged one gives what could
    // be read.
    std::unique_ptr<TElement> plan(CreateElement("Plan"));
    const bool ok = importer(name, plan.get());
    if (!ok && plan->GetNofSubElements() == 0) {
        return false;
    }
    plan->EndUpdate();
    Clear();
    ReplaceBase(std::move(plan));
    SaveState();
    return ok;
}
