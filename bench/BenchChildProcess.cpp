/*
 * Spawns a program with its standard output and error sent to /dev/null and waits for it to exit.
 * Wall time comes from a steady clock read around the spawn and the wait, while processor time and
 * peak memory come from the rusage that wait4 fills in for that one child. ExecutableFolder finds
 * the running program through /proc, so callers can build paths to programs beside it.
 */
#include "BenchChildProcess.h"

#include <cerrno>
#include <chrono>
#include <filesystem>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

TChildRun RunChild(const std::vector<std::string>& argv) {
    TChildRun run;
    std::vector<char*> args;
    // The const_cast only fits posix_spawn's char* parameter; argv's strings stay alive until the
    // spawn has been made.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // args[0] is used as a path and not looked up in PATH, because this is posix_spawn rather than
    // posix_spawnp.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    run.started = true;
    int status = 0;
    rusage usage{};
    // A wait interrupted by a signal is retried; any other error returns with started true but all
    // figures at their defaults.
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return run;
    }
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.peakKilobytes = usage.ru_maxrss;
    // A child ended by a signal reports -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If /proc/self/exe cannot be read, falls back to the current folder.
    return ec ? std::string("./") : self.parent_path().string() + "/";
}
