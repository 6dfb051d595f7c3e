/*
 * Keeps an open connection's streams and socket together with what decides its reuse: the route it
 * was opened with and the time of its last use. The socket is closed when the entry goes away, so
 * whoever still uses the streams must hold the entry.
 */
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionEntry.h"

#include "RizuDuvadudova/YTime.h"

const YClassName YHTTPConnectionEntry::kClassName = "YHTTPConnectionEntry";

YHTTPConnectionEntry::YHTTPConnectionEntry(YHostEndpoint* key, YInputStream* input, YOutputStream* output,
                                           bool viaHTTPProxy)
    : key_(key), input_(input), output_(output), viaHTTPProxy_(viaHTTPProxy)
{
    touch();
}

YHTTPConnectionEntry::~YHTTPConnectionEntry()
{
    // A dropped connection is closed at once rather than left for the server's idle time-out.
    if (socket_) socket_->close();
}

void* YHTTPConnectionEntry::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YHTTPConnectionEntry::touch()
{
    // Microseconds to seconds: 2,500,000 becomes 2.5.
    lastUse_ = static_cast<double>(YMonotonicMicroseconds()) / 1e6;
}

void YHTTPConnectionEntry::setTimeout(double seconds)
{
    if (input_) input_->setTimeout(seconds);
    if (output_) output_->setTimeout(seconds);
}

void YHTTPConnectionEntry::setRoute(const YString* scheme, YProxyInfo* proxy)
{
    scheme_ = const_cast<YString*>(scheme);
    proxy_ = proxy;
}

bool YHTTPConnectionEntry::servesRoute(const YString* scheme, const YProxyInfo* proxy) const
{
    if (!YObject::equalObjects(scheme_, scheme)) return false;
    // Two direct routes match; a direct one and a proxied one do not.
    if (!proxy_ || !proxy) return !proxy_ && !proxy;
    // User and password count as well, so a proxy connection opened under one login is not given
    // to a request with another.
    return proxy_->port() == proxy->port() && YObject::equalObjects(proxy_->type(), proxy->type()) &&
           YObject::equalObjects(proxy_->host(), proxy->host()) && YObject::equalObjects(proxy_->user(), proxy->user()) &&
           YObject::equalObjects(proxy_->password(), proxy->password());
}
