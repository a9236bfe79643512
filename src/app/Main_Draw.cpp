// The main window's drawing commands: the floating drawing toolbar behind
// the button "Werkzeuge anzeigen" and the Einfügen items that make drawn
// elements (segments, the table assistant, reference points).
#include <QAction>
#include <QToolButton>
#include <functional>
#include <utility>

#include "Main.h"
#include "UDrawToolForm.h"
#include "UPlanEditForm.h"

void THauptfenster::ConnectDrawCommands() {
    if (drawTools == nullptr) {
        drawTools = new TDrawToolForm(this);
        // Closing the window by its close box releases the button.
        connect(drawTools, &TDrawToolForm::closed, this, [this] { btnDrawTools->setChecked(false); });
    }
    connect(btnDrawTools, &QToolButton::toggled, this, [this](bool on) {
        ToggleToolWindow(drawTools, on);
        if (on) {
            // The active plan installs its commands in the window.
            if (TPlanEditForm* form = ActivePlan()) {
                form->Activated();
            }
        }
    });
    const std::pair<const char*, std::function<void(TPlanEditForm&)>> items[] = {
        {"NewArcItem", [](TPlanEditForm& f) { f.NewBogen(false); }},
        {"NewLineItem", [](TPlanEditForm& f) { f.NewLine(false); }},
        {"NewBezierItem", [](TPlanEditForm& f) { f.NewBezier(); }},
        {"NewRoomTableItem", [](TPlanEditForm& f) { f.NewRoomTable(); }},
        {"ReferencePointItem", [](TPlanEditForm& f) { f.NewReferencePoint(); }},
    };
    for (QAction* action : insertActions) {
        for (const auto& [name, command] : items) {
            if (action->objectName() == QLatin1String(name)) {
                connect(action, &QAction::triggered, this, [this, run = command] {
                    if (TPlanEditForm* form = ActivePlan()) {
                        run(*form);
                    }
                });
            }
        }
    }
}
