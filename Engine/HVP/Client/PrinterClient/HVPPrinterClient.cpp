/*
 * Runs the client side of the printer channel as a chain of messages handled under mutex_. After
 * the channel opens, the client says it is ready; the agent's capabilities then decide whether a
 * driver check, an installation or neither comes before the printer list. Print jobs are collected
 * in jobs_ under numbers given out here, with jobBytes_ tracking what they hold together, and a
 * finished job leaves through jobFinishedCallback. Methods ending in Locked expect the caller to
 * hold mutex_. Answers carry the request ID of the message they belong to.
 */
#include "Engine/HVP/Client/PrinterClient/HVPPrinterClient.h"

#include "Engine/HVP/Client/PrinterClient/HVPPrinterInfo.h"
#include "Engine/HVP/Protocol/HVPFixedWidth.h"
#include "Engine/HVP/Protocol/Printer/HVPPrinter.h"
#include "Engine/HVP/Protocol/Printer/HVPPrinterDeviceInfo.h"

#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace {
constexpr const char* kHVPPrinterClientTag = "HVPPrinterClient";
constexpr const char* kHVPPrinterClientSource = "Engine/HVP/Client/PrinterClient/HVPPrinterClient";
// Codes looked up in the agent's capability list: 3 lets the client ask for the driver status, 5
// lets it ask for an installation.
constexpr int32_t kHVPPrinterClientCanCheckDriver = 3;
constexpr int32_t kHVPPrinterClientCanInstallDriver = 5;
} // namespace

const YClassName HVPPrinterClient::kClassName = "HVPPrinterClient";

void HVPPrinterClient::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, MHVPPrinterClient::kClassName, &create, 1);
}

YObject* HVPPrinterClient::create()
{
    return new HVPPrinterClient;
}

// The job list exists from the start and is never replaced, so the code below uses it without a
// null check.
HVPPrinterClient::HVPPrinterClient() : jobs_(YMake<YMutableArray>()) {}

void* HVPPrinterClient::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The interface is a second base class at its own address inside the object. The static_cast
    // adjusts the pointer; returning self() would hand out the wrong address through void*.
    if (name == MHVPPrinterClient::kClassName) return static_cast<MHVPPrinterClient*>(const_cast<HVPPrinterClient*>(this));
    return HVPClientModule::cast(name);
}

void HVPPrinterClient::start(HVPTransportSrc* source, HVPTransportDest* destination)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPPrinterClientTag, this, kYLogLevelDebug, "starting printer");
    openChannel(source, destination, YData::dataWithBytes("PRINTER", 7).get(), &channel_);
}

void HVPPrinterClient::stop()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // With the flag down, setPrinters() only stores its list and agent errors are no longer
    // reported.
    started_ = false;
    closeChannel(channel_);
}

void HVPPrinterClient::setPrinters(YArray* printers)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    printers_ = printers;
    // Before the driver is ready the list is only stored, and driverReadyLocked() sends it later.
    // The request ID is 0 because this list answers no message from the agent. Setting null once
    // ready sends an empty list.
    if (started_ && driverReady_) sendPrinterListLocked(0);
}

bool HVPPrinterClient::isDriverReady()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return driverReady_;
}

uint64_t HVPPrinterClient::openJobCount()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return jobs_->count();
}

void HVPPrinterClient::setJobDataLimit(uint64_t bytes)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Lowering the limit drops nothing by itself; it takes effect when the next data piece
    // arrives.
    jobDataLimit_ = bytes;
}

void HVPPrinterClient::channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    takeChannelStreamLocked(destination, channel);
    if (result < 0) {
        YLog(kHVPPrinterClientTag, this, kYLogLevelDebug, "printer  open failed");
        reportFailureLocked(static_cast<int32_t>(result), "printer open channel fail");
        return;
    }
    YLog(kHVPPrinterClientTag, this, kYLogLevelDebug, "printer opened");
    sendReply(kHVPPrinterChannelReady, 0, nullptr, 0);
}

void HVPPrinterClient::channelClosed()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    errorCallback.call(this, kYResultEOF, nullptr);
}

void HVPPrinterClient::reportFailureLocked(int32_t code, const char* text)
{
    errorCallback.call(this, code, YStr(text).get());
}

// Writes the header, then the body, then sends, with each step run only if the one before
// succeeded. It serves the client's own requests as well as replies. With length 0 the body is not
// touched and may be null.
YResult HVPPrinterClient::sendReply(uint8_t type, uint32_t requestID, const void* body, uint64_t length)
{
    YWriteByteBuffer message;
    YResult result = HVPPrinterWriteHeader(&message, type, requestID);
    if (result >= 0 && length) result = message.writeBytes(body, length);
    if (result >= 0) result = sendMessage(message.bytes(), message.length());
    return result;
}

YResult HVPPrinterClient::sendPrinterListLocked(uint32_t requestID)
{
    YSmartPtr<YMutableArray> devices = YMake<YMutableArray>();
    for (uint64_t index = 0; printers_ && index < printers_->count(); ++index)
        if (HVPPrinterInfo* printer = YCastPtr<HVPPrinterInfo>(printers_->objectAtIndex(index)))
            devices->addObject(YMake<HVPPrinterDeviceInfo>(printer->number(), printer->name()).get());
    YWriteByteBuffer body;
    const YResult result = HVPPrinterWriteList(&body, devices.get());
    if (result < 0) return result;
    return sendReply(kHVPPrinterList, requestID, body.bytes(), body.length());
}

void HVPPrinterClient::driverReadyLocked(uint32_t requestID)
{
    driverReady_ = true;
    // Without a list nothing is sent now; the flag above makes a later setPrinters() send it at
    // once.
    if (printers_) sendPrinterListLocked(requestID);
}

// Checking is preferred to installing. Capabilities {3, 5} lead to a status request, {5} to an
// installation request, and a list with neither code counts as ready straight away, as there is
// nothing to ask the agent for.
void HVPPrinterClient::checkDriverLocked(uint32_t requestID)
{
    auto has = [this](int32_t code) {
        return std::find(serverCapabilities_.begin(), serverCapabilities_.end(), uint32_t(code)) != serverCapabilities_.end();
    };
    if (has(kHVPPrinterClientCanCheckDriver))
        sendReply(kHVPPrinterDriverStatusRequest, requestID, nullptr, 0);
    else if (has(kHVPPrinterClientCanInstallDriver))
        sendReply(kHVPPrinterInstallDriverRequest, requestID, nullptr, 0);
    else
        driverReadyLocked(requestID);
}

void HVPPrinterClient::driverStatusLocked(int32_t status, uint32_t requestID)
{
    YLog(kHVPPrinterClientTag, this, kYLogLevelDebug, "driver status: [%d].", status);
    if (status == 0) {
        // -5 and -3 are answered with an installation request; other non-zero values end the
        // driver exchange with an error. A status of -1 is reported as kYResultFail with the text
        // "driver version check failed with printer error -1", so the agent's number appears only
        // in the text.
        driverReadyLocked(requestID);
    } else if (status == -5 || status == -3) {
        sendReply(kHVPPrinterInstallDriverRequest, requestID, nullptr, 0);
    } else {
        reportFailureLocked(kYResultFail, ("driver version check failed with printer error " + std::to_string(status)).c_str());
    }
}

// Last step of the driver exchange: success makes the driver ready and sends the list, while a
// failure is reported and not retried.
void HVPPrinterClient::installationStatusLocked(int32_t status, uint32_t requestID)
{
    YLog(kHVPPrinterClientTag, this, kYLogLevelDebug, "driver installation status: [%d].", status);
    if (status == 0)
        driverReadyLocked(requestID);
    else
        reportFailureLocked(kYResultFail, ("driver installation failed with printer error " + std::to_string(status)).c_str());
}

YResult HVPPrinterClient::handleMessage(const uint8_t* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // The two reads below take one byte and four bytes without looking at their results; this
    // check is what allows that.
    if (length < kHVPPrinterHeaderLength) return YMediaCodingFailure(kHVPPrinterClientSource, __LINE__, kYResultInsufficientData);
    YReadByteBuffer reader(bytes, length);
    uint8_t type = 0;
    uint32_t requestID = 0;
    HVPReadLittleEndian(&reader, &type);
    HVPReadLittleEndian(&reader, &requestID);
    int32_t status = 0;
    YResult result = kYResultOK;
    switch (type) {
    case kHVPPrinterServerCaps:
        return onCapabilitiesLocked(&reader, requestID);
    case kHVPPrinterDriverStatusReply:
        YLog(kHVPPrinterClientTag, this, kYLogLevelDebug, "driver status reply message.");
        // The status is acted on only if it could be read; a short message returns its failure and
        // leaves the driver state alone.
        if ((result = HVPPrinterReadStatus(&reader, &status)) >= 0) driverStatusLocked(status, requestID);
        return result;
    case kHVPPrinterInstallDriverReply:
        YLog(kHVPPrinterClientTag, this, kYLogLevelDebug, "install driver reply message.");
        if ((result = HVPPrinterReadStatus(&reader, &status)) >= 0) installationStatusLocked(status, requestID);
        return result;
    case kHVPPrinterJobStart:
        return onJobStartLocked(&reader, requestID);
    case kHVPPrinterJobData:
        return onJobDataLocked(&reader, requestID);
    case kHVPPrinterJobEnd:
        return onJobEndLocked(&reader, requestID);
    case kHVPPrinterError:
        return onErrorLocked(&reader);
    default:
        return kYResultFail;
    }
}

YResult HVPPrinterClient::onCapabilitiesLocked(YReadByteBuffer* reader, uint32_t requestID)
{
    const YResult result = HVPPrinterReadCapabilities(reader, &serverCapabilities_);
    if (result < 0) return result;
    YLog(kHVPPrinterClientTag, this, kYLogLevelDebug, "got server caps, inform we've started");
    // The order matters: the capabilities are stored first because checkDriverLocked() searches
    // them, and listeners hear of the start before driver messages go out.
    started_ = true;
    startedCallback.call(this);
    checkDriverLocked(requestID);
    return kYResultOK;
}

int64_t HVPPrinterClient::jobIndexLocked(uint32_t number) const
{
    // Only onJobStartLocked() adds to the list, so the cast can be used unchecked. The index holds
    // until the next removal, so callers use it under the same lock.
    for (uint64_t index = 0; index < jobs_->count(); ++index)
        if (uint32_t(YCastPtr<HVPPrinterClientJob>(jobs_->objectAtIndex(index))->number()) == number) return int64_t(index);
    return -1;
}

YResult HVPPrinterClient::onJobStartLocked(YReadByteBuffer* reader, uint32_t requestID)
{
    YSmartPtr<YString> name, second;
    const YResult result = HVPPrinterReadJobStart(reader, &name, &second);
    if (result < 0) return result;
    // Numbers are taken only after the start was read, so a malformed start uses none up. They
    // begin at 0, and the agent learns its job's number from the reply.
    const int32_t number = nextJobNumber_++;
    jobs_->addObject(YMake<HVPPrinterClientJob>(number, name.get(), second.get()).get());
    // The reply is the result in four bytes, then the job number in four. For the second job that
    // is 00 00 00 00 01 00 00 00.
    uint8_t body[8];
    HVPStoreLittleEndian<int32_t>(kYResultOK, body);
    HVPStoreLittleEndian<uint32_t>(uint32_t(number), body + 4);
    sendReply(kHVPPrinterJobStartReply, requestID, body, sizeof body);
    return kYResultOK;
}

YResult HVPPrinterClient::onJobDataLocked(YReadByteBuffer* reader, uint32_t requestID)
{
    uint32_t number = 0;
    const uint8_t* data = nullptr;
    uint64_t length = 0;
    const YResult result = HVPPrinterReadJobData(reader, &number, &data, &length);
    if (result < 0) return result;
    const int64_t index = jobIndexLocked(number);
    // An unknown job number is answered with a failure, but the method still returns kYResultOK:
    // the message itself was well formed.
    int32_t answer = index < 0 ? kYResultFail : kYResultOK;
    if (index >= 0) {
        HVPPrinterClientJob* job = YCastPtr<HVPPrinterClientJob>(jobs_->objectAtIndex(uint64_t(index)));
        // Compares the piece with the room left instead of adding, which could overflow. With a
        // limit of 100 and 90 bytes held, a piece of 10 fits and one of 20 drops the job. If the
        // limit was lowered to 50 meanwhile, std::min makes the room 0 rather than a huge wrapped
        // number.
        if (length > jobDataLimit_ - std::min(jobBytes_, jobDataLimit_)) {
            YLog(kHVPPrinterClientTag, this, kYLogLevelWarn, "print jobs above %llu bytes, dropping job %d",
                 static_cast<unsigned long long>(jobDataLimit_), job->number());
            // The job's bytes are given back before the removal, because the list may hold the
            // last reference to it.
            jobBytes_ -= job->data()->length();
            jobs_->removeObjectAtIndex(uint64_t(index));
            answer = kYResultFail;
        } else if (job->data()->appendBytes(data, length) < 0) {
            answer = kYResultFail;
        } else {
            // Counted only after the append succeeded; onJobEndLocked() later subtracts the job's
            // whole length, so the two must agree.
            jobBytes_ += length;
        }
    }
    uint8_t body[4];
    HVPStoreLittleEndian(answer, body);
    sendReply(kHVPPrinterJobDataReply, requestID, body, sizeof body);
    return kYResultOK;
}

YResult HVPPrinterClient::onJobEndLocked(YReadByteBuffer* reader, uint32_t requestID)
{
    uint32_t number = 0;
    if (HVPReadLittleEndian(reader, &number) < 0) return YMediaCodingFailure(kHVPPrinterClientSource, __LINE__, kYResultInsufficientData);
    const int64_t index = jobIndexLocked(number);
    // The smart pointer keeps the job alive after it leaves the list, since its name and data are
    // still needed for the callback below.
    YSmartPtr<HVPPrinterClientJob> job = index < 0 ? nullptr : YCast<HVPPrinterClientJob>(jobs_->objectAtIndex(uint64_t(index)));
    if (job) {
        jobBytes_ -= job->data()->length();
        jobs_->removeObjectAtIndex(uint64_t(index));
    }
    uint8_t body[4];
    HVPStoreLittleEndian<int32_t>(job ? kYResultOK : kYResultFail, body);
    sendReply(kHVPPrinterJobEndReply, requestID, body, sizeof body);
    // The agent has its answer and the job is off the books before the listener gets the data. An
    // unknown number is answered with a failure and calls nobody.
    if (job) jobFinishedCallback.call(this, job->name(), job->data());
    return kYResultOK;
}

YResult HVPPrinterClient::onErrorLocked(YReadByteBuffer* reader)
{
    YLog(kHVPPrinterClientTag, this, kYLogLevelDebug, "error from server");
    int32_t code = 0;
    YSmartPtr<YString> text;
    const YResult result = HVPPrinterReadError(reader, &code, &text);
    if (result < 0) return result;
    // Before the start an error is read, and a malformed one still fails, but listeners are not
    // told.
    if (started_) errorCallback.call(this, code, text.get());
    return kYResultOK;
}
