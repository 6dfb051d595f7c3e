#pragma once
// Test support: a core whose transport is connected to a Python peer that records every byte the
// client sends (Tests/RDPPeer/byte_recorder.py) up to an end mark, for checks of the PDUs as they
// leave.

#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpMcs.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include <functional>
#include <string>

namespace halvane::test::rdp {

inline constexpr double kRecordedBytesTimeout = 30.0;

class RdpRecordedBytesTest : public RdpConnectionTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        RdpConnectionTest::SetUp();
        core->mcs->userId = 1007;
        settings->shareIdentifier = 0x103EA;
    }

    // The bytes the peer received while send ran, in hex.
    std::string received(const std::function<void()>& send)
    {
        const int port = freeLoopbackPort();
        TestDaemon peer("byte-recorder");
        EXPECT_EQ(peer.start({"python3", sourcePath("Tests/RDPPeer/byte_recorder.py").string(), std::to_string(port)},
                             port),
                  "");
        YSmartPtr<YHostEndpoint> endpoint =
            YHostEndpoint::endpointWithHost(YString::stringWithUTF8String("127.0.0.1").get(), port);
        EXPECT_GE(rdp_transport_open(core->transport, endpoint.get(), nullptr, false, kRecordedBytesTimeout), 0);
        send();
        static const uint8_t kEnd[4] = {0xDE, 0xAD, 0xBE, 0xEF};
        wStream* end = transport_get_send_stream(core->transport, sizeof kEnd);
        ws_put_bytes(end, kEnd, sizeof kEnd);
        EXPECT_GE(rdp_transport_send(core->transport, end), 0);
        EXPECT_TRUE(peer.waitForText("received.hex", "done\n", kRecordedBytesTimeout)) << peer.output();
        const std::string text = peer.readFile("received.hex");
        return text.substr(0, text.find('\n'));
    }
};

} // namespace halvane::test::rdp
