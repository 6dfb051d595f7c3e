#pragma once
// A session that can receive print jobs from the remote computer: each arrives on onPrintJob
// with its name and its document.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"

class YData;
class YString;

class MHVPrinting : public MObject {
public:
    static const YClassName kClassName; // "MHVPrinting"

    // (job name, job document).
    YCallback<YString*, YData*> onPrintJob;

protected:
    MHVPrinting() = default;
    ~MHVPrinting() = default;
};
