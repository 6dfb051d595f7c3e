#include "RDP/core/RdpInstance.h"

#include "RDP/core/RdpChannels.h"
#include "RDP/update/RdpUpdate.h"
#include "RDP/encoding/Pcap.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMemory.h"

#include <cstring>

namespace {

struct ErrorMapping {
    uint32_t code;
    int32_t result;
};

constexpr ErrorMapping kErrorMappings[] = {
    {0, 0},
    {1, -3001},
    {2, -3002},
    {3, -3003},
    {4, -3004},
    {5, -3005},
    {7, -3006},
    {9, -3007},
    {10, -3008},
    {11, -3009},
    {12, -3010},
    {0x10001, -3031},
    {0x10002, -3034},
    {0x800759D8, -3036},
    {0x800759DA, -3032},
    {0x800759DB, -3033},
    {0x800759DD, -3035},
    {0xC000005E, -3014},
    {0xC000006D, -2050},
    {0xC0000224, -3012},
};

rdpCore* coreOf(rdpInstance* instance)
{
    return instance->context ? instance->context->core : nullptr;
}

} // namespace

const YClassName rdpInstance::kClassName = "rdpInstance";
const YClassName MRDPOps::kClassName = "MRDPOps";

rdpInstance::rdpInstance() : channelSender(rdp_instance_send_channel_data) {}

rdpInstance::~rdpInstance() = default;

void* rdpInstance::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

int32_t rdp_map_error_code(uint32_t code)
{
    for (const ErrorMapping& mapping : kErrorMappings)
        if (mapping.code == code) return mapping.result;
    return -1;
}

bool rdp_context_new(rdpInstance* instance)
{
    const uint64_t bytes = instance->contextBytes < sizeof(rdpInstanceContext) ? sizeof(rdpInstanceContext)
                                                                               : instance->contextBytes;
    rdpCore* core = rdp_core_new(instance);
    auto* context = static_cast<rdpInstanceContext*>(core ? YCalloc(bytes) : nullptr);
    auto* graphics =
        static_cast<rdpGraphicsRegistry*>(context ? YCalloc(sizeof(rdpGraphicsRegistry)) : nullptr);
    if (!graphics) {
        YFreeIfNotNull(context);
        rdp_core_free(core);
        return false;
    }
    graphics->context = context;
    context->instance = instance;
    context->core = core;
    context->graphics = graphics;
    context->settings = core->settings;
    context->update = core->update;
    context->input = core->input;
    core->update->context = context;
    core->update->pointer.context = context;
    instance->context = context;
    return true;
}

void rdp_context_free(rdpInstance* instance)
{
    rdpInstanceContext* context = instance->context;
    if (!context) return;
    rdp_core_free(context->core);
    YFreeIfNotNull(context->graphics);
    YFree(context);
    instance->context = nullptr;
}

YResult rdp_instance_connect(rdpInstance* instance, YObject* parameters, double timeoutSeconds)
{
    rdpCore* core = coreOf(instance);
    if (!core || !instance->ops) return kYResultInvalidArguments;
    rdpClientSettings* settings = core->settings;
    const int32_t prepared = instance->ops->prepareSession(parameters, timeoutSeconds);
    if (settings->keyboardLayoutId == kRdpKeyboardLayoutJapanese) {
        settings->keyboardKind = 7;
        settings->keyboardSubKind = 2;
        settings->keyboardFunctionKeyCount = 12;
    }
    if (prepared < 0) {
        rdp_core_record_connect_failure(core, kRdpConnectPreConnectFailed);
        YLog(instance->className(), instance, kYLogLevelDebug, "%s:%d: pre-connect step failed", __FILE__,
             __LINE__);
        return prepared;
    }
    const YResult sequence = rdp_run_connection(core, parameters, timeoutSeconds);
    if (settings->authenticateOnly) {
        YLog(instance->className(), instance, kYLogLevelDebug, "%s:%d: Authentication only, exit status %d\n",
             __FILE__, __LINE__, int(sequence));
        return -1;
    }
    if (sequence < 0) {
        rdp_core_record_connect_failure(core, kRdpConnectSequenceFailed);
        return sequence;
    }
    if (settings->pcapRecord && settings->pcapRecordFile) {
        core->update->capture.surfaceCommandCapture = pcap_open(settings->pcapRecordFile, true);
        core->update->capture.dumpSurfaceCommands = core->update->capture.surfaceCommandCapture != nullptr;
    }
    const int32_t ready = instance->ops->sessionReady();
    update_after_connect(core->update);
    if (ready < 0) {
        YLog(instance->className(), instance, kYLogLevelDebug, "%s:%d: post-connect step failed", __FILE__,
             __LINE__);
        rdp_core_record_connect_failure(core, kRdpConnectPostConnectFailed);
        return ready;
    }
    if (settings->pcapPlayback && settings->pcapPlaybackFile)
        update_replay_capture(core->update, settings->pcapPlaybackFile);
    return 0;
}

int32_t rdp_instance_check_fds(rdpCore* core, bool* bytesArrived)
{
    const int32_t checked = transport_check_fds(&core->transport, bytesArrived);
    if (!core->redirection.pending) return checked;
    // The active session's server sent it elsewhere: the session goes on with the target.
    return rdp_follow_redirection(core, kRdpRedirectionTimeout) < 0 ? -1 : 0;
}

bool rdp_instance_should_disconnect(rdpInstance* instance)
{
    rdpCore* core = coreOf(instance);
    return core && core->result.disconnectRequested;
}

int32_t rdp_instance_get_last_error(rdpInstance* instance)
{
    rdpCore* core = coreOf(instance);
    return core ? core->result.lastResult : 0;
}

void rdp_instance_set_last_error(rdpInstance* instance, uint32_t code)
{
    rdpCore* core = coreOf(instance);
    if (core && core->result.lastResult == 0) core->result.lastResult = rdp_map_error_code(code);
}

void rdp_instance_set_last_error_text(rdpInstance* instance, YString* text)
{
    if (rdpCore* core = coreOf(instance)) core->result.lastResultText = YSmartPtr<YString>(text);
}

void rdp_instance_disconnect(rdpInstance* instance, bool)
{
    // The server is told through the MCS domain once that layer exists; the transport closes here.
    if (rdpCore* core = coreOf(instance)) rdp_core_disconnect(core);
}

bool rdp_instance_send_channel_data(rdpInstance* instance, uint16_t channelId, const uint8_t* data,
                                    uint64_t length)
{
    rdpCore* core = coreOf(instance);
    return core && hrdp_channel_send(core, channelId, data, int64_t(length));
}
