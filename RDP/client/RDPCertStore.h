#pragma once
// The server certificates the user accepted, per host and port: the entry's "rdp.certStore"
// dictionary from "host:port" to the certificate's bytes (the text "unencrypted" for a server
// accepted without any encryption). A stored certificate that equals the
// offered one is taken without asking.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class RDPCertStore : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Starts from a copy of the stored dictionary; empty for none (or something else).
    explicit RDPCertStore(const YObject* stored);
    void* cast(YClassName name) const override;

    YSmartPtr<YData> certificate(const YString* host, int64_t port) const;
    void setCertificate(YData* certificate, const YString* host, int64_t port);
    // An immutable copy of the whole store, to be written back as "rdp.certStore".
    YSmartPtr<YDictionary> dictionary() const;

    // The host in lower case (the same in every locale), a colon and the port in decimal.
    static YSmartPtr<YString> keyFor(const YString* host, int64_t port);

private:
    YSmartPtr<YMutableDictionary> store_;
};
