// Fuzz target: server file-copy commands handed to a receiving session that builds its download
// in a temporary folder. The input is a sequence of (command u16, length u16, payload) records.

#include "Engine/RFB/FileCopy/RFBAppleFileTransferSession.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Splits the input into records and feeds each to a receiving session as if the server had sent
// it, so the bytes decide both the order and the content of the commands. The session has no
// manager, which skips its callbacks, and its replies go to a memory buffer. The session must be
// started before the first command, because that sets the direction and paths its handlers rely
// on.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        std::string path = (std::filesystem::temp_directory_path() / "aft-fuzz-XXXXXX").string();
        return std::string(mkdtemp(path.data()) ? path : "/tmp");
    }();
    YSmartPtr<YMutableData> written = YMutableData::data();
    auto output = YMake<YDataOutputStream>(written.get());
    auto writer = YMake<RFBNetworkDest>(output.get());
    auto session = YMake<RFBAppleFileTransferSession>(1, nullptr, writer.get());
    session->startAsReceiver(YString::stringWithUTF8String(folder.c_str()).get(),
                             YString::stringWithUTF8String("/srv/item").get());
    size_t at = 0;
    // The bytes 00 05 00 02 AA BB form command 5 with a payload of two bytes. Fewer than four
    // remaining bytes end the loop.
    while (at + 4 <= size) {
        const uint16_t command = uint16_t((data[at] << 8) | data[at + 1]);
        size_t length = size_t((data[at + 2] << 8) | data[at + 3]);
        at += 4;
        // A record that claims 500 bytes with 10 left gets those 10, so truncated input still
        // reaches the session.
        length = std::min(length, size - at);
        YSmartPtr<YData> payload = YData::dataWithBytes(data + at, length);
        session->handleCommand(command, payload.get());
        at += length;
    }
    // Ends a session that the input left unfinished.
    session->abort();
    std::filesystem::remove_all(folder + "/item");
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
