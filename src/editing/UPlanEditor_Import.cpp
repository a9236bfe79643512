// Plans of older generations opened in the plan window.
#include "UModelEditor.h"
#include "UPlanEditor.h"

bool TPlanEditor::ImportLXP(const std::string& fileName) {
    if (IsInserting()) {
        CancelInsertion();
    }
    const TElement* before = editor->base;
    const bool imported = editor->ImportLXP(fileName);
    if (editor->base == before) {
        return false;  // nothing read: the plan stays as it was
    }
    // Never saved over the old file: it is of another format.
    currentFileName.clear();
    possibleLoss = false;
    editor->SetModified();
    referencePoints.reset();
    ResetModulesInUse();
    ToLines();
    FitWhenSized();
    ShowAll();
    Redraw();
    Changed();
    WarnAboutMissingModules();
    return imported;
}
