#include "ZoduDideruz/Sockets/YIOPlistStream.h"

#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"

const YClassName YIOPlistStream::kClassName = "YIOPlistStream";

namespace {
constexpr uint64_t kHeaderLength = 4;
}

YIOPlistStream::YIOPlistStream(YRunLoop* runLoop, YInputStream* input, YOutputStream* output, const char* tag)
    : stream_(YMake<YIOStream>(runLoop, input, output, tag))
{
    headerReader_ = YMakeSelectorMethod(this, &YIOPlistStream::headerRead);
    bodyReader_ = YMakeSelectorMethod(this, &YIOPlistStream::bodyRead);
    sentHandler_ = YMakeSelectorMethod(this, &YIOPlistStream::sent);
}

YIOPlistStream::~YIOPlistStream()
{
    stop();
}

YSmartPtr<YIOPlistStream> YIOPlistStream::streamWithStreams(YRunLoop* runLoop, YInputStream* input,
                                                            YOutputStream* output, const char* tag)
{
    return YMake<YIOPlistStream>(runLoop, input, output, tag);
}

YSmartPtr<YIOPlistStream> YIOPlistStream::streamWithSocket(YRunLoop* runLoop, YSocket* socket,
                                                           const char* tag)
{
    if (!socket) return nullptr;
    return YMake<YIOPlistStream>(runLoop, YSocketInputStream::streamWithSocket(socket),
                                 YSocketOutputStream::streamWithSocket(socket), tag);
}

void* YIOPlistStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MStreamSocketInfo::kClassName)
        return const_cast<MStreamSocketInfo*>(static_cast<const MStreamSocketInfo*>(this));
    return nullptr;
}

YSmartPtr<YSocket> YIOPlistStream::socket() const
{
    YSmartPtr<YInputStream> input = stream_->input();
    auto* info = input ? YCastPtr<MStreamSocketInfo>(input.get()) : nullptr;
    return info ? info->socket() : nullptr;
}

void YIOPlistStream::send(const YObject* object, SendCompletion* completion)
{
    YSmartPtr<YData> body = object ? YPropertyListWriter::binaryDataWithObject(object) : nullptr;
    YSmartPtr<YMutableData> message = body && body->length() <= UINT32_MAX
                                          ? YMutableData::dataWithCapacity(kHeaderLength + body->length())
                                          : nullptr;
    if (!message) {
        YLog(kClassName, this, kYLogLevelDebug, "epic");
        if (completion) completion->perform(this, kYResultFail);
        return;
    }
    const uint64_t length = body->length();
    const uint8_t header[kHeaderLength] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                           static_cast<uint8_t>(length >> 16),
                                           static_cast<uint8_t>(length >> 24)};
    message->appendBytes(header, kHeaderLength);
    message->appendData(body);
    sendCompletion_ = completion;
    YResult result = stream_->write(message->bytes(), message->length(), sentHandler_);
    if (result < 0) sent(stream_, result);
}

void YIOPlistStream::sent(YIOStream*, YResult result)
{
    YSmartPtr<YIOPlistStream> keep(this);
    YSmartPtr<SendCompletion> completion = std::move(sendCompletion_);
    if (completion) completion->perform(this, result);
}

void YIOPlistStream::receive(ReceiveDelegate* delegate)
{
    receiveDelegate_ = delegate;
    stream_->read(kHeaderLength, headerReader_, nullptr);
}

void YIOPlistStream::deliver(YObject* object, YResult result)
{
    YSmartPtr<ReceiveDelegate> delegate = std::move(receiveDelegate_);
    if (delegate) delegate->perform(this, object, result);
}

void YIOPlistStream::headerRead(YIOStream*, YData* data, YResult result)
{
    YSmartPtr<YIOPlistStream> keep(this);
    if (result == kYResultOK && (!data || data->length() != kHeaderLength)) result = kYResultFail;
    if (result == kYResultOK) {
        const auto* bytes = static_cast<const uint8_t*>(data->bytes());
        const uint64_t length = static_cast<uint64_t>(bytes[0]) | static_cast<uint64_t>(bytes[1]) << 8 |
                                static_cast<uint64_t>(bytes[2]) << 16 | static_cast<uint64_t>(bytes[3]) << 24;
        if (maximumBodyLength_ == 0 || length <= maximumBodyLength_) {
            stream_->read(length, bodyReader_, nullptr);
            return;
        }
        YLog(kClassName, this, kYLogLevelDebug, "corrupted");
        result = kYResultFail;
    }
    stream_->stop();
    deliver(nullptr, result);
}

void YIOPlistStream::bodyRead(YIOStream*, YData* data, YResult result)
{
    YSmartPtr<YIOPlistStream> keep(this);
    if (result != kYResultOK) {
        deliver(nullptr, result);
        return;
    }
    YSmartPtr<YObject> object = data ? YPropertyList::objectWithBinaryData(data) : nullptr;
    if (!object) {
        deliver(nullptr, kYResultFail);
        return;
    }
    deliver(object, kYResultOK);
}

void YIOPlistStream::stop()
{
    stream_->stop();
    receiveDelegate_ = nullptr;
    sendCompletion_ = nullptr;
}
