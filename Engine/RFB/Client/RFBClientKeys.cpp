#include "Engine/RFB/Client/RFBClientKeys.h"

YSmartPtr<YAESCryptorECB> RFBClientKeys::eventCryptor() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return eventCryptor_;
}

void RFBClientKeys::setEventCryptor(YAESCryptorECB* event)
{
    std::lock_guard<std::mutex> guard(mutex_);
    eventCryptor_ = event;
}

void RFBClientKeys::setKeys(YAESCryptorECB* event, YAESCryptorCBC* stream)
{
    std::lock_guard<std::mutex> guard(mutex_);
    eventCryptor_ = event;
    streamCryptor_ = stream;
}

YSmartPtr<YAESCryptorCBC> RFBClientKeys::streamCryptor() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return streamCryptor_;
}
