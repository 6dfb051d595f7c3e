#include "ZoduDideruz/NetScanner/Platform/Linux/YARPQueryLinux.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

const YClassName YARPQueryLinux::kClassName = "YARPQueryLinux";

namespace {

constexpr const char* kYARPQueryLinuxTag = "YARPQueryLinux";
// The calling thread's own view first: a thread that entered another network namespace sees that
// namespace's neighbours there, while /proc/net follows the process's main thread.
constexpr const char* kTablePaths[] = {"/proc/thread-self/net/arp", "/proc/net/arp"};
// The kernel's "complete" flag (ATF_COM).
constexpr unsigned long kCompleteFlag = 0x2;

// The next field of the line separated by spaces or tabs; empty at the end.
std::string_view nextField(std::string_view& line)
{
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    size_t end = line.find_first_of(" \t", start);
    std::string_view field =
        line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
    return field;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Exactly six two-digit hex bytes separated by colons.
bool parseMAC(std::string_view text, uint8_t out[6])
{
    if (text.size() != 17) return false;
    for (int i = 0; i < 6; ++i) {
        int high = hexDigit(text[i * 3]);
        int low = hexDigit(text[i * 3 + 1]);
        if (high < 0 || low < 0 || (i < 5 && text[i * 3 + 2] != ':')) return false;
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
    return true;
}

// A "0x"-prefixed hex number of at most eight digits.
bool parseHex(std::string_view text, unsigned long* out)
{
    if (text.size() < 3 || text.size() > 10 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    unsigned long value = 0;
    for (size_t i = 2; i < text.size(); ++i) {
        int digit = hexDigit(text[i]);
        if (digit < 0) return false;
        value = value << 4 | static_cast<unsigned long>(digit);
    }
    *out = value;
    return true;
}

bool lineMatches(std::string_view line, uint32_t networkOrder, uint8_t out[6])
{
    std::string ip(nextField(line));
    std::string_view type = nextField(line);
    std::string_view flagsText = nextField(line);
    std::string_view mac = nextField(line);
    in_addr parsed{};
    unsigned long hardwareType = 0, flags = 0;
    if (ip.empty() || inet_pton(AF_INET, ip.c_str(), &parsed) != 1 || parsed.s_addr != networkOrder)
        return false;
    if (!parseHex(type, &hardwareType) || !parseHex(flagsText, &flags) || !(flags & kCompleteFlag))
        return false;
    uint8_t bytes[6];
    if (!parseMAC(mac, bytes)) return false;
    bool allZero = true;
    for (uint8_t b : bytes)
        allZero = allZero && b == 0;
    if (allZero) return false;
    std::copy(bytes, bytes + 6, out);
    return true;
}

// The table's text, cut to its last whole line when it reaches the maximum; false when it cannot
// be read.
bool readTable(std::string* out)
{
    int fd = -1;
    for (const char* path : kTablePaths)
        if (fd < 0) fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char chunk[8192];
    bool ok = true;
    while (out->size() < YARPQueryLinux::kMaximumTableSize) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        out->append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    if (out->size() >= YARPQueryLinux::kMaximumTableSize) {
        out->resize(YARPQueryLinux::kMaximumTableSize);
        size_t lastEnd = out->rfind('\n');
        out->resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    return ok;
}

} // namespace

void YARPQueryLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YARPQuery::kClassName, create, 1);
}

YObject* YARPQueryLinux::create()
{
    return new YARPQueryLinux();
}

void* YARPQueryLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YARPQuery::cast(name);
}

YResult YARPQueryLinux::macAddressForAddress(const YSocketAddress* address, YSmartPtr<YData>* outAddress)
{
    if (!address || address->family() != kYSocketFamilyIPv4 || !outAddress) return kYResultFail;
    std::string table;
    if (!readTable(&table)) {
        YLog(kYARPQueryLinuxTag, this, kYLogLevelDebug, "retrieval of routing table fail");
        return kYResultFail;
    }
    uint8_t mac[6];
    if (findInTable(table.data(), table.size(), address->ipv4Address(), mac) < 0) return kYResultFail;
    *outAddress = YData::dataWithBytes(mac, sizeof mac);
    return kYResultOK;
}

YResult YARPQueryLinux::findInTable(const char* text, size_t length, uint32_t networkOrder,
                                    uint8_t outAddress[6])
{
    if (!text) return kYResultFail;
    std::string_view rest(text, length);
    // The heading line never parses as an entry.
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (lineMatches(line, networkOrder, outAddress)) return kYResultOK;
    }
    return kYResultFail;
}
