#include "UPlannerStart.h"

#include <QDir>
#include <QFileInfo>
#include <clocale>
#include <exception>

#include "Main.h"
#include "UApplication.h"
#include "UCommandLine.h"
#include "UInstanceChannel.h"
#include "ULoxelLog.h"
#include "UModules.h"
#include "UQtMessageBoxes.h"
#include "URegisterElements.h"
#include "USettings.h"
#include "USingleInstance.h"
#include "UToolIcons.h"
#include "UTransAssiWindow.h"

namespace {

TQtMessageBoxHandler& MessageBoxes() {
    static TQtMessageBoxHandler handler;
    return handler;
}

// Numbers in files never follow the user's locale. The system's own
// formatters do not consult it anyway; this keeps C library calls of
// libraries in line (Qt switches LC_ALL to the user's locale at start-up).
void FixNumberFormatting() {
    std::setlocale(LC_NUMERIC, "C");
}

// A later start may run in another folder: names are completed (".arf" for a
// plan named without extension, as the command line of a first start) and made
// absolute before they travel to the running instance.
QStringList ArgumentsToHandOver(const QStringList& arguments) {
    std::vector<std::string> plain;
    for (const QString& argument : arguments) {
        plain.push_back(argument.toStdString());
    }
    QStringList result;
    for (const std::string& argument : ArgumentsForRunningInstance(plain)) {
        if (argument == "/") {
            result << QStringLiteral("/");
            continue;
        }
        const QString text = QString::fromStdString(WithDefaultPlanExtension(argument));
        result << QFileInfo(text).absoluteFilePath();
    }
    return result;
}

}  // namespace

TPlannerSession::TPlannerSession() : lock(std::make_unique<TSingleInstanceLock>()) {}

TPlannerSession::~TPlannerSession() {
    Finish();
}

int TPlannerSession::Start(const QStringList& arguments, const TPlannerStartOptions& options) {
    FixNumberFormatting();
    if (AppLog.Count() == 0) {
        AppLog.Add("Loxel started.");
    }
    SetMessageBoxHandler(&MessageBoxes());
    if (!LoadSettings()) {
        return 1;
    }
    settingsLoaded = true;
    try {
        InitModuleLibrary();
    } catch (const std::exception& error) {
        // The library is complete all the same; only the updater copy failed.
        AppLog.Add(std::string("Module library: ") + error.what());
    }
    RegisterElementClasses();
    LoadModuleCatalogue();

    const QString lockFile = options.lockFileName.isEmpty()
                                 ? QString::fromStdString(TSingleInstanceLock::DefaultLockFileName())
                                 : options.lockFileName;
    const QString socketName = options.socketName.isEmpty()
                                   ? QString::fromStdString(TSingleInstanceLock::DefaultSocketName())
                                   : options.socketName;
    if (lock->Acquire(lockFile.toStdString()) == TSingleInstanceLock::TResult::HeldByOther) {
        SendToRunningInstance(socketName, ArgumentsToHandOver(arguments));
        ReleaseCoreWithoutSaving();
        return 0;
    }

    // The translation assistant must exist before any window translates
    // itself, so developer mode can show it.
    if (TTransAssi::Instance() == nullptr) {
        assistant = std::make_unique<TTransAssi>();
    }
    mainWindow = std::make_unique<THauptfenster>(arguments);
    mainWindow->showStartDialogs = options.showStartDialogs;

    server = std::make_unique<TInstanceServer>();
    if (lock->Held()) {
        server->Listen(socketName);
    }
    THauptfenster* window = mainWindow.get();
    QObject::connect(server.get(), &TInstanceServer::argumentReceived, window,
                     [window](const QString& argument) { window->SecondInstanceLoadFile(argument); });
    mainWindow->show();
    return -1;
}

void TPlannerSession::ReleaseCoreWithoutSaving() {
    // A start that ends at once must not overwrite what the running planner
    // will write at its end.
    ClearModuleLibrary();
    settingsLoaded = false;
}

void TPlannerSession::Finish() {
    server.reset();
    // Destroying the main window stores the recent files.
    mainWindow.reset();
    assistant.reset();
    if (settingsLoaded) {
        settingsLoaded = false;
        try {
            FinalizeModuleLibrary();
        } catch (const std::exception& error) {
            AppLog.Add(std::string("Module library: ") + error.what());
        }
        SaveSettings();
    }
    lock->Release();
}

int RunPlanner(int argc, char** argv) {
    TLoxelApplication application(argc, argv);
    TLoxelApplication::setApplicationName(QStringLiteral("LOXEL 4 SE"));
    TLoxelApplication::setOrganizationName(QStringLiteral("Tarvik"));
    TLoxelApplication::setWindowIcon(PlannerIcon());
    QStringList arguments = TLoxelApplication::arguments();
    arguments.removeFirst();

    TPlannerSession session;
    const int startResult = session.Start(arguments);
    if (startResult >= 0) {
        return startResult;
    }
    const int exitCode = TLoxelApplication::exec();
    session.Finish();
    return exitCode;
}
