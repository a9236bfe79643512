#pragma once

#include <deque>
#include <functional>
#include <string>

#include "UObject.h"

// What a log line tells: a problem (an error or a warning: something was
// damaged, missing or not done) or a note of what went as it should (a
// texture loaded, the program started). Consoles show problems and leave
// notes to those who ask for them.
enum class TLogKind { Problem, Note };

// In-memory application log: reader errors and other diagnostics. Holds at most
// maxL - 1 lines; the oldest line goes first.
class TLog : public TObject {
  public:
    explicit TLog(int maxLines);

    void Add(const std::string& x, TLogKind kind = TLogKind::Problem);
    // What the line added last tells; onAdd asks it to choose what to echo.
    TLogKind LastKind() const { return lastKind; }
    bool SaveToFile(const std::string& fn) const;
    void Clear();

    int Count() const { return static_cast<int>(lines.size()); }
    const std::string& Line(int i) const { return lines[static_cast<std::size_t>(i)]; }
    // The text of line i without its date and time prefix.
    std::string Message(int i) const;

    // Called for every added line (for example to echo reader messages on a
    // console). Empty by default.
    std::function<void(const std::string& line)> onAdd;

    std::deque<std::string> lines;
    int maxL;

  private:
    TLogKind lastKind = TLogKind::Problem;
};

// The process-wide log, capacity 10240, whose first line is "Loxel started.".
// Nothing may log from a static initialiser.
extern TLog AppLog;
