// The plan window's use of the object repository: placing a stored object
// and storing the selected element.

#include "UAddObjectToRepDlg.h"
#include "UBasicElements.h"
#include "UModelEditor.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "URepositoryDlg.h"

// Opens the repository at the plan's default scale. If the dialog is accepted and yields an
// element, the element goes to SetThisElement.
void TPlanEditForm::InsertObjRep() {
    TRepository dialog(this);
    dialog.SetTargetScale(Logic().defaultScale);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (std::unique_ptr<TElement> container = dialog.TakeElement()) {
        SetThisElement(std::move(container));
    }
}

// Returns the element only if exactly one TBasicElement is selected and its CanScale is true,
// otherwise null. The const_cast only reaches the non-const Editor accessor.
const TElement* TPlanEditForm::RepositoryCandidate() const {
    const std::vector<TElement*>& selection = const_cast<TPlanEditForm*>(this)->Editor().GetSelection();
    if (selection.size() != 1) {
        return nullptr;
    }
    const auto* basic = dynamic_cast<const TBasicElement*>(selection.front());
    return basic != nullptr && basic->CanScale() ? basic : nullptr;
}

// Without a candidate nothing opens; the dialog receives the element through its element field.
void TPlanEditForm::AddSelectionToRepository() {
    const TElement* candidate = RepositoryCandidate();
    if (candidate == nullptr) {
        return;
    }
    TAddObjectToRepDlg dialog(this);
    dialog.element = candidate;
    dialog.exec();
}
