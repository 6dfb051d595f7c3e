// Fuzzes the reading of a notification check reply: no crash, no overread, and arguments only
// of the form message ID, width and height with numeric sizes.

#include "Client/Desktop/Sources/Shell/HVNotificator.h"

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
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string command, argument, messageID;
    if (!HVNotificator::parseReply(text, &command, &argument)) return 0;
    check(command.size() <= 3 && argument.size() <= text.size());
    int64_t width = -1, height = -1;
    if (HVNotificator::parseArguments(argument, &messageID, &width, &height)) {
        check(width >= 0 && height >= 0);
        check(messageID.find(',') == std::string::npos);
    }
    return 0;
}
