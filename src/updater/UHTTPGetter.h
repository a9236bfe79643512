#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "UObject.h"

// The proxy the user set in the internet settings.
struct TProxySettings {
    bool useProxy = false;
    std::string proxy;
    int port = 8080;
};

// How requests are made. Every request has a connect time-out and a stall
// time-out (no data for that many seconds), so a dead server or a broken line never
// keeps the assistant waiting for ever.
struct THTTPOptions {
    TProxySettings proxy;
    long connectTimeoutSeconds = 30;
    long stallTimeoutSeconds = 60;
    // A response larger than this is refused.
    std::int64_t maxBytes = 512ll * 1024 * 1024;
    std::string userAgent;
};

// One HTTP client connection that fetches files into the download folder.
// Transfers run on the caller's thread: Poll drives the running request and
// calls the callbacks from there, so the window's timer or a command-line loop
// can drive it without any locking.
class THTTPGetter : public TObject {
  public:
    THTTPGetter();
    ~THTTPGetter() override;
    THTTPGetter(const THTTPGetter&) = delete;
    THTTPGetter& operator=(const THTTPGetter&) = delete;

    std::string downloadFolder;
    bool open = false;

    std::function<void(std::int64_t received, std::int64_t total)> onProgress;  // total < 0: unknown
    std::function<void(const std::string& text)> onStatus;
    std::function<void(const std::string& fileName)> onSuccess;
    std::function<void(const std::string& fileName, const std::string& reason)> onFailure;

    // Opens the connection with these options; false when the HTTP library
    // cannot start.
    bool Open(const THTTPOptions& options);
    void Close();

    // Starts fetching url into downloadFolder/fileName. The body arrives in a
    // temporary file that takes the name only when the whole response (status
    // 200, complete, within the size limit) arrived. False when it cannot
    // start; onFailure has then been called.
    bool Get(const std::string& url, const std::string& fileName);
    // Drives the running request, waiting at most waitMs for data.
    void Poll(int waitMs);
    // Ends the running request at once; onFailure reports the abort.
    void Abort();
    bool Busy() const { return transfer != nullptr; }

  private:
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self);
    static int Progress(void* self, std::int64_t total, std::int64_t now, std::int64_t, std::int64_t);
    void Finish(int code);
    void EndTransfer(bool keepFile);
    void Fail(const std::string& reason);
    std::string PartFile() const;
    std::string TargetFile() const;

    THTTPOptions options;
    void* multi = nullptr;
    void* transfer = nullptr;
    std::FILE* body = nullptr;
    std::string fileName;
    std::int64_t received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    bool receivingReported = false;
    bool stalled = false;
    std::chrono::steady_clock::time_point lastData;
    char errorText[256] = {};
};

// The text a user reads for a failed request.
std::string HTTPStatusText(long status);

// The file name in the download folder for a name on the server: its last
// part; empty when the name is empty, absolute or climbs with "..".
std::string LocalNameOf(const std::string& serverName);

// The server name percent-encoded for a URL ("/" kept).
std::string EncodeURLPath(const std::string& serverName);
