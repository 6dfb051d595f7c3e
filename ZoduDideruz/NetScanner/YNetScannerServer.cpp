#include "ZoduDideruz/NetScanner/YNetScannerServer.h"

#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"
#include "ZoduDideruz/NetScanner/YNetScannerTime.h"

#include <mutex>

const YClassName YNetScannerServer::kClassName = "YNetScannerServer";

using Lock = std::lock_guard<YMutexInline>;

YSmartPtr<YNetScannerServer> YNetScannerServer::serverWithString(const YString* text)
{
    YSmartPtr<YNetScannerServer> server = YMake<YNetScannerServer>();
    if (YSmartPtr<YSocketAddress> address = text ? YSocketAddress::addressWithString(text) : nullptr)
        server->setAddress(address);
    else
        server->setName(text);
    return server;
}

YSmartPtr<YNetScannerServer> YNetScannerServer::serverWithAddress(const YSocketAddress* address)
{
    YSmartPtr<YNetScannerServer> server = YMake<YNetScannerServer>();
    if (address) server->setAddress(address);
    return server;
}

YSmartPtr<YNetScannerServer> YNetScannerServer::serverWithAddresses(const YArray* addresses)
{
    YSmartPtr<YNetScannerServer> server = YMake<YNetScannerServer>();
    server->setAddresses(addresses);
    return server;
}

void* YNetScannerServer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YNetScannerServer::description() const
{
    Lock lock(mutex_);
    YSmartPtr<YMutableString> text =
        YMutableString::stringWithFormat("YNetScannerServer %s", name_ ? name_->UTF8String() : "(null)");
    if (addresses_) text->appendFormat("[a %s]", addresses_->description()->UTF8String());
    for (uint64_t i = 0; i < services_->count(); ++i)
        text->appendFormat(" SVC %s;", services_->objectAtIndex(i)->description()->UTF8String());
    return text;
}

YSmartPtr<YString> YNetScannerServer::name() const
{
    Lock lock(mutex_);
    return name_;
}

void YNetScannerServer::setName(const YString* name)
{
    Lock lock(mutex_);
    name_ = name ? YCast<YString>(name->copy().get()) : nullptr;
}

YSmartPtr<YString> YNetScannerServer::displayName() const
{
    Lock lock(mutex_);
    if (name_) return name_;
    YSmartPtr<YSocketAddress> first = firstAddress();
    return first ? first->stringValue() : nullptr;
}

YSmartPtr<YArray> YNetScannerServer::addresses() const
{
    Lock lock(mutex_);
    return addresses_;
}

YSmartPtr<YSocketAddress> YNetScannerServer::firstAddress() const
{
    Lock lock(mutex_);
    if (!addresses_ || addresses_->count() == 0) return nullptr;
    return YCast<YSocketAddress>(addresses_->objectAtIndex(0));
}

void YNetScannerServer::setAddresses(const YArray* addresses)
{
    Lock lock(mutex_);
    addresses_ = addresses ? YMutableArray::arrayWithArray(addresses) : nullptr;
}

void YNetScannerServer::setAddress(const YSocketAddress* address)
{
    Lock lock(mutex_);
    if (!addresses_) addresses_ = YMutableArray::array();
    addresses_->removeAllObjects();
    if (address) addresses_->addObject(const_cast<YSocketAddress*>(address));
}

YSmartPtr<YMutableArray> YNetScannerServer::services() const
{
    Lock lock(mutex_);
    return services_;
}

void YNetScannerServer::addService(YNetScannerService* service)
{
    Lock lock(mutex_);
    services_->addObject(service);
}

void YNetScannerServer::addServices(const YArray* services)
{
    Lock lock(mutex_);
    if (services) services_->addObjectsFromArray(services);
}

bool YNetScannerServer::mergeService(YNetScannerService* service, bool preferNew)
{
    if (!service) return false;
    Lock lock(mutex_);
    for (uint64_t i = 0; i < services_->count(); ++i) {
        auto* present = static_cast<YNetScannerService*>(services_->objectAtIndex(i));
        if (present->kind() != service->kind() || present->port() != service->port()) continue;
        YNetScannerServiceRFB* rfb = YCastPtr<YNetScannerServiceRFB>(present);
        if (!preferNew && !(rfb && rfb->majorVersion() == 0)) return false;
        services_->removeObjectAtIndex(i);
        break;
    }
    services_->addObject(service);
    return true;
}

YSmartPtr<YNetScannerService> YNetScannerServer::serviceOfKindAndPort(int32_t kind, int64_t port) const
{
    Lock lock(mutex_);
    for (uint64_t i = 0; i < services_->count(); ++i) {
        auto* service = static_cast<YNetScannerService*>(services_->objectAtIndex(i));
        if (service->kind() == kind && service->port() == port) return service;
    }
    return nullptr;
}

YSmartPtr<YString> YNetScannerServer::bonjourServiceName() const
{
    Lock lock(mutex_);
    for (uint64_t i = 0; i < services_->count(); ++i)
        if (YSmartPtr<YString> name =
                static_cast<YNetScannerService*>(services_->objectAtIndex(i))->serviceName())
            return name;
    return nullptr;
}

bool YNetScannerServer::isAlive() const
{
    Lock lock(mutex_);
    return alive_;
}

void YNetScannerServer::setAlive(bool alive)
{
    Lock lock(mutex_);
    alive_ = alive;
}

int32_t YNetScannerServer::probeCount() const
{
    Lock lock(mutex_);
    return probeCount_;
}

double YNetScannerServer::lastProbeTime() const
{
    Lock lock(mutex_);
    return lastProbeTime_;
}

void YNetScannerServer::noteProbeSent()
{
    Lock lock(mutex_);
    ++probeCount_;
    lastProbeTime_ = YNetScannerNow();
}

bool YNetScannerServer::isNamed() const
{
    Lock lock(mutex_);
    return named_;
}

void YNetScannerServer::setNamed(bool named)
{
    Lock lock(mutex_);
    named_ = named;
}

YSmartPtr<YString> YNetScannerServer::netbiosName() const
{
    Lock lock(mutex_);
    return netbiosName_;
}

void YNetScannerServer::setNetbiosName(const YString* name)
{
    Lock lock(mutex_);
    netbiosName_ = const_cast<YString*>(name);
}

YSmartPtr<YData> YNetScannerServer::macAddress() const
{
    Lock lock(mutex_);
    return macAddress_;
}

void YNetScannerServer::setMacAddress(const YData* address)
{
    Lock lock(mutex_);
    macAddress_ = const_cast<YData*>(address);
}

YSmartPtr<YString> YNetScannerServer::netbiosMessengerName() const
{
    Lock lock(mutex_);
    return netbiosMessengerName_;
}

void YNetScannerServer::setNetbiosMessengerName(const YString* name)
{
    Lock lock(mutex_);
    netbiosMessengerName_ = const_cast<YString*>(name);
}

bool YNetScannerServer::answeredPing() const
{
    Lock lock(mutex_);
    return answeredPing_;
}

void YNetScannerServer::setAnsweredPing(bool answered)
{
    Lock lock(mutex_);
    answeredPing_ = answered;
}

bool YNetScannerServer::isResolving() const
{
    Lock lock(mutex_);
    return resolving_;
}

void YNetScannerServer::setResolving(bool resolving)
{
    Lock lock(mutex_);
    resolving_ = resolving;
}

YSmartPtr<YSocketAddressResolver> YNetScannerServer::resolver() const
{
    Lock lock(mutex_);
    return resolver_;
}

void YNetScannerServer::setResolver(YSocketAddressResolver* resolver)
{
    Lock lock(mutex_);
    resolver_ = resolver;
}

YSmartPtr<YSocketHostResolver> YNetScannerServer::reverseResolver() const
{
    Lock lock(mutex_);
    return reverseResolver_;
}

void YNetScannerServer::setReverseResolver(YSocketHostResolver* resolver)
{
    Lock lock(mutex_);
    reverseResolver_ = resolver;
}
