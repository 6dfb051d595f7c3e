// Fuzzes the conversions and the file-name matcher with outside bytes: no crash, no overread or
// overrun at any destination size, counting and converting agree, a complete conversion converts
// back to the same bytes, and the matcher answers for any name and pattern.

#include "RDP/portability/WinConversion.h"
#include "RDP/portability/WinFilePattern.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    // The trap fires in every build, unlike assert, which NDEBUG removes.
    if (!condition) __builtin_trap();
}

void fuzzUTF8(const uint8_t* data, size_t size)
{
    auto* text = reinterpret_cast<const char*>(data);
    int length = int(size);
    int needed = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    // A UTF-8 byte never yields more than one unit: even four bytes give only two.
    check(needed >= 0 && size_t(needed) <= size);
    // Exactly sized buffers, so ASan sees any write past the room given.
    for (int room : {needed, needed > 0 ? needed - 1 : 0, 1}) {
        // A room of 0 would ask for a count instead of a bounded write.
        if (room <= 0) continue;
        std::vector<char16_t> out(static_cast<size_t>(room));
        int written = MultiByteToWideChar(CP_UTF8, 0, text, length, out.data(), room);
        check(written >= 0 && written <= room && written <= needed);
    }
    LPWSTR wide = nullptr;
    int converted = ConvertToUnicode(CP_UTF8, 0, std::string(text, size).c_str(), length, &wide, 0);
    if (converted) {
        check(converted == needed);
        LPSTR back = nullptr;
        int bytes = ConvertFromUnicode(CP_UTF8, 0, wide, converted, &back, 0, nullptr, nullptr);
        // Strict UTF-8 has one encoding per character, so the round trip must restore the exact
        // input. back[bytes] is the extra zero byte past the count.
        check(bytes == length && std::memcmp(back, data, size) == 0 && back[bytes] == 0);
        std::free(back);
    }
    // Runs after a failure too, when wide is still null, which free accepts.
    std::free(wide);
}

void fuzzUTF16(const uint8_t* data, size_t size)
{
    std::vector<char16_t> units(size / 2);
    // Units are built low byte first, so 3D D8 becomes 0xD83D; an odd last byte is dropped.
    for (size_t i = 0; i < units.size(); ++i) units[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    int count = int(units.size());
    int needed = WideCharToMultiByte(CP_UTF8, 0, units.data(), count, nullptr, 0, nullptr, nullptr);
    // The worst case is 3 bytes for a unit; a surrogate pair makes 4 from two.
    check(needed >= 0 && size_t(needed) <= units.size() * 3);
    // From 2 up, one byte less is still a real room, not a request to count, and the result must
    // fall short of needed.
    if (needed > 1) {
        std::vector<char> out(size_t(needed - 1));
        int written = WideCharToMultiByte(CP_UTF8, 0, units.data(), count, out.data(), needed - 1, nullptr, nullptr);
        check(written >= 0 && written < needed);
    }
    LPSTR narrow = nullptr;
    int bytes = ConvertFromUnicode(CP_UTF8, 0, units.data(), count, &narrow, 0, nullptr, nullptr);
    if (bytes) {
        LPWSTR back = nullptr;
        int back16 = ConvertToUnicode(CP_UTF8, 0, narrow, bytes, &back, 0);
        check(back16 == count && std::memcmp(back, units.data(), units.size() * 2) == 0);
        std::free(back);
    }
    std::free(narrow);
}

void fuzzPattern(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    // The first zero byte splits name from pattern. Without one, the whole input is the name and
    // the pattern is "*"; a second zero ends the pattern, which is read as a C string.
    size_t split = input.find('\0');
    std::string name = input.substr(0, split);
    std::string pattern = split == std::string::npos ? "*" : std::string(input.c_str() + split + 1);
    bool matches = FilePatternMatchA(name.c_str(), pattern.c_str());
    // Without a wildcard or "~", matching must equal a comparison that ignores case, which gives
    // an independent answer to check against.
    if (pattern.find_first_of("*?~") == std::string::npos) check(matches == (strcasecmp(name.c_str(), pattern.c_str()) == 0));
    DWORD flags = 0;
    FilePatternFindNextWildcardA(pattern.c_str(), &flags);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzUTF8(data, size);
    fuzzUTF16(data, size);
    fuzzPattern(data, size);
    return 0;
}
