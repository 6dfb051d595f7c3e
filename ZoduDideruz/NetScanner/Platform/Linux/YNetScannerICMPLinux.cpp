/*
 * The ping scan goes round the records in passes: each record may get an echo request, and after
 * each at most one answer is read, so sending and receiving share one thread. A pass notes in its
 * flags whether anything happened and whether a record still has to wait. These two flags alone
 * decide whether the next pass starts at once, after a pause, or not at all.
 */
#include "ZoduDideruz/NetScanner/Platform/Linux/YNetScannerICMPLinux.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/NetScanner/YNetScannerTime.h"

const YClassName YNetScannerICMPLinux::kClassName = "YNetScannerICMPLinux";

namespace {

constexpr const char* kYNetScannerICMPLinuxTag = "YNetScannerICMPLinux";

} // namespace

void YNetScannerICMPLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YNetScannerICMP::kClassName, create,
                                                           1);
}

YObject* YNetScannerICMPLinux::create()
{
    return new YNetScannerICMPLinux();
}

YNetScannerICMPLinux::YNetScannerICMPLinux() : query_(YMake<YICMPQueryLinux>()) {}

void* YNetScannerICMPLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScannerICMP::cast(name);
}

bool YNetScannerICMPLinux::isAvailable()
{
    return query_ && query_->isOpen();
}

void YNetScannerICMPLinux::requestEcho(YNetScannerServer* server, Pass& pass)
{
    YSmartPtr<YSocketAddress> address = server->firstAddress();
    if (!address) {
        // Without an address yet, a resolving record keeps the run going; one that is done
        // resolving is given up.
        if (server->isResolving()) pass.pending = true;
        return;
    }
    if (address->family() != kYSocketFamilyIPv4 || server->isAlive() ||
        server->probeCount() >= kMaximumRequests)
        return;
    if (server->probeCount() > 0 && YNetScannerNow() - server->lastProbeTime() <= kRequestSpacing) {
        pass.pending = true;
        return;
    }
    // Noted before sending, so that the next pass measures the spacing from this request.
    server->noteProbeSent();
    // A failed send counts all the same: the record waits until its requests are used up.
    query_->sendEcho(address->ipv4Address());
    pass.progress = true;
}

bool YNetScannerICMPLinux::takeReply()
{
    uint32_t sender = 0;
    if (query_->receiveReply(&sender) != kYResultOK || onServerFound.isEmpty()) return false;
    YSmartPtr<YSocketAddress> address = YSocketAddress::addressWithIPv4(sender);
    YSmartPtr<YNetScannerServer> server = serverWithAddress(address);
    if (!server)
        YLog(kYNetScannerICMPLinuxTag, this, kYLogLevelDebug, "answer from %s, which is no record",
             address->stringValue()->UTF8String());
    // A second answer from the same host ends here, so each record is reported once and a
    // duplicate is no progress.
    if (!server || server->isAlive()) return false;
    server->setAlive(true);
    reportServer(server);
    return true;
}

void YNetScannerICMPLinux::run()
{
    while (!isCancelled()) {
        Pass pass;
        YSmartPtr<YArray> list = servers();
        for (uint64_t i = 0; i < list->count(); ++i) {
            requestEcho(static_cast<YNetScannerServer*>(list->objectAtIndex(i)), pass);
            if (takeReply()) pass.progress = true;
            if (isCancelled()) return;
        }
        // The pass after the last request sets neither flag, and the run ends without a pause.
        if (pass.progress) continue;
        if (!pass.pending) return;
        pause(kIdlePause);
    }
}
