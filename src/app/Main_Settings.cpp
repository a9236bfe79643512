// The main window's commands around the program settings, the catalogues and
// the object repository.

#include <QAction>
#include <QDir>
#include <QToolButton>

#include "Main.h"
#include "PrintPreview.h"
#include "UAdminModulesDLG.h"
#include "UAutosaveKeeper.h"
#include "UMessageBoxes.h"
#include "UOptions.h"
#include "UPieceEditorDlg.h"
#include "UPlanEditForm.h"
#include "UQtLanguage.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace {

bool HasLanguageFile(const std::string& language) {
    for (const std::string& entry : GlobalTranslator().LanguageList) {
        if (entry.compare(0, entry.find('='), language) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void THauptfenster::ConnectSettingsCommands() {
    connect(actOptions, &QAction::triggered, this, &THauptfenster::ShowOptions);
    connect(btnLayer, &QToolButton::clicked, this, [this] {
        if (TPlanEditForm* form = ActivePlan()) {
            form->ConfigLayers();
            GiveKeysToPlan(form);
        }
    });
    connect(actManageModules, &QAction::triggered, this, [this] {
        // Saved catalogues go to the user's module folder.
        QDir().mkpath(QString::fromStdString(GetDataFolder(dfModules, false)));
        TAdminModulesDLG::editPiece = EditPieceInEditor;
        TAdminModulesDLG dialog(this);
        dialog.exec();
    });
    // The print preview's "Optionen" opens the settings on their printing page.
    TPreviewForm::showPrintOptions = [](QWidget* parent) {
        TOptionsDLG dialog(parent);
        dialog.OptionSelect->setCurrentWidget(dialog.PrintPage);
        return dialog.exec() == QDialog::Accepted;
    };
    for (QAction* action : insertActions) {
        if (action->objectName() == QLatin1String("InsertObjRepItem")) {
            connect(action, &QAction::triggered, this, [this] {
                if (TPlanEditForm* form = ActivePlan()) {
                    form->InsertObjRep();
                }
            });
        }
    }
}

// The dialog may have previewed another language in itself; afterwards the
// program speaks the stored one. German is built in and has no file: after
// another language it needs the windows built anew, so it applies at the
// next start (code texts are German at once).
void THauptfenster::ShowOptions() {
    TOptionsDLG dialog(this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const std::string stored = LocalRegistry->GetStringValueDef("Basic.Language", "Deutsch");
    if (HasLanguageFile(stored)) {
        LoadLanguage();
        Retranslate();
    } else {
        GlobalTranslator().UnloadLanguage();
        InstallQtTranslations(ChosenLanguageCode());
        if (accepted && dialog.LanguageChanged()) {
            ShowInformation(TranslateDef("[LanguageAtNextStart]",
                                         "Die Sprache wird beim nächsten Start des Programms gewechselt."));
        }
    }
    if (accepted) {
        // A new interval counts from now.
        autosave->ApplySetting();
        for (TPlanEditForm* form : PlanWindows()) {
            form->update();
        }
    }
}
