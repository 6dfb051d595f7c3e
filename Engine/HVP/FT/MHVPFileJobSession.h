#pragma once
// A transfer session: a whole tree copied in one stream of messages, from local paths into a
// remote folder (send) or from remote paths into a local folder (receive). Besides its one final
// result (job, result, text: the current item on a local failure, the agent's text otherwise;
// none fires for a cancelled session) it tells of every item as it is started:
// (job, item kind, the item's path relative to the transfer's root). Its running figures are
// sampled with the client's sessionStatistics.

#include "Engine/HVP/FT/MHVPFileJobWithResult.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

// Item kinds of the item event.
enum HVPFileSessionItemKind : int32_t {
    kHVPFileSessionItemFolder = 0,
    kHVPFileSessionItemFile = 1,
    kHVPFileSessionItemSymbolicLink = 2,
};

class MHVPFileJobSession : public MHVPFileJobWithResult {
public:
    static const YClassName kClassName; // "MHVPFileJobSession"

    YCallback<MHVPFileJobSession*, int32_t, YString*> onItem;

protected:
    MHVPFileJobSession() = default;
    ~MHVPFileJobSession() = default;
};
