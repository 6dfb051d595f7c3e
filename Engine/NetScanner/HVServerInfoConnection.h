#pragma once
// One way to reach a found computer: a connection type ("connectionTypeVNC", "connectionTypeRDP",
// "connectionTypeSSH" or "connectionTypeHVP") and a TCP port. A VNC offer found by the RFB banner
// probe also carries the RFB version the computer announced. The server list links each offer
// to the entry it belongs to by that entry's "serverUid".
//
// Two offers are equal when their types are equal strings and their ports are the same; the
// version and the linked entry play no part (and none in the hash).

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVServerInfoConnection : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The version is 0, 0 when it is not known.
    HVServerInfoConnection(const YString* connectionType, int64_t port, int32_t versionMajor,
                           int32_t versionMinor);
    ~HVServerInfoConnection() override;

    void* cast(YClassName name) const override;
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    // "<HVServerInfoConnection {<address>}: <type>>", "NULL" for no type.
    YSmartPtr<YString> description() const override;

    YSmartPtr<YString> connectionType() const { return connectionType_; }
    int64_t port() const { return port_; }
    int32_t versionMajor() const { return versionMajor_; }
    int32_t versionMinor() const { return versionMinor_; }

    YSmartPtr<YString> linkedServerUID() const { return linkedServerUID_; }
    // Null clears the link.
    void setLinkedServerUID(const YString* uid);

private:
    YSmartPtr<YString> connectionType_;
    int64_t port_ = 0;
    int32_t versionMajor_ = 0;
    int32_t versionMinor_ = 0;
    YSmartPtr<YString> linkedServerUID_;
};
