#pragma once
// A two-way relay between a client side and an agent side on one run loop, with no thread of its
// own: "c->a" copies the client input to the agent output, "a->c" the agent input to the client
// output. The first failure of a direction is logged and reported to the relay's listeners; the
// other direction keeps running until the owner stops the relay (or releases it).

#include "ZoduDideruz/Sockets/YIORelaySingle.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include <vector>

class YIORelay : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using FailureListener = YSelectorMethod<YIORelay*, YResult>;

    YIORelay(YRunLoop* runLoop, YInputStream* clientInput, YOutputStream* clientOutput,
             YInputStream* agentInput, YOutputStream* agentOutput, const char* name);
    ~YIORelay() override;
    static YSmartPtr<YIORelay> relayWithStreams(YRunLoop* runLoop, YInputStream* clientInput,
                                                YOutputStream* clientOutput, YInputStream* agentInput,
                                                YOutputStream* agentOutput, const char* name);
    // Over each socket's input and output stream.
    static YSmartPtr<YIORelay> relayWithSockets(YRunLoop* runLoop, YSocket* client, YSocket* agent,
                                                const char* name);

    void* cast(YClassName name) const override;
    // "a2c: <agent-to-client>\nc2a: <client-to-agent>\n".
    YSmartPtr<YString> description() const override;

    // Listeners are added before start; they are called as (relay, result) on the loop's thread.
    void addFailureListener(FailureListener* listener);
    void start();
    void stop();

    YSmartPtr<YInputStream> clientInput() const { return clientToAgent_->input(); }
    YSmartPtr<YOutputStream> clientOutput() const { return agentToClient_->output(); }
    YSmartPtr<YInputStream> agentInput() const { return agentToClient_->input(); }
    YSmartPtr<YOutputStream> agentOutput() const { return clientToAgent_->output(); }
    int64_t clientToAgentRate() { return clientToAgent_->rate(); }
    int64_t agentToClientRate() { return agentToClient_->rate(); }
    int32_t clientToAgentPending() const { return clientToAgent_->pendingWrite(); }
    int32_t agentToClientPending() const { return agentToClient_->pendingWrite(); }
    uint64_t clientToAgentBytes() const { return clientToAgent_->bytesWritten(); }
    uint64_t agentToClientBytes() const { return agentToClient_->bytesWritten(); }
    double lastActivity() const;

private:
    void singleFailed(YIORelaySingle* single, YResult result);

    YSmartPtr<YIORelaySingle> clientToAgent_;
    YSmartPtr<YIORelaySingle> agentToClient_;
    const char* name_;
    std::vector<YSmartPtr<FailureListener>> listeners_;
};
