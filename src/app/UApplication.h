#pragma once

#include <QApplication>
#include <functional>
#include <string>

// The planner's application object. An error that escapes an event handler
// must not end the program with the user's unsaved plans: it is caught here,
// counted in Basic.NofException, logged and shown, and the program goes on.
class TLoxelApplication : public QApplication {
    Q_OBJECT

  public:
    TLoxelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shown while the error box is up (the exception picture of the side
    // toolbar); set by the main window.
    static std::function<void(bool visible)> showExceptionPicture;
};

// Counts, logs ("Exception : " + class + " (" + message + ") ") and shows one
// error that nobody handled.
void ReportUnhandledError(const std::string& className, const std::string& message);
