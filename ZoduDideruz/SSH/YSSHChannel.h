#pragma once
// One channel of an SSH session. Each operation is one call of the SSH library made under the
// channel's mutex and answers what that call answers (a byte count or the library's code)
// unless said otherwise. The channel keeps its session and the session's socket alive.

#include "ZoduDideruz/SSH/YSSHSession.h"

#include "RizuDuvadudova/YMutexInline.h"

class YSSHInputStream;
class YSSHOutputStream;
struct _LIBSSH2_CHANNEL;

class YSSHChannel : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YSSHChannel(YSSHSession* session, _LIBSSH2_CHANNEL* channel);
    ~YSSHChannel() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YSSHInputStream> inputStream();
    YSmartPtr<YSSHOutputStream> outputStream();

    int64_t read(void* buffer, uint64_t length);
    int64_t write(const void* bytes, uint64_t length);
    int64_t readStderr(void* buffer, uint64_t length);
    int64_t writeStderr(const void* bytes, uint64_t length);
    uint64_t receiveWindow();
    int32_t adjustReceiveWindow(uint64_t bytes);
    // -103 at the end of the data, 0 before it, else a converted failure.
    YResult eofStatus();
    int32_t flush();
    int32_t blockDirections();
    int32_t setEnv(const YString* name, const YString* value);
    int32_t requestPty(const YString* terminal, const YString* modes, int32_t width, int32_t height,
                       int32_t pixelWidth, int32_t pixelHeight);
    int32_t requestPtySize(int32_t width, int32_t height, int32_t pixelWidth, int32_t pixelHeight);
    int32_t startShell();
    // Tells the peer no more data follows; the library's code.
    int32_t sendEOF();
    // Closes the channel (the library's code); the handle is freed when the object goes.
    int32_t close();

    YSmartPtr<YSSHSession> session() const { return session_; }
    YSmartPtr<YSocket> socket() const { return socket_; }

private:
    YSmartPtr<YSocket> socket_;
    YSmartPtr<YSSHSession> session_;
    _LIBSSH2_CHANNEL* channel_;
    YMutexInline mutex_;
};
