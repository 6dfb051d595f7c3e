#include "RDP/client/RDPCertStore.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>

const YClassName RDPCertStore::kClassName = "RDPCertStore";

RDPCertStore::RDPCertStore(const YObject* stored)
{
    const YDictionary* dictionary = YCastPtr<YDictionary>(stored);
    store_ = dictionary ? YMutableDictionary::dictionaryWithDictionary(dictionary)
                        : YMutableDictionary::dictionary();
}

void* RDPCertStore::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> RDPCertStore::keyFor(const YString* host, int64_t port)
{
    // Host names reach us in their ASCII form; folding only A to Z keeps "I" an "i" whatever
    // locale the program runs in (a Turkish one would make it a dotless i).
    std::string key = YUTF8OrEmpty(host);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    key += ":" + std::to_string(port);
    return YStr(key.c_str());
}

YSmartPtr<YData> RDPCertStore::certificate(const YString* host, int64_t port) const
{
    YSmartPtr<YString> key = keyFor(host, port);
    return key ? store_->objectForKeyAs<YData>(key.get()) : nullptr;
}

void RDPCertStore::setCertificate(YData* certificate, const YString* host, int64_t port)
{
    YSmartPtr<YString> key = keyFor(host, port);
    if (key && certificate) store_->setObjectForKey(certificate, key.get());
}

YSmartPtr<YDictionary> RDPCertStore::dictionary() const
{
    return YCast<YDictionary>(store_->copy().get());
}
