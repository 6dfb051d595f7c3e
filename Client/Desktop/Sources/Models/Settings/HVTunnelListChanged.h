#pragma once
// "tunnelListChanged": the server list's SSH tunnel hosts or RD gateways changed (added, edited or
// removed); observers reload what they list of them. Sender the shared YNull, no user
// information, delivered on the posting thread, which is the main thread for every poster.

#include "RizuDuvadudova/YString.h"

YSmartPtr<YString> HVTunnelListChangedName();
void HVPostTunnelListChanged();
