/*
 * Holds back a depth change until it may be sent: wantDepths marks it waiting, and
 * takeFormatChange releases it once requests are answered or updates run continuously.
 */
#include "Engine/RFB/Session/RFBConnectionLiveSettingsState.h"

bool RFBConnectionLiveSettingsState::wantDepths(int32_t serverDepth, int32_t framebufferDepth)
{
    const bool serverChanged = serverDepth != serverDepth_;
    if (serverChanged || framebufferDepth != framebufferDepth_) formatPending_ = true;
    return serverChanged;
}

bool RFBConnectionLiveSettingsState::takeFormatChange(bool requestUnanswered, bool continuousUpdates)
{
    if (!formatPending_ || (requestUnanswered && !continuousUpdates)) return false;
    formatPending_ = false;
    return true;
}
