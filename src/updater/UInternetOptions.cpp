/*
 * Reads and writes the update settings in LocalRegistry and builds the THTTPOptions for the
 * getter. Time-outs and the size limit are forced to positive values, and a bad stored value is
 * replaced by the default.
 */
#include "UInternetOptions.h"

#include <charconv>

#include "UHelper.h"
#include "USettings.h"

namespace {

constexpr int kDefaultProxyPort = 8080;
constexpr int kDefaultConnectTimeout = 30;
constexpr int kDefaultStallTimeout = 60;
constexpr int kDefaultMaxMegabytes = 512;

// Settings that must stay positive: a zero or negative time-out would switch
// the time-out off in the HTTP library.
int PositiveSetting(const char* name, int def) {
    // Example: a stored 0 for "Update.ConnectTimeout" is overwritten with 30, and 30 is used.
    const int value = LocalRegistry->GetIntValueDef(name, def);
    if (value > 0) {
        return value;
    }
    LocalRegistry->SetIntValue(name, def);
    return def;
}

}  // namespace

TProxySettings ReadProxySettings() {
    TProxySettings proxy;
    proxy.useProxy = LocalRegistry->GetBooleanValueDef("Update.UseProxy", false);
    proxy.proxy = LocalRegistry->GetStringValueDef("Update.Proxy", "");
    proxy.port = LocalRegistry->GetIntValueDef("Update.ProxyPort", kDefaultProxyPort);
    return proxy;
}

void StoreProxySettings(const TProxySettings& proxy) {
    LocalRegistry->SetIntValue("Update.ProxyPort", proxy.port);
    LocalRegistry->SetStringValue("Update.Proxy", proxy.proxy);
    LocalRegistry->SetBooleanValue("Update.UseProxy", proxy.useProxy);
}

int ProxyPortFromText(const std::string& text) {
    return StrToIntDef(TrimBlanks(text), kDefaultProxyPort);
}

THTTPOptions ReadHTTPOptions() {
    THTTPOptions options;
    options.proxy = ReadProxySettings();
    options.connectTimeoutSeconds = PositiveSetting("Update.ConnectTimeout", kDefaultConnectTimeout);
    options.stallTimeoutSeconds = PositiveSetting("Update.StallTimeout", kDefaultStallTimeout);
    options.maxBytes =
        static_cast<std::int64_t>(PositiveSetting("Update.MaxMegabytes", kDefaultMaxMegabytes)) * 1024 * 1024;
    options.userAgent = "QTP4AutoUpdateV1 for Loxel 4 (Linux)";
    return options;
}

std::string WithTrailingSlash(const std::string& url) {
    return !url.empty() && url.back() == '/' ? url : url + "/";
}

bool IsHttpURL(const std::string& url) {
    const std::string lower = LowerCaseAscii(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

std::string ReadUpdateURL() {
    // The result always ends with "/", even when the stored URL does not.
    return WithTrailingSlash(LocalRegistry->GetStringValueDef("Update.URL", kDefaultUpdateURL));
}
