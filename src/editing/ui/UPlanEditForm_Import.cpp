// Older plans and outline drawings brought into the plan window.
#include "UContourImport.h"
#include "UElements.h"
#include "UMessageBoxes.h"
#include "UPlanEditFormParts.h"
#include "UPlanView.h"
#include "UQuickPickStrip.h"
#include "UTransAssi.h"

// Brings an older plan or an outline file into the open plan. ImportLXP leaves the work to the
// plan logic and then brings the settings controls, the view and the quick pick strip up to date.
// ImportContour puts the outline in as a single element.
bool TPlanEditForm::ImportLXP(const QString& fileName) {
    const bool imported = parts->logic.ImportLXP(fileName.toStdString());
    // FitWhenSized is called only while the view is not yet visible.
    if (!parts->view->isVisible()) {
        parts->logic.FitWhenSized();
    }
    parts->ControlsFromLogic();
    parts->view->update();
    parts->strip->update();
    return imported;
}

bool TPlanEditForm::ImportContour(const QString& fileName) {
    TContourImport imported = ImportContourFile(fileName.toStdString());
    // A result without a wrapper counts as failed: the warning names the file and nothing is
    // placed.
    if (!imported.wrapper) {
        ShowWarning(TranslateDef("[ContourNotImported]", "Die Umrisse konnten nicht importiert werden:") +
                    "\n" + fileName.toStdString());
        return false;
    }
    parts->logic.SetThisElement(std::move(imported.wrapper));
    parts->view->update();
    return true;
}
