#pragma once

#include <string>

#include "UHTTPGetter.h"

// The internet settings of the update assistant in "loxel.ini": the proxy,
// the server address and the limits of every request.

// The address of the update server; an https address so that the server's
// certificate is checked.
inline constexpr const char* kDefaultUpdateURL = "https://update.loxel.example/update/qtp4/se/";

TProxySettings ReadProxySettings();
void StoreProxySettings(const TProxySettings& proxy);

// The proxy dialog's port field: a decimal integer, 8080 when it is none.
int ProxyPortFromText(const std::string& text);

// Time-outs and the size limit from the settings, with the proxy.
THTTPOptions ReadHTTPOptions();

// "Update.URL" with a trailing "/".
std::string ReadUpdateURL();
// A base address with a trailing "/" (file names are appended to it).
std::string WithTrailingSlash(const std::string& url);
// Only http and https addresses are fetched.
bool IsHttpURL(const std::string& url);
