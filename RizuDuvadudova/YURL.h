#pragma once
// A URL of the authority form (scheme "://" [user [":" password] "@"] host [":" port] [path]
// ["?" query] ["#" fragment]): connection addresses, service addresses and the application's own
// scheme requests. A URL never changes after it is made; absent parts are null.
//
// The port is filled with the scheme's default when the text names none, so it is null only for
// a scheme without a default port; a port outside 0 to 65535 fails the URL. The description masks
// the password (it ends up in log lines); absoluteString keeps it, being the stored form.

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YDictionary;
class YMutableDictionary;

class YURL : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YURL() = default;

    // Null for a null text or one that does not parse.
    static YSmartPtr<YURL> URLWithString(const YString* text);
    // Any part may be null; the URL has no fragment.
    static YSmartPtr<YURL> URLWithComponents(const YString* scheme, const YString* host, const YNumber* port,
                                             const YString* path, const YString* query, const YString* user,
                                             const YString* password);

    YSmartPtr<YString> scheme() const { return scheme_; }
    YSmartPtr<YString> host() const { return host_; }
    YSmartPtr<YNumber> port() const { return port_; }
    YSmartPtr<YString> user() const { return user_; }
    YSmartPtr<YString> password() const { return password_; }
    YSmartPtr<YString> query() const { return query_; }
    YSmartPtr<YString> path() const { return path_; }
    YSmartPtr<YString> fragment() const { return fragment_; }

    // scheme://user:password@host:port/path?query#fragment, each part only when present (query
    // and fragment only when not empty); the port is written even when it is the default.
    YSmartPtr<YString> absoluteString() const;
    // The same from the path on; "/" stands in for an absent or empty path.
    YSmartPtr<YString> relativeString() const;
    YSmartPtr<YString> stringWithOptions(bool absolute) const;

    // "a=1&b=x+y%21" to {a: "1", b: "x y!"}: pairs without "=" are dropped, a later equal key
    // wins, "+" is a blank and percent escapes are decoded (text whose escapes do not decode is
    // kept as it stands). Empty for a null or empty text.
    static YSmartPtr<YMutableDictionary> dictionaryFromQueryString(const YString* text);
    // The reverse, keys and values percent-escaped; a key whose value is no string or an empty
    // one stands alone. Keys that are no strings are left out. Empty for a null dictionary.
    static YSmartPtr<YString> queryStringFromDictionary(const YDictionary* dictionary);
    // The query's pairs, then the fragment's (replacing equal keys); null when both are absent.
    YSmartPtr<YMutableDictionary> parameters() const;
    // 80 for http and ws, 443 for https and wss, 5900 vnc, 22 ssh, 3389 rdp (exact, case-
    // sensitive names); null for any other scheme.
    static YSmartPtr<YNumber> defaultPortForScheme(const YString* scheme);

    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> copy() const override;
    YSmartPtr<YObject> mutableCopy() const override;
    void* cast(YClassName name) const override;

private:
    bool parseString(const YString* text);
    bool parseAuthority(const YString* authority);
    bool parseHostAndPort(const YString* hostAndPort);
    YSmartPtr<YString> format(bool absolute, bool maskPassword) const;

    YSmartPtr<YString> scheme_;
    YSmartPtr<YString> host_;
    YSmartPtr<YNumber> port_;
    YSmartPtr<YString> query_;
    YSmartPtr<YString> path_;
    YSmartPtr<YString> user_;
    YSmartPtr<YString> password_;
    YSmartPtr<YString> fragment_;
};
