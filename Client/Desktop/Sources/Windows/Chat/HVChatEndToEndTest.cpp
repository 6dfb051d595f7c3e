// The chat window over the cloud list's session against the fake cloud service: the
// conversation list from the "chat" reply, a message typed in the window reaching the service as
// a "chat" request, the hub's sent, delivered and read presences changing its row, and a pushed
// message from another user raising a notification while the window is not key.

#include "Client/Desktop/Sources/Models/Chat/HVChat.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatWindowController.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"

#include "RizuDuvadudova/YNumber.h"

namespace {

using namespace halvane::test;
using namespace halvane::test::gs;

class PostedNotifications : public HVChatNotifier {
public:
    void post(const YString* summary, const YString* body, const YString* chatUID) override
    {
        posted.push_back(utf8(summary) + "|" + utf8(body) + "|" + utf8(chatUID));
    }
    void closeAll() override {}
    void setUnreadCount(long long, const YString*) override {}
    std::vector<std::string> posted;
};

constexpr const char* kChatScript = R"({"reply": {
    "machinelist": {"machines": [{"name": "Office", "machineuid": "M1", "is_online": 1}]},
    "chat": {"tag": "iq", "content": [{"query": "set-chats", "selfuid": "me@example.com",
             "chats": [{"chatuid": "C1", "participants": [{"uid": "ann@example.com", "name": "Ann", "machineuid": "M1"}]}]}]}}})";

class HVChatEndToEnd : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        fake_ = HVFakeBackend::install();
        service_->script(kChatScript);
        scanner_ = YMake<HVNetScannerInet>(nullptr, session_.get());
        HVChat::shared()->clearSelectedDialog();
        controller_ = YMake<HVChatWindowController>(nullptr, scanner_, str("Halvane Cloud"), false, notifications_);
    }
    void TearDown() override
    {
        controller_ = nullptr;
        if (scanner_) scanner_->stop();
        scanner_ = nullptr;
        HVUIBackend::setShared(nullptr);
        SessionTest::TearDown();
    }
    // Each push releases the held poll; the scanner asks again.
    void push(const std::string& json)
    {
        YSmartPtr<HVGSMessage> held = scanner_->updateRequest();
        service_->push(json);
        ASSERT_TRUE(pumpUntil([&] { return scanner_->updateRequest() != held; }, kBound)) << json;
        pumpPending();
    }
    long long statusOfNewest() const
    {
        YSmartPtr<YDictionary> row = YCast<YDictionary>(dialog()->rowAtIndex(0).get());
        YSmartPtr<YNumber> status = row ? row->numberForKey(str("status")) : nullptr;
        return status ? status->longLongValue() : -1;
    }
    HVChatDialog* dialog() const { return controller_->chat()->dialogForChatUID(str("C1")).get(); }

    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<HVNetScannerInet> scanner_;
    YSmartPtr<PostedNotifications> notifications_ = YMake<PostedNotifications>();
    YSmartPtr<HVChatWindowController> controller_;
};

TEST_F(HVChatEndToEnd, AMessageGoesOutAndItsPresencesAndAPushedMessageComeBack)
{
    scanner_->start();
    session_->setAccessTokens(str("access-1"), str("refresh-1"));
    ASSERT_TRUE(startAndConnect("Connected/LoggedIn"));
    ASSERT_TRUE(pumpUntil([&] { return dialog() != nullptr && scanner_->updateRequest(); }, kBound));
    // Each "set-chats" asks for the undelivered messages; from now on the replies only echo.
    service_->script(R"({"reply": {"machinelist": {"machines": [{"name": "Office", "machineuid": "M1", "is_online": 1}]}}})");
    controller_->openChatForMachineUID(str("M1"));
    ASSERT_EQ(controller_->chat()->selectedDialog().get(), dialog());

    // Typed and sent with Return: a "chat" request carrying the message.
    HVTextView* input = controller_->dialogViewController()->dialogView()->textView();
    input->userDidEdit(str("hello from the window"));
    HVFakeUser::pressKey(input, 36, 0, 0);
    EXPECT_EQ(statusOfNewest(), 3);
    bool found = false;
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (const Recorded& request : service_->requests("chat")) {
                YSmartPtr<YDictionary> body = request.body();
                YSmartPtr<YArray> content = body ? body->arrayForKey(str("content")) : nullptr;
                YSmartPtr<YDictionary> item = content && content->count() ? content->dictionaryAtIndex(0) : nullptr;
                found = found || (request.bodyText("action") == "send" && request.bodyText("tag") == "message" &&
                                  request.bodyText("chatuid") == "C1" && item &&
                                  utf8(item->stringForKey(str("body"))) == "hello from the window");
            }
            return found;
        },
        kBound));

    // The hub confirms it and the other side receives and reads it.
    push(R"({"msgtype": "chat", "chatuid": "C1", "tag": "presence", "content": [{"type": "sent", "uids": [101], "tmpuids": [1]}]})");
    EXPECT_EQ(statusOfNewest(), 0);
    push(R"({"msgtype": "chat", "chatuid": "C1", "tag": "presence", "content": [{"type": "delivered", "uids": [101]}]})");
    EXPECT_EQ(statusOfNewest(), 1);
    push(R"({"msgtype": "chat", "chatuid": "C1", "tag": "presence", "content": [{"type": "read", "uids": [101]}]})");
    EXPECT_EQ(statusOfNewest(), 2);

    // A message pushed by the other user while the window is not key raises a notification.
    controller_->window()->userKeyChanged(false);
    push(R"({"msgtype": "chat", "chatuid": "C1", "tag": "message",
             "content": [{"uid": 102, "from": "ann@example.com", "body": "got it", "status": 0}]})");
    ASSERT_EQ(notifications_->posted.size(), 1u);
    EXPECT_EQ(notifications_->posted[0], "Halvane Cloud|Message from ann@example.com\ngot it|C1");
}

} // namespace
