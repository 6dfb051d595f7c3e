#pragma once
// Test support: an MRDPOps that records every call in order and answers what the test sets, with
// an optional step that runs inside prepareSession (to fill the settings as the session does).

#include "RDP/core/MRDPOps.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvane::test::rdp {

// One chunk given to deliverChannelData, with its bytes.
struct RecordedChannelData {
    uint16_t channelId = 0;
    uint32_t flags = 0;
    uint64_t totalLength = 0;
    std::vector<uint8_t> bytes;
};

class RecordingRDPOps : public YObject, public MRDPOps {
    Y_DECLARE_CLASS_NAME()
public:
    YObject* object() const override { return const_cast<RecordingRDPOps*>(this); }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MRDPOps::kClassName) return static_cast<MRDPOps*>(const_cast<RecordingRDPOps*>(this));
        return YObject::cast(name);
    }

    int32_t prepareSession(YObject*, double timeoutSeconds) override
    {
        calls.push_back("prepareSession " + std::to_string(int(timeoutSeconds)));
        if (onPrepare) onPrepare();
        return prepareResult;
    }
    int32_t sessionReady() override
    {
        calls.push_back("sessionReady");
        return readyResult;
    }
    bool askCredentials(YSmartPtr<YString>*, YSmartPtr<YString>* password, YSmartPtr<YString>*) override
    {
        calls.push_back("askCredentials");
        if (credentialsGiven && !passwordAnswer.empty())
            *password = YString::stringWithUTF8String(passwordAnswer.c_str());
        return credentialsGiven;
    }
    bool acceptServerCertificate(YObject*, YObject*, int32_t gateway) override
    {
        calls.push_back("acceptServerCertificate " + std::to_string(gateway));
        return certificateAccepted;
    }
    int32_t deliverChannelData(uint16_t channelId, const uint8_t* data, uint64_t length, uint32_t flags,
                               uint64_t totalLength) override
    {
        calls.push_back("deliverChannelData " + std::to_string(channelId) + " " + std::to_string(length) +
                        " " + std::to_string(flags) + " " + std::to_string(totalLength));
        channelData.push_back({channelId, flags, totalLength, std::vector<uint8_t>(data, data + length)});
        return channelResult;
    }

    std::vector<std::string> calls;
    std::vector<RecordedChannelData> channelData;
    std::function<void()> onPrepare;
    int32_t prepareResult = 0;
    int32_t readyResult = 0;
    bool credentialsGiven = false;
    // The password askCredentials answers with, when it is given and this is not empty.
    std::string passwordAnswer;
    bool certificateAccepted = false;
    int32_t channelResult = 0;
};

inline const YClassName RecordingRDPOps::kClassName = "RecordingRDPOps";

} // namespace halvane::test::rdp
