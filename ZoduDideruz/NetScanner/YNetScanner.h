#pragma once
// A discovery method that reports the computers it finds as a list of found-server records.
// Every event hands out the scanner's complete current list, never a difference. Listeners bind
// before the scan starts: posted bindings (add) run on their run loop or the main thread, direct
// ones (addSynchronous) on the thread that fires, which is the scanner's working thread.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"

class YNetScanner : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Whether this implementation can run here.
    virtual bool isAvailable() = 0;
    // Begins scanning; a running scan is restarted.
    virtual void start() = 0;
    virtual bool isScanning() = 0;
    // Ends the scan; reports nothing.
    virtual void stop() = 0;
    // Scans again with the same settings.
    virtual void rescan() = 0;

    // A scan began.
    YCallback<YNetScanner*> onStarted;
    // The complete current result list (YNetScannerServer records).
    YCallback<YNetScanner*, YArray*> onUpdated;
    // The scan ended by itself.
    YCallback<YNetScanner*> onFinished;

protected:
    YNetScanner() = default;
};
