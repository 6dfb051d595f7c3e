#include "ZoduDideruz/ProxyClients/Platform/Linux/YProxySettingsApple.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

const YClassName YProxySettingsApple::kClassName = "YProxySettingsApple";

namespace {

std::atomic<YProxySettingsApple::EnvironmentLookup> gLookup{nullptr};

const char* lookupVariable(const char* lower, const char* upper)
{
    YProxySettingsApple::EnvironmentLookup lookup = gLookup.load();
    const char* value = lookup ? lookup(lower) : std::getenv(lower);
    if (value && *value) return value;
    value = lookup ? lookup(upper) : std::getenv(upper);
    return value && *value ? value : nullptr;
}

YSmartPtr<YString> decoded(const std::string& text)
{
    if (text.empty()) return nullptr;
    YSmartPtr<YString> raw = YString::stringWithUTF8String(text.c_str());
    return raw ? raw->stringByReplacingPercentEscapes() : nullptr;
}

// "[user[:password]@]host[:port]" after the scheme; false when it does not parse.
bool splitAuthority(const std::string& authority, std::string* user, std::string* password, std::string* host,
                    int64_t* port)
{
    std::string rest = authority;
    size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        std::string userInfo = rest.substr(0, at);
        rest = rest.substr(at + 1);
        size_t colon = userInfo.find(':');
        *user = userInfo.substr(0, colon);
        if (colon != std::string::npos) *password = userInfo.substr(colon + 1);
    }
    std::string portText;
    if (!rest.empty() && rest[0] == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        *host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return false;
            portText = rest.substr(1);
        }
    } else {
        size_t colon = rest.find(':');
        *host = rest.substr(0, colon);
        if (colon != std::string::npos) portText = rest.substr(colon + 1);
    }
    if (host->empty()) return false;
    if (portText.empty()) return true;
    if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) return false;
    *port = std::stol(portText);
    return *port > 0 && *port <= 65535;
}

} // namespace

YObject* YProxySettingsApple::create()
{
    return new YProxySettingsApple;
}

void YProxySettingsApple::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YProxySettings::kClassName,
                                                           &YProxySettingsApple::create, 1);
}

void YProxySettingsApple::setEnvironmentLookup(EnvironmentLookup lookup)
{
    gLookup.store(lookup);
}

void* YProxySettingsApple::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YProxySettings::cast(name);
}

YSmartPtr<YProxyInfo> YProxySettingsApple::proxyFromURLText(const char* text, const char* type)
{
    std::string value = text ? text : "";
    std::string scheme;
    size_t separator = value.find("://");
    if (separator != std::string::npos) {
        scheme = value.substr(0, separator);
        for (char& c : scheme)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        value = value.substr(separator + 3);
    }
    const bool socksWanted = std::strcmp(type, "socks") == 0;
    std::string kind = type;
    if (socksWanted) {
        if (scheme == "socks5" || scheme == "socks5h" || scheme == "socks")
            kind = "socks";
        else if (scheme == "socks4" || scheme == "socks4a")
            kind = "socks4";
        else
            return nullptr;
    } else if (!scheme.empty() && scheme != "http" && scheme != "https") {
        return nullptr;
    }
    size_t pathStart = value.find('/');
    if (pathStart != std::string::npos) value = value.substr(0, pathStart);
    std::string user, password, host;
    int64_t port = socksWanted ? 1080 : 80;
    if (!splitAuthority(value, &user, &password, &host, &port)) return nullptr;
    YSmartPtr<YString> hostText = YString::stringWithUTF8String(host.c_str());
    if (!hostText) return nullptr;
    // Only the SOCKS proxy takes a password here (the HTTP proxies get none).
    return YProxyInfo::proxyInfo(YString::stringWithUTF8String(kind.c_str()), hostText, port, decoded(user),
                                 socksWanted ? decoded(password) : nullptr);
}

YSmartPtr<YProxyInfo> YProxySettingsApple::proxyForScheme(const YString* scheme) const
{
    const char* noProxy = lookupVariable("no_proxy", "NO_PROXY");
    if (noProxy && std::strcmp(noProxy, "*") == 0) return nullptr;
    const char* wanted = scheme ? scheme->UTF8String() : "";
    if (std::strcmp(wanted, "http") == 0 || std::strcmp(wanted, "ws") == 0) {
        if (auto proxy = proxyFromURLText(lookupVariable("http_proxy", "HTTP_PROXY"), "http")) return proxy;
    } else if (std::strcmp(wanted, "https") == 0 || std::strcmp(wanted, "wss") == 0) {
        if (auto proxy = proxyFromURLText(lookupVariable("https_proxy", "HTTPS_PROXY"), "https"))
            return proxy;
    }
    return proxyFromURLText(lookupVariable("all_proxy", "ALL_PROXY"), "socks");
}
