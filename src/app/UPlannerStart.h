#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class THauptfenster;
class TInstanceServer;
class TSingleInstanceLock;
class TTransAssi;

struct TPlannerStartOptions {
    // False keeps the tip of the day and the welcome assistant closed (tests,
    // runs without a screen).
    bool showStartDialogs = true;
    // Empty: the defaults of TSingleInstanceLock.
    QString lockFileName;
    QString socketName;
};

// One run of the planner, from start-up to shutdown, in the order the
// subsystems depend on each other: numbers, log, settings, module library,
// element classes, catalogue; then the single-instance check; then the
// windows. Shutdown runs the other way round.
class TPlannerSession {
  public:
    TPlannerSession();
    ~TPlannerSession();
    TPlannerSession(const TPlannerSession&) = delete;
    TPlannerSession& operator=(const TPlannerSession&) = delete;

    // Needs the application object. Returns -1 when the main window stands
    // and the event loop should run; otherwise the process's exit code
    // (1: the settings folder could not be created; 0: another instance
    // runs and got the file names).
    int Start(const QStringList& arguments, const TPlannerStartOptions& options = {});
    // Stores the recent files, releases the module library, writes the
    // settings and releases the instance lock. Runs once; later calls do
    // nothing.
    void Finish();

    THauptfenster* MainWindow() const { return mainWindow.get(); }

  private:
    void ReleaseCoreWithoutSaving();

    std::unique_ptr<TSingleInstanceLock> lock;
    std::unique_ptr<TInstanceServer> server;
    std::unique_ptr<TTransAssi> assistant;
    std::unique_ptr<THauptfenster> mainWindow;
    bool settingsLoaded = false;
};

// The whole program: application object, session, event loop. main() calls
// only this.
int RunPlanner(int argc, char** argv);
