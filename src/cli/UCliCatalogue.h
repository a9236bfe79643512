#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "USettings.h"

// Echoes the application log on a stream while it lives (reader messages of
// the command-line tool go to stderr): its problems always, its notes (a
// texture loaded, ...) only when verbose, so that a script calling the tool
// sees on stderr only what needs its attention. Echoes nest: the one that
// ends gives the log back to the one it replaced.
class TLogEcho {
  public:
    explicit TLogEcho(std::ostream& err, bool verbose = false);
    ~TLogEcho();
    TLogEcho(const TLogEcho&) = delete;
    TLogEcho& operator=(const TLogEcho&) = delete;

  private:
    std::function<void(const std::string&)> previous;
};

// The catalogue as the files of the user's and the installation's module
// folders define it now, with the look-up that lets placed pieces find their
// catalogue pieces. It is built as the planner builds it: the catalogue cache
// names the modules whose files are unchanged since it was written (their
// size and date are kept beside it), so only new or changed module files are
// opened, and a module's tree is read when a plan first needs it. The cache
// and the settings are read, never written: a tool that inspects files leaves
// the planner's files as they are. Plans whose pieces resolved through it
// must be freed before it ends.
class TCliCatalogue {
  public:
    explicit TCliCatalogue(std::ostream& err, bool verbose = false);
    ~TCliCatalogue();
    TCliCatalogue(const TCliCatalogue&) = delete;
    TCliCatalogue& operator=(const TCliCatalogue&) = delete;

  private:
    TLogEcho echo;
    TLocalRegistry settings;
    TLocalRegistry* previousSettings;
};
