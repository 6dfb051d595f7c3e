#pragma once
// The system-log output: each shown line goes as one datagram to the local syslog socket
// ("/dev/log"), facility user, with the severity of the record's level (warning, info, debug).
// When no syslog daemon listens, lines are dropped; the socket is reopened on a later line.

#include "RizuDuvadudova/YLoggerOutput.h"
#include "RizuDuvadudova/YMutexInline.h"

class YLoggerOutputOSLog : public YLoggerOutput {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YLoggerOutputOSLog(int32_t level);
    ~YLoggerOutputOSLog() override;
    void* cast(YClassName name) const override;

    void write(const YLogRecord& record) override;

    // The socket path every system-log output uses from its next connection; null restores
    // "/dev/log". For tests, which bind a datagram socket of their own in its place.
    static void setSocketPathForTesting(const char* path);

private:
    bool connectSocket();
    void closeSocket();

    int socket_ = -1;
    std::string line_;
};
