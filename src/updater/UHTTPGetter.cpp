/*
 * Fetches one file at a time over HTTP or HTTPS with libcurl's multi interface, so the caller's
 * thread drives each transfer. Get checks the name, opens a ".part" file and adds an easy handle.
 * Poll then runs the transfer, and libcurl calls Write for each chunk and Progress for status and
 * stall checks. When the transfer is done, Finish judges the result, EndTransfer frees the handle
 * and closes the file, and the part file is renamed or deleted. Each failure goes through Fail,
 * which logs it and calls onStatus and onFailure.
 */
#include "UHTTPGetter.h"

#include <curl/curl.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "UHelper.h"
#include "UInstaller.h"
#include "ULoxelLog.h"
#include "UTransAssi.h"

namespace fs = std::filesystem;

// errorText is 256 bytes, and CURLOPT_ERRORBUFFER needs at least CURL_ERROR_SIZE bytes, so this
// fails the build if libcurl ever asks for more.
static_assert(CURL_ERROR_SIZE <= 256, "the error buffer of THTTPGetter is too small");

namespace {

// The header stores both handles as void*; these two cast them back to the libcurl types.
CURLM* Multi(void* handle) {
    return static_cast<CURLM*>(handle);
}
CURL* Easy(void* handle) {
    return static_cast<CURL*>(handle);
}

// curl_global_init must run before any other libcurl call; call_once runs it in the first getter
// that is built, even when several threads build getters.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Turns the common libcurl failures into translated texts. Any other code falls back to the detail
// text that Finish passes in.
std::string CurlReason(CURLcode code, const char* detail) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return TranslateDef("[NetTimeout]", "Zeitüberschreitung: der Server antwortet nicht");
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return TranslateDef("[NetNoConnection]", "Keine Verbindung zum Server") + " (" + detail + ")";
        case CURLE_PARTIAL_FILE:
            return TranslateDef("[NetIncomplete]", "Die Übertragung ist unvollständig");
        case CURLE_UNSUPPORTED_PROTOCOL:
            return TranslateDef("[NetRefusedRedirect]", "Weiterleitung auf ein anderes Protokoll abgelehnt") +
                   " (" + detail + ")";
        case CURLE_FILESIZE_EXCEEDED:
            return TranslateDef("[NetTooLarge]", "Die Antwort ist zu groß");
        default:
            return detail;
    }
}

}  // namespace

std::string HTTPStatusText(long status) {
    return "HTTP " + std::to_string(status);
}

// Keeps only the last part of a name that passed SafeRelativeName: "maps/2/a.dat" gives "a.dat",
// and "../a.dat" or "/a.dat" give an empty name.
std::string LocalNameOf(const std::string& serverName) {
    fs::path relative;
    if (!SafeRelativeName(serverName, relative)) {
        return {};
    }
    return relative.filename().string();
}

// Keeps the RFC 3986 unreserved characters and "/", and writes every other byte as "%" and two hex
// digits. "a b/c" becomes "a%20b/c".
std::string EncodeURLPath(const std::string& serverName) {
    static const char* const hex = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : serverName) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 15];
        }
    }
    return encoded;
}

THTTPGetter::THTTPGetter() {
    InitCurlOnce();
}

THTTPGetter::~THTTPGetter() {
    Close();
}

// Close comes first, so opening again drops the old multi handle and any running transfer.
bool THTTPGetter::Open(const THTTPOptions& newOptions) {
    Close();
    options = newOptions;
    multi = curl_multi_init();
    open = multi != nullptr;
    return open;
}

// Ends a running transfer and deletes its part file without calling onFailure.
void THTTPGetter::Close() {
    if (transfer != nullptr) {
        EndTransfer(false);
    }
    if (multi != nullptr) {
        curl_multi_cleanup(Multi(multi));
        multi = nullptr;
    }
    open = false;
}

std::string THTTPGetter::PartFile() const {
    return TargetFile() + ".part";
}

std::string THTTPGetter::TargetFile() const {
    return (fs::path(downloadFolder) / fileName).string();
}

// A running transfer is aborted before fileName changes, so the abort is reported under the old
// file's name.
bool THTTPGetter::Get(const std::string& url, const std::string& serverName) {
    if (transfer != nullptr) {
        Abort();
    }
    fileName = LocalNameOf(serverName);
    if (!open) {
        Fail(TranslateDef("[NetNotOpen]", "Keine Verbindung geöffnet"));
        return false;
    }
    if (fileName.empty()) {
        Fail(TranslateDef("[RefusedName]", "  Name abgelehnt (außerhalb des Zielordners): ") + serverName);
        return false;
    }
    // The body goes to "<name>.part", so the target file is replaced only by a complete response,
    // in Finish.
    body = std::fopen(PartFile().c_str(), "wb");
    if (body == nullptr) {
        Fail(TranslateDef("[NetCannotWrite]", "Die Datei kann nicht geschrieben werden: ") + PartFile());
        return false;
    }
    received = 0;
    // lastData starts now, so the stall time-out also limits how long connecting and waiting for
    // the first byte may take.
    tooLarge = writeFailed = receivingReported = stalled = false;
    lastData = std::chrono::steady_clock::now();
    CURL* easy = curl_easy_init();
    transfer = easy;
    errorText[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options.userAgent.c_str());
    // Only HTTP and HTTPS are allowed, also after a redirect. A redirect to any other protocol
    // ends with CURLE_UNSUPPORTED_PROTOCOL, which CurlReason reports.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    // The length limit applies when the server declares a length; Write enforces it for bodies
    // sent without one.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    // Keeps libcurl from using signals for its time-outs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The proxy of the settings, or none at all: an empty text also keeps
    // the proxy variables of the environment out.
    if (options.proxy.useProxy) {
        curl_easy_setopt(easy, CURLOPT_PROXY, options.proxy.proxy.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(options.proxy.port));
    } else {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &THTTPGetter::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &THTTPGetter::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_multi_add_handle(Multi(multi), easy);
    if (onStatus) {
        onStatus(TranslateDef("[NetConnecting]", "Verbindung wird aufgebaut ..."));
    }
    return true;
}

// Returning fewer bytes than were given makes libcurl end the transfer with a write error. The
// flags set here let Finish report the true cause. With the default limit of 536870912 bytes, the
// chunk that takes received past that number is refused, and nothing of it is written.
std::size_t THTTPGetter::Write(char* data, std::size_t size, std::size_t count, void* self) {
    auto* getter = static_cast<THTTPGetter*>(self);
    const std::size_t bytes = size * count;
    getter->received += static_cast<std::int64_t>(bytes);
    getter->lastData = std::chrono::steady_clock::now();
    // Without a length in the header the limit is enforced here.
    if (getter->received > getter->options.maxBytes) {
        getter->tooLarge = true;
        return 0;
    }
    if (std::fwrite(data, 1, bytes, getter->body) != bytes) {
        getter->writeFailed = true;
        return 0;
    }
    if (!getter->receivingReported && getter->onStatus) {
        getter->receivingReported = true;
        getter->onStatus(TranslateDef("[NetReceiving]", "Daten werden empfangen ..."));
    }
    return bytes;
}

// Returning a non-zero value aborts the transfer. libcurl passes 0 as total when it does not know
// the length, and this is reported as -1.
int THTTPGetter::Progress(void* self, std::int64_t total, std::int64_t now, std::int64_t, std::int64_t) {
    auto* getter = static_cast<THTTPGetter*>(self);
    if (getter->onProgress) {
        getter->onProgress(now, total > 0 ? total : -1);
    }
    // The library calls this at least once a second, data or not: a server
    // that accepted the request and then fell silent is given up here.
    if (std::chrono::steady_clock::now() - getter->lastData >
        std::chrono::seconds(getter->options.stallTimeoutSeconds)) {
        getter->stalled = true;
        return 1;
    }
    return 0;
}

// A single call does one step of work: curl_multi_perform moves the transfer on, and the finished
// message calls Finish. It waits only while the transfer still runs.
void THTTPGetter::Poll(int waitMs) {
    if (transfer == nullptr) {
        return;
    }
    int running = 0;
    curl_multi_perform(Multi(multi), &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == transfer) {
            Finish(message->data.result);
            return;
        }
    }
    if (running > 0 && waitMs > 0) {
        curl_multi_poll(Multi(multi), nullptr, 0, waitMs, nullptr);
    }
}

// The causes are checked in a fixed order. A stall, an oversize body or a failed write is checked
// before the libcurl code, because each of them also shows up as an abort or write error there. A
// transfer counts as successful only with CURLE_OK and status 200, so a 404 page is reported as
// "HTTP 404" and never kept.
void THTTPGetter::Finish(int result) {
    const auto code = static_cast<CURLcode>(result);
    long status = 0;
    curl_easy_getinfo(Easy(transfer), CURLINFO_RESPONSE_CODE, &status);
    std::string reason;
    if (stalled) {
        reason = TranslateDef("[NetTimeout]", "Zeitüberschreitung: der Server antwortet nicht");
    } else if (tooLarge) {
        reason = TranslateDef("[NetTooLarge]", "Die Antwort ist zu groß");
    } else if (writeFailed) {
        reason = TranslateDef("[NetCannotWrite]", "Die Datei kann nicht geschrieben werden: ") + PartFile();
    } else if (code != CURLE_OK) {
        reason = CurlReason(code, errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
    } else if (status != 200) {
        reason = HTTPStatusText(status);
    }
    const bool ok = reason.empty();
    // The file must be closed before the rename. If ok is true but fclose fails, EndTransfer
    // deletes the part file, and the rename below then reports that the file cannot be written.
    EndTransfer(ok);
    if (!ok) {
        Fail(reason);
        return;
    }
    std::error_code ec;
    fs::rename(PartFile(), TargetFile(), ec);
    if (ec) {
        Fail(TranslateDef("[NetCannotWrite]", "Die Datei kann nicht geschrieben werden: ") + TargetFile());
        return;
    }
    if (onStatus) {
        onStatus(TranslateDef("[NetDone]", "Übertragung beendet"));
    }
    if (onSuccess) {
        onSuccess(fileName);
    }
}

// keepFile is true only for a response Finish accepted. Any other end, and any failed fclose,
// deletes the part file.
void THTTPGetter::EndTransfer(bool keepFile) {
    if (transfer != nullptr) {
        curl_multi_remove_handle(Multi(multi), Easy(transfer));
        curl_easy_cleanup(Easy(transfer));
        transfer = nullptr;
    }
    const bool closed = body == nullptr || std::fclose(body) == 0;
    body = nullptr;
    if (!keepFile || !closed) {
        std::error_code ec;
        fs::remove(PartFile(), ec);
    }
}

void THTTPGetter::Abort() {
    if (transfer == nullptr) {
        return;
    }
    EndTransfer(false);
    Fail(TranslateDef("[NetAborted]", "abgebrochen"));
}

void THTTPGetter::Fail(const std::string& reason) {
    AppLog.Add("Get " + fileName + " failed: " + reason);
    if (onStatus) {
        onStatus(reason);
    }
    if (onFailure) {
        onFailure(fileName, reason);
    }
}
