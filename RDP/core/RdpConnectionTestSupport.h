#pragma once
// Test support: an instance with a recording MRDPOps and its context (core, settings, transport),
// aimed at a loopback port; and bytes as lower-case hex.

#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/core/RecordingRDPOps.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace halvane::test::rdp {

class RdpConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        instance = YMake<rdpInstance>();
        ops = YMake<RecordingRDPOps>();
        instance->ops = ops.get();
        ASSERT_TRUE(rdp_context_new(instance.get()));
        core = instance->context->core;
        settings = core->settings;
    }
    void TearDown() override { rdp_context_free(instance.get()); }

    // A user and password for servers that take any, every security offer but NLA, certificates
    // not checked.
    void useTestCredentials()
    {
        std::free(settings->username);
        settings->username = strdup("tester");
        std::free(settings->password);
        settings->password = strdup("not-a-real-password");
        settings->negotiateSecurity = true;
        settings->allowRdpSecurity = true;
        settings->allowTlsSecurity = true;
        settings->allowNlaSecurity = false;
        settings->ignoreCert = true;
    }

    // Pumps the active connection until the condition holds (asked before each wait of at most
    // half a second) or the time-out passes; false then, or when the connection fails.
    bool pumpUntil(const std::function<bool()>& done, double timeoutSeconds = 60.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            bool arrived = false;
            if (rdp_instance_check_fds(core, &arrived) < 0) return false;
            if (!arrived) rdp_transport_wait(core->transport, 0.5);
        }
        return true;
    }

    void aimAt(int port)
    {
        std::free(settings->serverHost);
        settings->serverHost = strdup("127.0.0.1");
        settings->port = uint32_t(port);
    }

    YSmartPtr<rdpInstance> instance;
    YSmartPtr<RecordingRDPOps> ops;
    rdpCore* core = nullptr;
    rdpClientSettings* settings = nullptr;
};

// The transport's next whole PDU by a blocking read, or null.
inline wStream* readWholePdu(rdpTransport* transport)
{
    wStream* in = transport_get_blocking_read_stream(transport, 16384);
    const int64_t got = in ? rdp_transport_receive_pdu(transport, in) : -1;
    if (got <= 0) return nullptr;
    ws_set_length(in, uint64_t(got));
    ws_to_start(in);
    return in;
}

// The captured log records, "tag: message" a line, for failure messages.
inline std::string logRecordsText(const LogCapture& logs)
{
    std::string all;
    for (const auto& record : logs.records())
        all += record.tag + ": " + record.message + "\n";
    return all;
}

inline std::string hexOfBytes(const uint8_t* bytes, uint64_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint64_t i = 0; i < length; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

} // namespace halvane::test::rdp
