// Fuzzes the reading of entry files: a shared file and a device file, split from the input by
// its first byte, become an entry as a folder would give them. No crash, no overread; an entry
// that comes out always has a UID that names a file of its own.

#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Holds nothing, so that no input reaches a real keychain.
class EmptyKeychain : public YKeychain {
public:
    YResult copyAttributes(const YDictionary*, YSmartPtr<YDictionary>*) override { return kYResultFail; }
    YResult copyAllAttributes(const YDictionary*, YSmartPtr<YArray>*) override { return kYResultFail; }
    YResult copyData(const YDictionary*, YSmartPtr<YData>*) override { return kYResultFail; }
    YResult deleteItems(const YDictionary*) override { return kYResultOK; }
    YResult addOrUpdate(const YDictionary*, const YDictionary*) override { return kYResultOK; }
};

HVServerList* list()
{
    static YSmartPtr<HVServerList> made = [] {
        std::string pattern = "/tmp/halvane-serverlist-fuzz-XXXXXX";
        std::string root = mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
        auto path = [&](const char* name) { return YString::stringWithUTF8String((root + name).c_str()); };
        YSmartPtr<HVServerList> created = YMake<HVServerList>(
            path("/servers"), nullptr, path("/screenshots"), path("/sshKeys"), path("/deviceSettings"),
            nullptr, nullptr, nullptr, nullptr, YMake<EmptyKeychain>().get());
        created->start();
        return created;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    size_t split = 1 + (size - 1) * data[0] / 255;
    YSmartPtr<YData> shared = YData::dataWithBytes(data + 1, split - 1);
    YSmartPtr<YData> device = YData::dataWithBytes(data + split, size - split);
    YSmartPtr<HVCommonSettings> settings = list()->settingsFromFileData(shared, device);
    if (settings && !HVServerList::isUsableUID(settings->serverUid())) __builtin_trap();
    return 0;
}
