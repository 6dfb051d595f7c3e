/*
 * Opens the input channel, turns user events into protocol messages and decodes what the agent
 * sends back. start() only asks for the channel; channelOpened() then takes its stream and
 * announces the client, and started_ turns true once handleMessage() has decoded the agent's
 * capabilities. From then until stop(), the send methods build a message on the stack and pass it
 * to sendIfStarted(), which checks the flag. mutex_ guards the flag and the capabilities, and the
 * callbacks are called while it is held.
 */
#include "Engine/HVP/Client/HVPInputClient.h"

#include "Engine/HVP/Protocol/Input/HVPInputMessageClientCaps.h"
#include "Engine/HVP/Protocol/Input/HVPInputMessageError.h"
#include "Engine/HVP/Protocol/Input/HVPInputMessageKeyboard.h"
#include "Engine/HVP/Protocol/Input/HVPInputMessageMouse.h"
#include "Engine/HVP/Protocol/Input/HVPInputMessageSetDisplay.h"
#include "Engine/HVP/Protocol/Input/HVPInputMessageShortcut.h"
#include "Engine/HVP/Protocol/Input/HVPInputMessageUnicode.h"
#include "Engine/HVP/Protocol/Input/HVPInputMessageWheel.h"

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/Sockets/MStreamPriority.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>

namespace {
constexpr const char* kHVPInputClientTag = "HVPInputClient";
}

const YClassName HVPInputClient::kClassName = "HVPInputClient";

HVPInputClient::HVPInputClient() = default;

void* HVPInputClient::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClientModule::cast(name);
}

void HVPInputClient::start(HVPTransportSrc* source, HVPTransportDest* destination)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPInputClientTag, this, kYLogLevelDebug, "starting input");
    // The name is passed as five bytes without a terminating zero, so the count must change
    // together with the text.
    openChannel(source, destination, YData::dataWithBytes("INPUT", 5).get(), &channel_);
}

void HVPInputClient::stop()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // serverCaps_ is kept, but serverShortcuts() looks at this flag first and so answers null from
    // here on.
    started_ = false;
    closeChannel(channel_);
}

bool HVPInputClient::isStarted()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return started_;
}

YResult HVPInputClient::sendIfStarted(MDataCoding* message)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!started_) return kYResultNotReady;
    const YResult result = sendCodedMessage(message);
    // Positive results are folded into kYResultOK, so a caller sees either a negative code or
    // zero.
    return result < 0 ? result : kYResultOK;
}

YResult HVPInputClient::sendMouse(int32_t buttons, bool flag, double time, double x, double y, double dx, double dy)
{
    // The constructor takes the position before the buttons, unlike this method. Numbers convert
    // silently, so a swapped pair would still compile.
    HVPInputMessageMouse message(time, x, y, static_cast<uint32_t>(buttons), flag, dx, dy);
    return sendIfStarted(&message);
}

YResult HVPInputClient::sendWheel(double time, double x, double y, float horizontal, float vertical)
{
    HVPInputMessageWheel message(time, horizontal, vertical, x, y);
    return sendIfStarted(&message);
}

YResult HVPInputClient::sendKeyboard(int32_t key, bool down, double time)
{
    HVPInputMessageKeyboard message(time, key, down);
    return sendIfStarted(&message);
}

YResult HVPInputClient::sendUnicode(YString* text, double time)
{
    HVPInputMessageUnicode message(time, text);
    return sendIfStarted(&message);
}

YResult HVPInputClient::sendSetDisplay(int32_t display)
{
    HVPInputMessageSetDisplay message(static_cast<uint32_t>(display));
    return sendIfStarted(&message);
}

YResult HVPInputClient::sendShortcut(YString* name)
{
    HVPInputMessageShortcut message(name);
    return sendIfStarted(&message);
}

YSmartPtr<YArray> HVPInputClient::serverShortcuts()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Null has two meanings: the client is not started, or it was started by capabilities that
    // carried no names.
    return started_ && serverCaps_ ? YSmartPtr<YArray>(serverCaps_->shortcuts()) : nullptr;
}

void HVPInputClient::channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    takeChannelStreamLocked(destination, channel);
    if (MStreamPriority* priority = channelStream_ ? YCastPtr<MStreamPriority>(channelStream_.get()) : nullptr)
        priority->setPriority(kStreamPriority);
    if (result < 0) {
        YLog(kHVPInputClientTag, this, kYLogLevelDebug, "input open failed");
        errorCallback.call(this, static_cast<int32_t>(result), YStr("open channel fail").get());
        return;
    }
    YLog(kHVPInputClientTag, this, kYLogLevelDebug, "input opened");
    // started_ is still false and mutex_ is already held, so this message goes straight to
    // sendCodedMessage(); sendIfStarted() would refuse it.
    HVPInputMessageClientCaps caps;
    sendCodedMessage(&caps);
}

void HVPInputClient::channelClosed()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    errorCallback.call(this, kYResultEOF, nullptr);
}

YResult HVPInputClient::handleMessage(const uint8_t* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    YResult result = decoder->setData(bytes, length);
    uint8_t type = 0;
    if (result >= 0) result = decoder->decodeUInt8(&type, 0, 0);
    if (result < 0) return result;
    if (type == kHVPInputServerCaps) {
        // Later capabilities are decoded into the same object, so names from an earlier message
        // survive one that carries none.
        if (!serverCaps_) serverCaps_ = YMake<HVPInputMessageServerCaps>();
        result = serverCaps_->decodeWithDecoder(decoder.get());
        if (result < 0) return result;
        YLog(kHVPInputClientTag, this, kYLogLevelDebug, "got server caps, inform we've started");
        // Set only after a successful decode: broken capabilities leave the client in the state it
        // was in.
        started_ = true;
        startedCallback.call(this);
        return result;
    }
    if (type == kHVPInputError) {
        YLog(kHVPInputClientTag, this, kYLogLevelDebug, "error from server");
        HVPInputMessageError error;
        result = error.decodeWithDecoder(decoder.get());
        // An error that arrives before the start is still decoded, so a malformed one fails, but
        // it is not reported.
        if (result >= 0 && started_) errorCallback.call(this, error.code(), error.text());
        return result;
    }
    return kYResultFail;
}
