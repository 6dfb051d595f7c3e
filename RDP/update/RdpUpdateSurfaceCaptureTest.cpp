// The surface command capture: a command is recorded only while commands are dumped to an open
// file, and written at once, since its bytes are the stream's, which the next PDU reuses; the part
// closes its file when it goes.

#include "RDP/update/RdpUpdateSurfaceCapture.h"

#include "RDP/encoding/Pcap.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Records = std::vector<std::vector<uint8_t>>;

Records recordsIn(const std::string& path)
{
    Records records;
    rdp_pcap* pcap = pcap_open(path.c_str(), FALSE);
    if (!pcap) return records;
    pcap_record record{};
    while (pcap_has_next_record(pcap) && pcap_get_next_record(pcap, &record)) {
        const auto* bytes = static_cast<const uint8_t*>(record.data);
        records.emplace_back(bytes, bytes + record.length);
        std::free(record.data);
    }
    pcap_close(pcap);
    return records;
}

TEST(RdpUpdateSurfaceCapture, CommandsAreWrittenAtOnceOnlyWhileDumping)
{
    const std::string path = halvane::test::testHome() + "/commands.pcap";
    const Records expected = {{4, 0, 1, 0, 7, 0, 0, 0}, {6, 0, 'a', 'b'}};
    {
        rdpUpdateSurfaceCapture capture;
        std::vector<uint8_t> stream = {1, 0, 'x'};
        capture.dumpSurfaceCommands = true;
        update_capture_record(&capture, stream.data(), uint32_t(stream.size())); // no file open: nothing

        capture.dumpSurfaceCommands = false;
        capture.surfaceCommandCapture = pcap_open(path.c_str(), TRUE);
        ASSERT_NE(capture.surfaceCommandCapture, nullptr);
        update_capture_record(&capture, stream.data(), uint32_t(stream.size())); // not dumping: nothing

        capture.dumpSurfaceCommands = true;
        for (const std::vector<uint8_t>& command : expected) {
            stream = command;
            update_capture_record(&capture, stream.data(), uint32_t(stream.size()));
            stream.assign(stream.size(), 0xEE); // the next PDU overwrites the stream
        }
        EXPECT_EQ(recordsIn(path), expected) << "read while the capture is still open";
    }
    EXPECT_EQ(recordsIn(path), expected) << "the part closed the file, which holds the same records";
}

} // namespace
