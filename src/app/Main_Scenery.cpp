// The main window's Einfügen commands that make scenery in an editor of its
// own before it is placed: buildings, trees and special objects.

#include <QAction>

#include "Main.h"
#include "UPlanEditForm.h"

void THauptfenster::ConnectSceneryCommands() {
    struct TSceneryCommand {
        const char* item;
        void (TPlanEditForm::*command)();
    };
    const TSceneryCommand commands[] = {
        {"NewBuildingItem", &TPlanEditForm::NewBuilding},
        {"NewTreeItem", &TPlanEditForm::NewTree},
        {"SpecialObjectItem", &TPlanEditForm::InsertHLObject},
    };
    for (QAction* action : insertActions) {
        for (const TSceneryCommand& entry : commands) {
            if (action->objectName() == QLatin1String(entry.item)) {
                connect(action, &QAction::triggered, this, [this, command = entry.command] {
                    if (TPlanEditForm* form = ActivePlan()) {
                        (form->*command)();
                    }
                });
            }
        }
    }
}
