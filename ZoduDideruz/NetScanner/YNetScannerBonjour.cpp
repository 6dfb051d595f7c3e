/*
 * Holds what the Bonjour back ends share: the choice of an implementation, the service types to
 * browse, and the reading of announced types and TXT records. create() picks the back end and
 * setServiceTypes() stores the types for its next start. The two static functions turn announced
 * data into plain values without touching a scanner's state. Browsing itself is left to the back
 * ends.
 */
#include "ZoduDideruz/NetScanner/YNetScannerBonjour.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/NetScanner/YNetScannerService.h"

#include <cstring>

const YClassName YNetScannerBonjour::kClassName = "YNetScannerBonjour";

YNetScannerBonjour::YNetScannerBonjour()
    : serviceTypes_(YArray::arrayWithObjects({YStr("_rfb._tcp").get(), YStr("_ssh._tcp").get()}))
{
}

void* YNetScannerBonjour::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScanner::cast(name);
}

YSmartPtr<YNetScannerBonjour> YNetScannerBonjour::create()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    const int64_t count = factory->implementationCount(true, kClassName);
    // A variant has to be created before it can be asked; an unavailable one is let go at the end
    // of its pass.
    for (int64_t variant = 0; variant < count; ++variant) {
        YSmartPtr<YNetScannerBonjour> scanner = YCast<YNetScannerBonjour>(factory->createInstance(true, kClassName, variant).get());
        if (scanner && scanner->isAvailable()) return scanner;
    }
    // Reached when no variant is available. The caller may thus hold a scanner whose isAvailable()
    // is false and has to ask before starting it.
    return YCast<YNetScannerBonjour>(factory->createInstance(true, kClassName, 0).get());
}

YResult YNetScannerBonjour::setServiceTypes(const YArray* types)
{
    // Stopping comes before the check, so a refused call also ends browsing, while the earlier
    // types stay.
    stop();
    if (!types || types->count() == 0) return -1;
    serviceTypes_ = YArray::arrayWithArray(types);
    return 0;
}

int32_t YNetScannerBonjour::serviceKindForType(const YString* type)
{
    if (!type) return -1;
    std::string name = type->UTF8String() ? type->UTF8String() : "";
    // "_rfb._tcp.." becomes "_rfb._tcp." and matches nothing. The comparison below is exact,
    // letter case included.
    if (!name.empty() && name.back() == '.') name.pop_back();
    static const struct {
        const char* type;
        int32_t kind;
    } kKinds[] = {
        {"_rfb._tcp", YNetScannerService::kRFB},           {"_ssh._tcp", YNetScannerService::kSSH},
        {"_net-assistant._udp", YNetScannerService::kARD}, {"_hvp._tcp", YNetScannerService::kAgent},
        {"_hvp._udp", YNetScannerService::kAgent},         {"_halvaneagent._tcp", YNetScannerService::kAgent},
    };
    for (const auto& entry : kKinds)
        if (name == entry.type) return entry.kind;
    return -1;
}

YSmartPtr<YDictionary> YNetScannerBonjour::parseTXTRecord(const void* bytes, uint64_t length)
{
    if (!bytes || length <= 1) return nullptr;
    YSmartPtr<YMutableDictionary> record = YMutableDictionary::dictionary();
    const auto* at = static_cast<const uint8_t*>(bytes);
    const uint8_t* const end = at + length;
    while (at < end) {
        const uint8_t size = *at++;
        // A length of 9 with 3 bytes left ends the walk here; entries stored before it are kept.
        if (size > end - at) break;
        const char* entry = reinterpret_cast<const char*>(at);
        // Moved on before the checks, so that each continue below lands on the next length byte.
        at += size;
        const char* equals = static_cast<const char*>(std::memchr(entry, '=', size));
        // For "a=b=c" the part after the first "=" is "b=c", and the "=" in it rejects the entry.
        // A zero-length entry has no "=" and is passed over too.
        if (!equals || std::memchr(equals + 1, '=', size - (equals + 1 - entry))) continue;
        // A key is printable text; one holding a NUL would not survive as a C string.
        if (std::memchr(entry, '\0', equals - entry)) continue;
        YSmartPtr<YString> key = YString::stringWithBytes(entry, equals - entry, kYStringEncodingUTF8);
        YSmartPtr<YString> value = YString::stringWithBytes(equals + 1, size - (equals + 1 - entry), kYStringEncodingUTF8);
        // Either one is null when its bytes are not UTF-8. An empty key or value is not null and
        // is stored.
        if (key && value) record->setObjectForKey(value, key);
    }
    return record;
}
