#pragma once
// The base of the channel objects written by hand (clipboard, device redirection, sound output,
// the dynamic channel manager). Each rides on the static channel plugin that carries it: every
// message leaves through that plugin (svc_plugin_send) and every event for the session through
// svc_plugin_send_event. The plugin calls connecting once its thread has started, then receive
// with each whole message.

#include "RDP/channels/RDPSVCPlugin.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

class RDPChannel : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The plugin's thread has started: the first call the channel gets.
    virtual void connecting() = 0;
    // One whole channel message, positioned at its start; the channel owns it from here on.
    virtual void receive(YSmartPtr<wStream> stream) = 0;

    RDPSVCPlugin* plugin() const { return plugin_; }
    // For a plugin that makes its channel before it can hand itself over.
    void setPlugin(RDPSVCPlugin* plugin) { plugin_ = plugin; }

protected:
    explicit RDPChannel(RDPSVCPlugin* plugin = nullptr) : plugin_(plugin) {}

    // Sends one message through the carrying plugin; a CHANNEL_RC_ code.
    int32_t sendPDU(YSmartPtr<wStream> stream);
    // Sends the stream's bytes as consecutive messages of pieceBytes each (the last may be shorter).
    int32_t sendPDUs(YSmartPtr<wStream> stream, uint64_t pieceBytes);
    // Hands an event to the session through the carrying plugin; a CHANNEL_RC_ code.
    int32_t sendEvent(RDP_EVENT* event);

    // For the subclasses' own state.
    mutable YMutexInline mutex_;

private:
    RDPSVCPlugin* plugin_; // the plugin owns its channel and outlives it
};
