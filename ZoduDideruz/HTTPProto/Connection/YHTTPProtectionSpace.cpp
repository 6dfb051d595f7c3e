/*
 * Compares, hashes and prints a protection space by the five values its constructor stores. No
 * method here changes them afterwards, which keeps the hash steady while a space is a key. A part
 * added to isEqual or hash needs checking against the other, as equal spaces must hash alike.
 */
#include "ZoduDideruz/HTTPProto/Connection/YHTTPProtectionSpace.h"

const YClassName YHTTPProtectionSpace::kClassName = "YHTTPProtectionSpace";

namespace {

// A null part counts as 0, which leaves the XOR in hash unchanged.
uint64_t hashOf(const YString* text)
{
    return text ? text->hash() : 0;
}

// Passing null for %s is undefined, so description prints a placeholder.
const char* textOf(const YString* text)
{
    return text ? text->UTF8String() : "(null)";
}

} // namespace

YHTTPProtectionSpace::YHTTPProtectionSpace(const YString* host, int32_t port, const YString* protocol,
                                           const YString* realm, const YString* authenticationMethod)
    : host_(const_cast<YString*>(host)), port_(port), protocol_(const_cast<YString*>(protocol)),
      realm_(const_cast<YString*>(realm)), authenticationMethod_(const_cast<YString*>(authenticationMethod))
{
}

void* YHTTPProtectionSpace::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YHTTPProtectionSpace::isEqual(const YObject* other) const
{
    const auto* space = YCastPtr<YHTTPProtectionSpace>(other);
    return space && port_ == space->port_ && YObject::equalObjects(host_, space->host_) &&
           YObject::equalObjects(protocol_, space->protocol_) && YObject::equalObjects(realm_, space->realm_) &&
           YObject::equalObjects(authenticationMethod_, space->authenticationMethod_);
}

uint64_t YHTTPProtectionSpace::hash() const
{
    // XOR ignores order: swapping host and realm gives the same hash, and isEqual then tells the
    // two apart.
    return hashOf(host_) ^ hashOf(protocol_) ^ hashOf(realm_) ^ hashOf(authenticationMethod_) ^
           static_cast<uint64_t>(static_cast<int64_t>(port_));
}

YSmartPtr<YString> YHTTPProtectionSpace::description() const
{
    return YString::stringWithFormat("<YHTTPProtectionSpace host: %s port: %d proto: %s realm: %s auth: %s>",
                                     textOf(host_), port_, textOf(protocol_), textOf(realm_),
                                     textOf(authenticationMethod_));
}
