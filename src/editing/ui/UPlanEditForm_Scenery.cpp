// The plan window's scenery editors: the house, the tree and the special
// object each come back as one element, which is wrapped in a container and
// placed by the user like a catalogue piece.

#include "BuildingDlg.h"
#include "UElements.h"
#include "ULokEditor.h"
#include "UPlanEditForm.h"
#include "UTreeEditor.h"

namespace {

std::unique_ptr<TElement> Wrapped(std::unique_ptr<TElement> element, const char* tag) {
    std::unique_ptr<TElement> container(CreateElement(tag));
    container->EndUpdate();
    container->AddSubElement(element.release());
    return container;
}

}  // namespace

void TPlanEditForm::NewBuilding() {
    TBuildingEditor dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    SetThisElement(Wrapped(dialog.TakeBuilding(), "Wraper"));
}

void TPlanEditForm::NewTree() {
    TTreeEditorDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (std::unique_ptr<TElement> tree = dialog.TakeTree()) {
        SetThisElement(Wrapped(std::move(tree), "Wraper"));
    }
}

void TPlanEditForm::InsertHLObject() {
    THLEditor dialog(this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (std::unique_ptr<TElement> wrapper = dialog.TakeElement()) {
        SetThisElement(std::move(wrapper));
    }
}
