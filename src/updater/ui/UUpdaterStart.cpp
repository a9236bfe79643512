/*
 * Entry point of the updater. It parses the command line, prints usage or help, and runs the check
 * and install-all modes without a window; every other case opens the assistant's window. Both the
 * headless and the window paths first begin an updater session, which can refuse to run with an
 * exit code and a message.
 */
#include "UUpdaterStart.h"

#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "UMessageBoxes.h"
#include "UPlannerKnock.h"
#include "UQtMessageBoxes.h"
#include "USingleInstance.h"
#include "UTransAssiWindow.h"
#include "UUpdateAssistMain.h"
#include "UUpdaterCommandLine.h"

namespace {

int RunWindow(int argc, char** argv, const TUpdaterArguments& arguments) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LOXEL 4 Update Assistent"));
    QApplication::setOrganizationName(QStringLiteral("Tarvik"));
    TQtMessageBoxHandler messageBoxes;
    // Installed before the session begins, so a refusal message can already appear as a box.
    SetMessageBoxHandler(&messageBoxes);
    TUpdaterSession session;
    std::string message;
    const int refused = session.Begin(arguments, message);
    if (refused != ecOk) {
        if (!message.empty()) {
            ShowError(message);
        }
        SetMessageBoxHandler(nullptr);
        return refused;
    }
    // The block destroys the window, the socket listener and the translation assistant before the
    // session ends and the message box handler goes away.
    int result = 0;
    {
        // Exists before the first window translates itself, so developer mode
        // can show it.
        TTransAssi assistant;
        TUpdateAssistMain window;
        TPlannerKnock knock;
        QObject::connect(&knock, &TPlannerKnock::knocked, &window, [&window] {
            window.raise();
            window.activateWindow();
        });
        knock.Listen(QString::fromStdString(TSingleInstanceLock::DefaultSocketName()));
        window.Start(arguments.url);
        window.show();
        result = QApplication::exec();
    }
    session.End();
    SetMessageBoxHandler(nullptr);
    return result;
}

}  // namespace

int RunUpdater(int argc, char** argv) {
    // argv[0] is the program path and is skipped.
    std::vector<std::string> words(argv + 1, argv + argc);
    const TUpdaterArguments arguments = ParseUpdaterArguments(words);
    switch (arguments.mode) {
        case TUpdaterArguments::TMode::Invalid:
            std::cerr << "updater: " << arguments.error << '\n' << UpdaterUsage();
            return ecUsage;
        case TUpdaterArguments::TMode::Help:
            std::cout << UpdaterUsage();
            return ecOk;
        case TUpdaterArguments::TMode::Check:
        case TUpdaterArguments::TMode::InstallAll: {
            TUpdaterSession session;
            std::string message;
            const int refused = session.Begin(arguments, message);
            if (refused != ecOk) {
                std::cerr << message << '\n';
                return refused;
            }
            return RunHeadlessUpdater(arguments, std::cout, std::cerr);
        }
        case TUpdaterArguments::TMode::Window:
            break;
    }
    // The original argc and argv go to QApplication; only this path creates one.
    return RunWindow(argc, argv, arguments);
}
