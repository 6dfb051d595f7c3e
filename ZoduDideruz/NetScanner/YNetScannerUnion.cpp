#include "ZoduDideruz/NetScanner/YNetScannerUnion.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNull.h"
#include "ZoduDideruz/NetScanner/YNetScannerBonjour.h"

const YClassName YNetScannerUnion::kClassName = "YNetScannerUnion";

namespace {

constexpr const char* kYNetScannerUnionTag = "YNetScannerUnion";

YNetScanner* memberAt(const YArray* members, uint64_t index)
{
    return static_cast<YNetScanner*>(members->objectAtIndex(index));
}

bool sharesAnAddress(const YNetScannerServer* a, const YNetScannerServer* b)
{
    YSmartPtr<YArray> first = a->addresses();
    YSmartPtr<YArray> second = b->addresses();
    if (!first || !second) return false;
    for (uint64_t i = 0; i < first->count(); ++i)
        for (uint64_t j = 0; j < second->count(); ++j)
            if (first->objectAtIndex(i)->isEqual(second->objectAtIndex(j))) return true;
    return false;
}

} // namespace

YNetScannerUnion::YNetScannerUnion(const YArray* members)
    : members_(YArray::arrayWithArray(members)), latest_(YMutableArray::array()),
      merged_(YMutableArray::array())
{
    for (uint64_t i = 0; i < members_->count(); ++i) {
        YNetScanner* member = memberAt(members_, i);
        latest_->addObject(YNull::null());
        member->onStarted.add(this, &YNetScannerUnion::memberStarted);
        member->onUpdated.add(this, &YNetScannerUnion::memberUpdated);
        member->onFinished.add(this, &YNetScannerUnion::memberFinished);
    }
}

YNetScannerUnion::~YNetScannerUnion()
{
    for (uint64_t i = 0; i < members_->count(); ++i) {
        YNetScanner* member = memberAt(members_, i);
        member->onStarted.removeTarget(this);
        member->onUpdated.removeTarget(this);
        member->onFinished.removeTarget(this);
    }
}

void* YNetScannerUnion::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScanner::cast(name);
}

bool YNetScannerUnion::isAvailable()
{
    for (uint64_t i = 0; i < members_->count(); ++i)
        if (memberAt(members_, i)->isAvailable()) return true;
    return false;
}

void YNetScannerUnion::start()
{
    merged_ = YMutableArray::array();
    running_ = 0;
    for (uint64_t i = 0; i < members_->count(); ++i)
        memberAt(members_, i)->start();
}

bool YNetScannerUnion::isScanning()
{
    return running_ > 0;
}

void YNetScannerUnion::stop()
{
    for (uint64_t i = 0; i < members_->count(); ++i)
        memberAt(members_, i)->stop();
    running_ = 0;
}

void YNetScannerUnion::rescan()
{
    bool allBonjour = true;
    for (uint64_t i = 0; i < members_->count(); ++i) {
        YNetScanner* member = memberAt(members_, i);
        if (YCastPtr<YNetScannerBonjour>(member)) {
            member->start();
        } else {
            allBonjour = false;
            member->rescan();
        }
    }
    if (!allBonjour) return;
    merge();
    YSmartPtr<YMutableArray> merged = merged_;
    onUpdated.call(this, merged);
}

void YNetScannerUnion::memberStarted(YNetScanner*)
{
    if (running_ != 0) return;
    running_ = 1;
    onStarted.call(this);
}

void YNetScannerUnion::memberFinished(YNetScanner*)
{
    if (running_-- == 1) onFinished.call(this);
}

void YNetScannerUnion::memberUpdated(YNetScanner* member, YArray* list)
{
    uint64_t index = 0;
    while (index < members_->count() && memberAt(members_, index) != member)
        ++index;
    if (index == members_->count()) {
        YSmartPtr<YString> text = member ? member->description() : nullptr;
        YLog(kYNetScannerUnionTag, this, kYLogLevelDebug, "Scanner %s not found!!!", text ? text->UTF8String() : "(null)");
        return;
    }
    latest_->replaceObjectAtIndex(index, list ? static_cast<YObject*>(list) : YNull::null().get());
    merge();
    YSmartPtr<YMutableArray> merged = merged_;
    onUpdated.call(this, merged);
}

YSmartPtr<YNetScannerServer> YNetScannerUnion::findServer(const YArray* list, const YNetScannerServer* server)
{
    YSmartPtr<YString> name = server->name();
    for (uint64_t i = 0; i < list->count(); ++i) {
        auto* candidate = static_cast<YNetScannerServer*>(list->objectAtIndex(i));
        if (sharesAnAddress(candidate, server)) return candidate;
        YSmartPtr<YString> candidateName = candidate->name();
        if (name && candidateName && name->isEqual(candidateName)) return candidate;
    }
    return nullptr;
}

void YNetScannerUnion::mergeInto(YMutableArray* merged, YNetScannerServer* server, bool bonjour)
{
    YSmartPtr<YMutableArray> services = YMutableArray::arrayWithArray(server->services());
    if (YSmartPtr<YNetScannerServer> match = findServer(merged, server)) {
        if (!match->name() || bonjour) match->setName(server->name());
        if (!match->netbiosName()) match->setNetbiosName(server->netbiosName());
        for (uint64_t i = 0; i < services->count(); ++i)
            match->mergeService(static_cast<YNetScannerService*>(services->objectAtIndex(i)), bonjour);
        return;
    }
    if (services->count() == 0) return;
    YSmartPtr<YArray> addresses = server->addresses();
    YSmartPtr<YString> name = server->name();
    YSmartPtr<YNetScannerServer> copy;
    if (addresses && addresses->count() > 0) {
        copy = YNetScannerServer::serverWithAddresses(addresses);
        copy->setName(name);
    } else if (name) {
        copy = YNetScannerServer::serverWithString(name);
    } else {
        return;
    }
    copy->addServices(services);
    copy->setNetbiosName(server->netbiosName());
    merged->addObject(copy);
}

void YNetScannerUnion::merge()
{
    YSmartPtr<YMutableArray> merged = YMutableArray::array();
    for (uint64_t i = 0; i < members_->count(); ++i) {
        YArray* list = YCastPtr<YArray>(latest_->objectAtIndex(i));
        if (!list) continue;
        const bool bonjour = YCastPtr<YNetScannerBonjour>(memberAt(members_, i)) != nullptr;
        for (uint64_t j = 0; j < list->count(); ++j)
            if (auto* server = YCastPtr<YNetScannerServer>(list->objectAtIndex(j)))
                mergeInto(merged, server, bonjour);
    }
    merged_ = merged;
}
