#pragma once

#include <string>
#include <vector>

// Runs a whole program as a child process and tells what it cost: the wall
// time from start to exit, the processor time it used and its peak memory.
struct TChildRun {
    bool started = false;
    int exitCode = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0;   // user and system time of the child
    long peakKilobytes = 0;  // largest resident set
};

// argv[0] is the program's path; its output goes to /dev/null.
TChildRun RunChild(const std::vector<std::string>& argv);

// The folder of the running executable, with a trailing "/".
std::string ExecutableFolder();
