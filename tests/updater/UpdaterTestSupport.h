/*
 * Starts update_server.py under /usr/bin/python3 as a child process, reads the port it prints on
 * stdout, and stops it again when the TUpdateServer goes away. The free functions write zip
 * archives and CR LF text files for that server to hand out. TUpdaterTestEnvironment points the
 * global LocalRegistry and the program folder override at a temporary folder for the life of one
 * test, then puts them back, so it must outlive every updater object that reads them.
 * TRecordingView stands in for the assistant's window, and RunWhileIn ticks a TUpdateAssistant
 * until its state moves on.
 */
#pragma once

// Shared by the updater's tests: a real HTTP server on the loopback interface,
// archives and update lists written on the spot, and an installation folder
// of its own for every test.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "UCodePage.h"
#include "USettings.h"
#include "UUpdate.h"

extern char** environ;

// Python's HTTP server with the misbehaving paths of update_server.py, serving
// one folder on 127.0.0.1 at a free port, stopped at the end.
class TUpdateServer {
  public:
    explicit TUpdateServer(const std::filesystem::path& folder) {
        int out[2];
        // O_CLOEXEC keeps both pipe ends out of the child except the dup2 copy on its stdout,
        // which the child keeps because dup2 clears that flag on the new descriptor.
        if (::pipe2(out, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        const std::string script = std::string(LOXEL_UPDATER_TEST_DIR) + "/update_server.py";
        const std::string folderText = folder.string();
        char* argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                        const_cast<char*>(folderText.c_str()), nullptr};
        const int spawned = posix_spawn(&pid, "/usr/bin/python3", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            throw std::runtime_error("cannot start /usr/bin/python3");
        }
        // ReadPort can see end of file when the server exits only because the parent closed its
        // own write end just above; a server that dies before printing leaves an empty line and so
        // port 0.
        port = ReadPort(out[0]);
        ::close(out[0]);
        // Port 0 or less comes from an empty or non-numeric line. Stop is called here because a
        // constructor that throws never runs the destructor, so the child would otherwise keep
        // running.
        if (port <= 0) {
            Stop();
            throw std::runtime_error("the test server did not start");
        }
    }
    ~TUpdateServer() { Stop(); }
    TUpdateServer(const TUpdateServer&) = delete;
    TUpdateServer& operator=(const TUpdateServer&) = delete;

    // Ends in a slash so a test can append a path on the server directly.
    std::string URL() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    int Port() const { return port; }

  private:
    // Collects output until the first newline, polling 200 ms at a time for up to 20 seconds; a
    // read of 0 or less (end of file or error) stops early. atoi reads the leading digits, so
    // "8000\n" yields 8000 and an empty line yields 0.
    static int ReadPort(int fd) {
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 200) <= 0) {
                continue;
            }
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            line.append(buffer, static_cast<std::size_t>(n));
        }
        return std::atoi(line.c_str());
    }
    // SIGTERM, then a blocking waitpid so no zombie is left; resetting pid to -1 turns any later
    // call into a no-op.
    void Stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
            pid = -1;
        }
    }

    pid_t pid = -1;
    int port = 0;
};

// One entry of a test archive.
struct TZipEntry {
    std::string name;
    std::string content;
    bool link = false;  // a symbolic link whose target is the content
};

// Names ending in '/' become directory entries and their content is ignored. A link entry gets
// mode 0120777 (symbolic link, all permissions) in the upper 16 bits of its external attributes,
// where Unix zip tools read a file's mode. Any failure is thrown as runtime_error, and the archive
// is written out only at zip_close.
inline void WriteZip(const std::filesystem::path& file, const std::vector<TZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create " + file.string());
    }
    for (const TZipEntry& entry : entries) {
        if (!entry.name.empty() && entry.name.back() == '/') {
            zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // On failure zip_file_add leaves the source with the caller, so it is freed here.
            zip_source_free(source);
            throw std::runtime_error("cannot add " + entry.name);
        }
        // Stored, not compressed: a test can then damage an entry's bytes
        // in place.
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        if (entry.link) {
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(0120777) << 16);
        }
    }
    if (zip_close(archive) != 0) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// A text file of the server: Windows-1252 lines ending in CR LF.
inline void WriteServerText(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        // Each line is converted on its own, and every line, the last included, ends with CR LF.
        bytes += Utf8ToAnsi(line) + "\r\n";
    }
    std::filesystem::create_directories(file.parent_path());
    WriteFileBytes(file, bytes);
}

// The five lines of one update record.
inline std::vector<std::string> Record(const std::string& kind, const std::string& description,
                                       const std::string& target, const std::string& version,
                                       const std::string& download) {
    return {kind, description, target, version, download};
}

// An update list of these records after an "[Updates]" line.
inline std::vector<std::string> UpdateListLines(const std::vector<std::vector<std::string>>& records) {
    // Each record is followed by an empty line, so one record gives seven lines: the header, its
    // five lines and a blank.
    std::vector<std::string> lines = {"[Updates]"};
    for (const auto& record : records) {
        lines.insert(lines.end(), record.begin(), record.end());
        lines.emplace_back("");
    }
    return lines;
}

// What the window would show, recorded.
class TRecordingView : public TUpdateAssistantView {
  public:
    // states and statusTexts grow together, so index i of one belongs to index i of the other.
    void StateEntered(int state, const std::string& text) override {
        states.push_back(state);
        statusTexts.push_back(text);
    }
    void ShowBanner(const std::string& text) override { banners.push_back(text); }
    void AddLogLine(const std::string& line) override { log.push_back(line); }
    void ShowErrorDialog() override { ++errorDialogs; }
    void ShowSuccess(const std::string& text) override { successes.push_back(text); }
    bool ConfirmOverwrite(const std::string& question) override {
        questions.push_back(question);
        // Every question is recorded; the answer is whatever overwrite holds, yes unless a test
        // sets it to false.
        return overwrite;
    }
    void OpenURL(const std::string& url) override { opened.push_back(url); }
    void CloseWindow() override { ++closed; }

    // Matches within single lines only; text split across two log lines is not found.
    bool LogHas(const std::string& part) const {
        for (const std::string& line : log) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string LogText() const {
        std::string text;
        for (const std::string& line : log) {
            text += line + "\n";
        }
        return text;
    }

    std::vector<int> states;
    std::vector<std::string> statusTexts;
    std::vector<std::string> banners;
    std::vector<std::string> log;
    std::vector<std::string> successes;
    std::vector<std::string> questions;
    std::vector<std::string> opened;
    int errorDialogs = 0;
    int closed = 0;
    bool overwrite = true;
};

// A test's own installation folder, settings store and update server folder.
class TUpdaterTestEnvironment {
  public:
    // Install() and ServerFolder() work here because temp, declared first, is already built. The
    // time-outs go into this test's own store, not into the one that was current before.
    TUpdaterTestEnvironment() : previous(LocalRegistry) {
        std::filesystem::create_directories(Install());
        std::filesystem::create_directories(ServerFolder());
        LocalRegistry = &settings;
        SetProgramFolderOverride(Install().string());
        // Short time-outs keep the failing cases quick.
        settings.SetIntValue("Update.ConnectTimeout", 5);
        settings.SetIntValue("Update.StallTimeout", 1);
    }
    // The destructor body runs before settings and temp are destroyed, so the global pointer is
    // restored before the store it points at goes away. Nested environments must therefore end in
    // reverse order.
    ~TUpdaterTestEnvironment() {
        SetProgramFolderOverride("");
        LocalRegistry = previous;
    }
    TUpdaterTestEnvironment(const TUpdaterTestEnvironment&) = delete;
    TUpdaterTestEnvironment& operator=(const TUpdaterTestEnvironment&) = delete;

    std::filesystem::path Install() const { return temp.path / "install"; }
    std::filesystem::path ServerFolder() const { return temp.path / "server"; }
    std::filesystem::path Requests() const { return temp.path / "requests.log"; }
    // The temporary root, one level above Install() and the server folder.
    std::filesystem::path Outside() const { return temp.path; }
    std::filesystem::path VersionFile() const { return Install() / "Settings" / "version.dat"; }

    TTempFolder temp;
    TLocalRegistry settings;

  private:
    // The LocalRegistry seen at construction, put back by the destructor.
    TLocalRegistry* previous;
};

// Drives the assistant until it leaves the given states; false when that
// takes longer than the limit (a hang).
inline bool RunWhileIn(TUpdateAssistant& assistant, std::initializer_list<int> states,
                       std::chrono::seconds limit = std::chrono::seconds(30)) {
    // Each pass checks the deadline, then calls Tick(50) and checks the state again. A state
    // already outside the list returns true at once without any tick. With the default limit, a
    // state that never changes gives false after about 30 seconds of wall-clock time.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto in = [&] {
        for (const int state : states) {
            if (assistant.State() == state) {
                return true;
            }
        }
        return false;
    };
    while (in()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        assistant.Tick(50);
    }
    return true;
}
