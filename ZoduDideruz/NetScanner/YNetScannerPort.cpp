#include "ZoduDideruz/NetScanner/YNetScannerPort.h"

#include "ZoduDideruz/NetScanner/YNetScannerTime.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include <mutex>

const YClassName YNetScannerPort::kClassName = "YNetScannerPort";

YNetScannerPort::YNetScannerPort(bool onlyAliveHosts) : onlyAliveHosts_(onlyAliveHosts) {}

void* YNetScannerPort::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScannerIPRange::cast(name);
}

void YNetScannerPort::setHostDiscoveryFinished()
{
    std::lock_guard lock(mutex_);
    hostDiscoveryFinished_ = true;
}

// A run that continues where a stopped one left off finds its connections still open.
int32_t YNetScannerPort::countOpenConnections() const
{
    int32_t count = 0;
    YSmartPtr<YArray> list = servers();
    for (uint64_t i = 0; i < list->count(); ++i) {
        YSmartPtr<YArray> services =
            YArray::arrayWithArray(static_cast<YNetScannerServer*>(list->objectAtIndex(i))->services());
        for (uint64_t j = 0; j < services->count(); ++j)
            if (static_cast<YNetScannerService*>(services->objectAtIndex(j))->connection()) ++count;
    }
    return count;
}

void YNetScannerPort::run()
{
    open_ = countOpenConnections();
    while (!isCancelled()) {
        Pass pass;
        if (onlyAliveHosts_ && !hostDiscoveryFinished_) pass.pending = true;
        YSmartPtr<YArray> list = servers();
        for (uint64_t i = 0; i < list->count() && !isCancelled(); ++i)
            scanServer(static_cast<YNetScannerServer*>(list->objectAtIndex(i)), pass);
        if (isCancelled()) return;
        if (pass.pending && !pass.progress)
            pause(kIdlePause);
        else if (!pass.pending && !pass.progress)
            return;
    }
}

void YNetScannerPort::scanServer(YNetScannerServer* server, Pass& pass)
{
    if (onlyAliveHosts_ && !server->isAlive() && !server->isNamed()) return;
    YSmartPtr<YSocketAddress> address = server->firstAddress();
    if (!address) {
        if (server->isResolving()) pass.pending = true;
        return;
    }
    // The live array may grow while the record is reported; walk what it holds now.
    YSmartPtr<YArray> services = YArray::arrayWithArray(server->services());
    for (uint64_t i = 0; i < services->count() && !isCancelled(); ++i) {
        auto* service = static_cast<YNetScannerService*>(services->objectAtIndex(i));
        if (step(server, address, service)) pass.progress = true;
        if (service->state() != YNetScannerService::kClosed) pass.pending = true;
    }
}

bool YNetScannerPort::step(YNetScannerServer* server, YSocketAddress* address, YNetScannerService* service)
{
    switch (service->state()) {
    case YNetScannerService::kNotConnected:
        return open_ < maxConnecting_ && connectService(address, service);
    case YNetScannerService::kConnecting:
        return checkConnect(service);
    case YNetScannerService::kFinished:
        if (service->isValid()) reportServer(server);
        closeService(service);
        return true;
    case YNetScannerService::kClosed:
        return false;
    default:
        return service->poll(connectTimeout_);
    }
}

bool YNetScannerPort::connectService(YSocketAddress* address, YNetScannerService* service)
{
    YSmartPtr<YSocketPosix> socket = YSocketPosix::socketWithFamily(address->family(), kYSocketKindStream);
    YSmartPtr<YSocketEndpoint> endpoint =
        YSocketEndpoint::endpointWithAddress(address, static_cast<int32_t>(service->port()));
    YResult result = socket && endpoint ? socket->connect(endpoint) : kYResultFail;
    if (result != kYResultOK && result != kYResultSocketInProgress) {
        if (socket) socket->close();
        service->setState(YNetScannerService::kClosed);
        return true;
    }
    service->setConnection(socket);
    ++open_;
    service->setLastActivity(YNetScannerNow());
    if (result == kYResultSocketInProgress) {
        service->setState(YNetScannerService::kConnecting);
        return true;
    }
    service->setState(YNetScannerService::kConnected);
    service->poll(connectTimeout_);
    return true;
}

bool YNetScannerPort::checkConnect(YNetScannerService* service)
{
    YSmartPtr<YSocket> socket = service->connection();
    YResult result = socket ? socket->waitForConnect(0) : kYResultFail;
    if (result == kYResultSocketInProgress) {
        if (YNetScannerNow() - service->lastActivity() <= connectTimeout_) return false;
        closeService(service);
        return true;
    }
    if (result < 0) {
        closeService(service);
        return true;
    }
    service->setState(YNetScannerService::kConnected);
    service->setLastActivity(YNetScannerNow());
    return service->poll(connectTimeout_);
}

void YNetScannerPort::closeService(YNetScannerService* service)
{
    service->setState(YNetScannerService::kClosed);
    if (YSmartPtr<YSocket> socket = service->connection()) {
        socket->close();
        service->setConnection(nullptr);
        --open_;
    }
}
