#pragma once
// A host scanner: it works through a list of found-server records on a worker thread named
// after its class, marks the shared records in place and reports each record that answered.
// Events fire on the worker with the scanner's mutex released; bind directly (addSynchronous)
// to run on the worker, or posted to run on a run loop or the main thread. Bind before start.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/NetScanner/YNetScannerServer.h"

class YNetScannerIPRange : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    ~YNetScannerIPRange() override;
    void* cast(YClassName name) const override;

    // The records of the next run.
    virtual void setServers(const YArray* servers);
    virtual bool isAvailable();
    // Starts the worker when there is none; a second start while running does nothing.
    virtual void start();
    // Cancels the worker and waits for it to end (from the worker itself it only cancels). A
    // cancelled run fires no finished event.
    virtual void stop();

    YSmartPtr<YArray> servers() const;
    // The first record whose first address equals the address.
    YSmartPtr<YNetScannerServer> serverWithAddress(const YSocketAddress* address) const;
    bool isRunning() const;

    // A record answered: ping reply, valid service, or name reply.
    YCallback<YNetScannerIPRange*, YNetScannerServer*> onServerFound;
    // The run ended by itself.
    YCallback<YNetScannerIPRange*> onFinished;

protected:
    YNetScannerIPRange() = default;

    // The body of the worker, called with the mutex held; it returns when the run is over (the
    // finished event follows unless the run was cancelled).
    virtual void run() = 0;
    // Called by stop right after cancelling the worker, with the mutex held: a worker that waits
    // on something other than the mutex is woken here.
    virtual void workerCancelled() {}
    // Whether the worker was cancelled (on the worker thread).
    bool isCancelled() const;
    // Fires onServerFound with the mutex released.
    void reportServer(YNetScannerServer* server);
    // Releases the mutex for a pause of the worker.
    void pause(double seconds);

    mutable YMutexInline mutex_;

private:
    void workerMain();

    YSmartPtr<YArray> servers_ = YArray::array();
    YSmartPtr<YThread> thread_;
    // A worker that has given up thread_ but is still firing onFinished: stop waits for it too,
    // so that no listener is removed while the event runs.
    YSmartPtr<YThread> finishing_;
};
