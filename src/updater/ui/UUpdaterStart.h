#pragma once

// The updater program: the headless commands run without any window; without
// one of them the assistant's window opens.
int RunUpdater(int argc, char** argv);
