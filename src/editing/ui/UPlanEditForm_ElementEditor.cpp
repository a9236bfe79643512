// The plan window as the catalogue piece editor: the piece is edited on the
// plan page alone, without the quick pick strip and the driving panel.

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>

#include "UBasicElements.h"
#include "UMessageBoxes.h"
#include "UPieceEditor.h"
#include "UPieceEditorDlg.h"
#include "UPlanEditFormParts.h"
#include "UQuickPickStrip.h"
#include "UTrainControl.h"

void TPlanEditForm::SetElementEditorMode() {
    parts->logic.isElementEditor = true;
    // A catalogue piece may bend its flex as tight as its maker drew it.
    parts->logic.minflexrad = 0;
    parts->pageControl->setCurrentWidget(parts->planPage);
    parts->pageControl->tabBar()->hide();
    parts->quickPickPanel->hide();
    parts->trainControl->Panel()->hide();
}

const TElement* TPlanEditForm::SelectedCataloguePiece(std::string& moduleName) const {
    const TModelEditor& editor = parts->logic.Editor();
    if (editor.GetNofSelected() != 1) {
        return nullptr;
    }
    const auto* reference = dynamic_cast<const TRefExt*>(editor.GetSelection().front());
    // An edited copy ("modified") is the plan's own, not the catalogue's.
    if (reference == nullptr || reference->ref == nullptr ||
        reference->GetAttributeValue("modified") == "true") {
        return nullptr;
    }
    std::string pieceName;
    if (!TModelEditor::GetModuleAndRailName(reference, moduleName, pieceName)) {
        return nullptr;
    }
    return reference->ref;
}

void TPlanEditForm::EditSelectedCataloguePiece() {
    std::string moduleName;
    const TElement* piece = SelectedCataloguePiece(moduleName);
    if (piece == nullptr) {
        return;
    }
    const std::unique_ptr<TElement> edited(piece->DeepCopy());
    if (!EditPieceInEditor(this, *edited, moduleName)) {
        return;
    }
    const TCatalogueSaveResult saved = SavePieceIntoCatalogue(moduleName, *edited);
    if (!saved.ok) {
        ShowWarning(saved.message);
        return;
    }
    // The catalogue's piece object took the new content; every open plan's
    // references to it only need their scene rebuilt.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* plan = qobject_cast<TPlanEditForm*>(widget)) {
            plan->ToLines();
        }
    }
}
