// Fuzzes the desktop-entry reader and the in-place key setter: arbitrary bytes give a result,
// never a crash or a read outside them; a text that reads as an entry keeps reading as one, with
// the same program, after its key has been set.

#include "ZoduDideruz/AppServices/Platform/Linux/YDesktopEntry.h"

#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string program;
    YResult read = YDesktopEntry::programOfEntry(text, program);
    check(read != kYResultOK || !program.empty());
    std::string changed = text;
    if (YDesktopEntry::setKey(changed, "X-Halvane-HideOnLaunch", "false") != kYResultOK) {
        check(changed == text);
        return 0;
    }
    std::string again;
    if (read == kYResultOK && changed.size() <= YDesktopEntry::kLongestEntry) {
        check(YDesktopEntry::programOfEntry(changed, again) == kYResultOK);
        check(again == program);
    }
    return 0;
}
