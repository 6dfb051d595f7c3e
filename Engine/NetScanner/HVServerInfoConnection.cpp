/*
 * Implements the value side of a connection offer: comparison, hashing, class cast and debug text.
 * Equality and hash draw on the same two fields, type and port, and must change together, or equal
 * offers would land apart in hashed collections. The linked entry can therefore be set later
 * without disturbing either.
 */
#include "Engine/NetScanner/HVServerInfoConnection.h"

const YClassName HVServerInfoConnection::kClassName = "HVServerInfoConnection";

HVServerInfoConnection::HVServerInfoConnection(const YString* connectionType, int64_t port,
                                               int32_t versionMajor, int32_t versionMinor)
    : connectionType_(const_cast<YString*>(connectionType)), port_(port), versionMajor_(versionMajor),
      versionMinor_(versionMinor)
{
}

HVServerInfoConnection::~HVServerInfoConnection() = default;

void* HVServerInfoConnection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool HVServerInfoConnection::isEqual(const YObject* other) const
{
    // The cast gives null for a null argument or an object of another class, so both compare as
    // unequal.
    const HVServerInfoConnection* offer = YCastPtr<HVServerInfoConnection>(other);
    if (!offer) return false;
    return offer->port_ == port_ && YEqualObjects(connectionType_, offer->connectionType_);
}

uint64_t HVServerInfoConnection::hash() const
{
    // A missing type counts as 0, so an offer without a type on port 22 hashes to 22.
    uint64_t typeHash = connectionType_ ? connectionType_->hash() : 0;
    return typeHash ^ static_cast<uint64_t>(port_);
}

YSmartPtr<YString> HVServerInfoConnection::description() const
{
    const char* type = connectionType_ ? connectionType_->UTF8String() : nullptr;
    return YString::stringWithFormat("<HVServerInfoConnection {%p}: %s>", static_cast<const void*>(this),
                                     type ? type : "NULL");
}

void HVServerInfoConnection::setLinkedServerUID(const YString* uid)
{
    linkedServerUID_ = const_cast<YString*>(uid);
}
