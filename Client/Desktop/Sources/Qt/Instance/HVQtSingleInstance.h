#pragma once
// The one-instance socket on QLocalServer and QLocalSocket.

#include "Client/Desktop/Sources/Models/UI/HVSingleInstance.h"

#include <memory>

class QLocalServer;
class QLocalSocket;

class HVQtSingleInstance : public HVSingleInstance {
    Y_DECLARE_CLASS_NAME()
public:
    // A peer that has not sent its whole message by then is dropped.
    static constexpr int kReadTimeoutMilliseconds = 5000;

    HVQtSingleInstance();
    ~HVQtSingleInstance() override;
    void* cast(YClassName name) const override;
    static YObject* create();
    static void registerClass();

    YResult forwardToRunningInstance(const YArray* arguments, double timeoutSeconds) override;
    YResult listen() override;
    void stop() override;

private:
    void accept();
    void read(QLocalSocket* socket);

    std::unique_ptr<QLocalServer> server_;
};
