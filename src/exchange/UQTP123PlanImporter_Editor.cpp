// The importer as the model editor's reader of older plans.
#include "UElements.h"
#include "UModelEditor.h"
#include "UQTP123PlanImporter.h"

void InstallLegacyPlanImporter() {
    SetLegacyPlanImporter([](const std::string& fileName, TElement* root) {
        TQTP123PlanImporter importer;
        return importer.Import(fileName, root) == 0;
    });
}
