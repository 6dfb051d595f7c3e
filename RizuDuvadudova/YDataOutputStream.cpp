/*
 * Turns each write into an append on the mutable data object given at construction, and maps the
 * outcome to a stream result.
 */
#include "RizuDuvadudova/YDataOutputStream.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"

const YClassName YDataOutputStream::kClassName = "YDataOutputStream";

YDataOutputStream::YDataOutputStream(YMutableData* data) : data_(data) {}

YDataOutputStream::~YDataOutputStream() = default;

void* YDataOutputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YOutputStream::cast(name);
}

YResult YDataOutputStream::write(const void* bytes, uint64_t length)
{
    if (!data_) return kYResultNotReady;
    // Tested before the pointer, so an empty write with null bytes succeeds.
    if (length == 0) return kYResultOK;
    if (!bytes) return kYResultInvalidArguments;
    return data_->appendBytes(bytes, length) < 0 ? kYResultFail : kYResultOK;
}
