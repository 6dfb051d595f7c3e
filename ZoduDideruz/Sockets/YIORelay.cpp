#include "ZoduDideruz/Sockets/YIORelay.h"

#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>

const YClassName YIORelay::kClassName = "YIORelay";

YIORelay::YIORelay(YRunLoop* runLoop, YInputStream* clientInput, YOutputStream* clientOutput,
                   YInputStream* agentInput, YOutputStream* agentOutput, const char* name)
    : clientToAgent_(YMake<YIORelaySingle>(runLoop, clientInput, agentOutput, "c->a")),
      agentToClient_(YMake<YIORelaySingle>(runLoop, agentInput, clientOutput, "a->c")),
      name_(name ? name : "")
{
    YSmartPtr<YIORelaySingle::FailureListener> listener = YMakeSelectorMethod(this, &YIORelay::singleFailed);
    clientToAgent_->addFailureListener(listener);
    agentToClient_->addFailureListener(listener);
}

YIORelay::~YIORelay()
{
    stop();
}

YSmartPtr<YIORelay> YIORelay::relayWithStreams(YRunLoop* runLoop, YInputStream* clientInput,
                                               YOutputStream* clientOutput, YInputStream* agentInput,
                                               YOutputStream* agentOutput, const char* name)
{
    return YMake<YIORelay>(runLoop, clientInput, clientOutput, agentInput, agentOutput, name);
}

YSmartPtr<YIORelay> YIORelay::relayWithSockets(YRunLoop* runLoop, YSocket* client, YSocket* agent,
                                               const char* name)
{
    if (!client || !agent) return nullptr;
    return YMake<YIORelay>(
        runLoop, YSocketInputStream::streamWithSocket(client), YSocketOutputStream::streamWithSocket(client),
        YSocketInputStream::streamWithSocket(agent), YSocketOutputStream::streamWithSocket(agent), name);
}

void* YIORelay::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YIORelay::description() const
{
    return YString::stringWithFormat("a2c: %s\nc2a: %s\n", agentToClient_->description()->UTF8String(),
                                     clientToAgent_->description()->UTF8String());
}

void YIORelay::addFailureListener(FailureListener* listener)
{
    if (listener) listeners_.emplace_back(listener);
}

void YIORelay::start()
{
    clientToAgent_->start();
    agentToClient_->start();
}

void YIORelay::stop()
{
    clientToAgent_->stop();
    agentToClient_->stop();
}

double YIORelay::lastActivity() const
{
    return std::max(clientToAgent_->lastWriteTime(), agentToClient_->lastWriteTime());
}

void YIORelay::singleFailed(YIORelaySingle* single, YResult result)
{
    // A listener may drop the relay.
    YSmartPtr<YIORelay> keep(this);
    YLog(kClassName, this, kYLogLevelDebug, "relay %s fail %d, isAgent %d", name_, result,
         single == agentToClient_.get() ? 1 : 0);
    std::vector<YSmartPtr<FailureListener>> listeners = listeners_;
    for (auto& listener : listeners)
        listener->perform(this, result);
}
