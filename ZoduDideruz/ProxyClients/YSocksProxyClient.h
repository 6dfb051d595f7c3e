#pragma once
// The SOCKS proxy client: SOCKS 5 (types "socks" and "socks5"; the destination always as a name,
// user name and password when both are given) and SOCKS 4 (type "socks4"; the destination's IPv4
// addresses resolved here and tried in turn, an empty user id). Every reply is read to exactly its
// length, so the first bytes of the destination stay in the stream for the caller.

#include "ZoduDideruz/ProxyClients/YProxyClient.h"
#include "ZoduDideruz/Sockets/YSocketAddressResolver.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutexInline.h"

class YSocksProxyClient : public YProxyClient {
    Y_DECLARE_CLASS_NAME()
public:
    static YObject* create();
    static void registerClass();

    void* cast(YClassName name) const override;
    bool canHandleProxy(const YProxyInfo* proxy) const override;
    YResult connect(const YString* type, YInputStream* input, YOutputStream* output,
                    const YHostEndpoint* destination, const YString* user, const YString* password) override;
    YResult connectAsync(YRunLoop* runLoop, const YString* type, YInputStream* input, YOutputStream* output,
                         const YHostEndpoint* destination, const YString* user, const YString* password,
                         Completion* completion) override;
    void cancelAsync() override;
    YSmartPtr<YInputStream> inputStream() const override;
    YSmartPtr<YOutputStream> outputStream() const override;
    void cancel() override;
    YSmartPtr<YString> refusalReason() const override;
    // The words of a SOCKS 5 reply code (1 to 8) or a SOCKS 4 one (91 to 93); null for any other.
    static const char* replyCodeText(uint8_t code);

private:
    enum State : int32_t { kMethodReply = 0, kAuthReply = 1, kConnectReply = 2, kSocks4Reply = 3 };
    // Where the connect reply's read stands.
    enum Phase : int32_t { kReplyHead, kNameLength, kAddressAndPort };

    // Builds the greeting, the credentials message (when offered) and the connect request; -1
    // (logged) when a part is too long.
    YResult prepareSocks5(const YHostEndpoint* destination, const YString* user, const YString* password);
    YResult connectSocks5();
    YResult connectSocks4(const YHostEndpoint* destination);
    YResult readExactly(uint64_t length);
    YResult writeAll(const YMutableData* message);
    YResult readBoundAddress(uint8_t addressType);
    // Keeps the reason of a refusing reply code and answers -700.
    YResult refused(uint8_t code);

    // What a handler asks for next; perform runs it after the lock is released.
    struct Step {
        enum Kind : int32_t { kNone, kWrite, kRead, kFinish };
        int32_t kind = kNone;
        YSmartPtr<YMutableData> bytes;
        uint64_t length = 0;
        YResult result = 0;
        YSmartPtr<Completion> completion;
    };

    YResult writeAsync(const YMutableData* message);
    void perform();
    void handleWritten(YResult result);
    void handleRead(YResult result);
    void handleResolved(YArray* addresses);
    void readAsync(uint64_t length);
    void onWritten(YOutputStream* stream, YResult result);
    void onRead(YResult result);
    void onMethodReply();
    void onConnectReply();
    void onSocks4Reply();
    void onResolved(int32_t identifier, YString* host, YArray* addresses);
    void tryNextAddress();
    void finish(YResult result);

    mutable YMutexInline mutex_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    bool cancelled_ = false;
    YSmartPtr<Completion> completion_;
    YSmartPtr<YRunLoop> runLoop_;
    // The longest reply read at once: a name of 255 bytes and the port.
    uint8_t reply_[258] = {};
    uint64_t replyCount_ = 0;
    YSmartPtr<YMutableData> greeting_;
    YSmartPtr<YMutableData> credentials_;
    YSmartPtr<YMutableData> request_;
    int32_t state_ = kMethodReply;
    int32_t phase_ = kReplyHead;
    YSmartPtr<YMutableArray> addresses_;
    YSmartPtr<YSocketAddressResolver> resolver_;
    int64_t lookup_ = -1;
    Step step_;
    const char* refusal_ = nullptr;
};
