// Files-API requests against the fake cloud service: the product cloud's form (argument and
// result headers, the session cookie, the status from the result) and Dropbox's (reached by a
// name under "dropbox.test", the bearer token, the status from the HTTP code).

#include "ZoduDideruz/HTTPProto/CloudStorage/CloudStorageTestSupport.h"

#include "Tests/Support/LoopbackPort.h"

#include "RizuDuvadudova/YMutableDictionary.h"

namespace {

using namespace halvane::test;
using namespace halvane::test::gs;
using namespace halvane::test::cloud;

YSmartPtr<YMutableDictionary> pathArgument(const char* path)
{
    YSmartPtr<YMutableDictionary> argument = YMutableDictionary::dictionary();
    argument->setObjectForKey(str(path), str("path"));
    return argument;
}

class YHTTPJSONMessageLive : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The base class may have skipped or failed its own set-up, and a return there does not
        // stop this function; going on would use a service that is not running.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(startAndConnect());
        outcomes_ = YMake<JSONOutcomes>();
    }
    std::string storage(const char* request) const { return service_->url() + "/storage/" + request; }
    std::string dropbox(const char* request) const
    {
        // The host name holds "dropbox", which is what switches the message to the Dropbox form;
        // the port is still that of the local fake service.
        return "http://api.dropbox.test:" + std::to_string(service_->plainPort()) + "/2/files/" + request;
    }
    // Sends and waits for the one finished call (and a moment more for a second one).
    const JSONOutcomes::Outcome& exchange(YHTTPJSONMessage* message)
    {
        // Outcomes pile up over a whole test, so the new one is recognised by the count going up
        // and not by the list being non-empty.
        const size_t before = outcomes_->outcomes.size();
        outcomes_->bind(message);
        message->setCookieManager(session_->cookieManager());
        message->send();
        EXPECT_TRUE(pumpUntil([&] { return outcomes_->outcomes.size() > before; }, kBound));
        // Gives a wrongly repeated finished call time to arrive before the count is checked.
        pumpPending();
        EXPECT_EQ(outcomes_->outcomes.size(), before + 1);
        // After a time-out an empty outcome is added, so that back() is valid and the test goes on
        // to report its other failures. The returned reference is meant to be read before the next
        // exchange adds to the same list.
        if (outcomes_->outcomes.size() == before) outcomes_->outcomes.push_back({});
        return outcomes_->outcomes.back();
    }
    YSmartPtr<YHTTPJSONMessage> message(const std::string& url, YObject* argument, const char* token,
                                        YHTTPJSONMessageKind kind)
    {
        // The temporary token string lives until the end of this full expression, by which time
        // the message holds its own reference.
        return YMake<YHTTPJSONMessage>(str(url.c_str()), argument, token ? str(token).get() : nullptr, kind);
    }

    YSmartPtr<JSONOutcomes> outcomes_;
};

TEST_F(YHTTPJSONMessageLive, ProductCloudFormCarriesTheCookieAndReadsResultsFromBodyAndHeader)
{
    YSmartPtr<YHTTPJSONMessage> upload =
        message(storage("upload"), pathArgument("/Notes/a.txt"), nullptr, kYHTTPJSONMessageKindUpload);
    EXPECT_TRUE(upload->isProductCloud());
    upload->setBodyData(YData::dataWithBytes("hello", 5));
    // The upload has to come first: the download below fetches the file stored here.
    const JSONOutcomes::Outcome& stored = exchange(upload);
    EXPECT_EQ(stored.code, 0);
    EXPECT_EQ(stored.status, 0);
    ASSERT_TRUE(YCast<YDictionary>(stored.result.get()));
    EXPECT_EQ(utf8(YCast<YDictionary>(stored.result.get())->stringForKey(str("path_display"))), "/Notes/a.txt");

    const JSONOutcomes::Outcome& fetched =
        exchange(message(storage("download"), pathArgument("/Notes/a.txt"), nullptr, kYHTTPJSONMessageKindDownload));
    EXPECT_EQ(fetched.code, 0);
    // The file's bytes travel in the body, so a dictionary here can only have come from the result
    // header.
    ASSERT_TRUE(YCast<YDictionary>(fetched.result.get()));
    EXPECT_EQ(utf8(YCast<YDictionary>(fetched.result.get())->stringForKey(str("content_hash"))).size(), 64u);

    const JSONOutcomes::Outcome& created =
        exchange(message(storage("create_folder"), pathArgument("/Docs"), nullptr, kYHTTPJSONMessageKindRPC));
    EXPECT_EQ(created.status, 0);

    std::vector<Recorded> requests = service_->requests("", 0);
    std::vector<Recorded> storageRequests;
    // Connecting the session may send requests of its own, so only the storage ones are kept, in
    // the order sent: upload, download, create_folder.
    for (const Recorded& request : requests)
        if (request.text("name").rfind("storage/", 0) == 0) storageRequests.push_back(request);
    ASSERT_EQ(storageRequests.size(), 3u);
    for (const Recorded& request : storageRequests) {
        // The product form identifies the caller by the session cookie; no token was given, so
        // there must be no Authorization header.
        EXPECT_FALSE(request.header("Authorization"));
        EXPECT_NE(request.header("Cookie").value_or("").find("sessionid="), std::string::npos);
    }
    EXPECT_EQ(storageRequests[0].header("Arg-Type").value_or(""), "application/json");
    EXPECT_EQ(storageRequests[0].header("Content-Type").value_or(""), "application/octet-stream");
    EXPECT_EQ(storageRequests[0].bodyText("path"), "/Notes/a.txt");
    // The length of "hello": the argument went into a header and added nothing to the body.
    EXPECT_EQ(storageRequests[0].bodyLength(), 5);
    EXPECT_EQ(storageRequests[1].header("Arg-Type").value_or(""), "application/json");
    EXPECT_TRUE(storageRequests[1].header("Halvane-API-Arg"));
    // An RPC carries its argument in the body alone, hence no argument header and a JSON
    // Content-Type.
    EXPECT_FALSE(storageRequests[2].header("Halvane-API-Arg"));
    EXPECT_EQ(storageRequests[2].header("Content-Type").value_or(""), "application/json");
    EXPECT_EQ(storageRequests[2].bodyText("path"), "/Docs");
}

TEST_F(YHTTPJSONMessageLive, ProductCloudStatusComesFromTheResultWhateverTheHTTPCode)
{
    struct Case {
        const char* fault;
        int32_t status;
        bool parses;
        const char* text;
    };
    // Status and code vary independently here: a scripted "status" is passed on with a good parse,
    // HTTP 500 alone leaves the status 0, and broken JSON fails the parse while the status is
    // still 0. A result that is no dictionary has no "status" to read, so it gives 0 as well.
    const Case cases[] = {
        {"status:-40002", -40002, true, nullptr},
        {"http:500", 0, true, nullptr},
        {"bad_json", 0, false, nullptr},
        {"json_charset", 0, true, "{\".tag\": \"folder\""},
        {"not_dict", 0, true, nullptr},
    };
    for (const Case& item : cases) {
        service_->script(std::string("{\"faults\": {\"create_folder\": [\"") + item.fault + "\"]}}");
        const JSONOutcomes::Outcome& outcome =
            exchange(message(storage("create_folder"), pathArgument("/F"), nullptr, kYHTTPJSONMessageKindRPC));
        EXPECT_EQ(outcome.status, item.status) << item.fault;
        EXPECT_EQ(outcome.code == 0, item.parses) << item.fault;
        if (!item.parses) EXPECT_FALSE(outcome.result) << item.fault;
        if (item.text) {
            // Parameters after the type: the body stays text.
            YSmartPtr<YString> text = YCast<YString>(outcome.result.get());
            ASSERT_TRUE(text) << item.fault;
            // Only the beginning is compared, which is enough to show that the JSON arrived as
            // unparsed text.
            EXPECT_EQ(utf8(text).rfind(item.text, 0), 0u) << utf8(text);
        }
    }
}

TEST_F(YHTTPJSONMessageLive, DropboxFormSendsTheTokenAndMapsHTTPCodes)
{
    // Kept in scope for the whole test, since each request below goes to a name under
    // "dropbox.test".
    DropboxTestNames names;
    YSmartPtr<YHTTPJSONMessage> upload =
        message(dropbox("upload"), pathArgument("/a.txt"), "dropbox-token", kYHTTPJSONMessageKindUpload);
    EXPECT_FALSE(upload->isProductCloud());
    upload->setBodyData(YData::dataWithBytes("abc", 3));
    EXPECT_EQ(exchange(upload).status, 0);
    std::vector<Recorded> sent = service_->requests("dropbox/upload", 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Authorization").value_or(""), "Bearer dropbox-token");
    // Exactly one form of argument header may be sent; the two checks after this one rule out the
    // product's headers.
    EXPECT_TRUE(sent[0].header("Dropbox-API-Arg"));
    EXPECT_FALSE(sent[0].header("Halvane-API-Arg"));
    EXPECT_FALSE(sent[0].header("Arg-Type"));

    const JSONOutcomes::Outcome& fetched =
        exchange(message(dropbox("download"), pathArgument("/a.txt"), "dropbox-token", kYHTTPJSONMessageKindDownload));
    ASSERT_TRUE(YCast<YDictionary>(fetched.result.get()));
    EXPECT_EQ(utf8(YCast<YDictionary>(fetched.result.get())->stringForKey(str("path_display"))), "/a.txt");

    struct Case {
        const char* fault;
        int32_t status;
    };
    for (const Case& item : {Case{"http:400", -603}, Case{"http:401", -604}, Case{"http:409", -600}, Case{"http500", -600}}) {
        service_->script(std::string("{\"faults\": {\"delete\": [\"") + item.fault + "\"]}}");
        // A fresh capture for each case, so a message logged for an earlier code cannot satisfy
        // the check for this one.
        LogCapture log;
        const JSONOutcomes::Outcome& outcome =
            exchange(message(dropbox("delete"), pathArgument("/a.txt"), "dropbox-token", kYHTTPJSONMessageKindRPC));
        EXPECT_EQ(outcome.status, item.status) << item.fault;
        // Only codes without a status of their own are logged; 400 and 401 are mapped directly and
        // are not checked for a message.
        if (item.status == -600) EXPECT_TRUE(log.contains("YHTTPJSONMessage", kYLogLevelDebug, "Unknown http response"));
    }
    LogCapture log;
    // The service now expects a different token, so the refusal comes from its own check and not
    // from a scripted fault; the resulting 401 maps to -604.
    service_->script("{\"bearer\": \"another\"}");
    EXPECT_EQ(exchange(message(dropbox("delete"), pathArgument("/a.txt"), "dropbox-token", kYHTTPJSONMessageKindRPC))
                  .status,
              -604);
}

TEST_F(YHTTPJSONMessageLive, UploadWithoutBodySendsNoContentType)
{
    // No body data is set, unlike an upload of zero bytes, for which the message would still send
    // a Content-Type.
    exchange(message(storage("upload"), pathArgument("/empty"), nullptr, kYHTTPJSONMessageKindUpload));
    std::vector<Recorded> sent = service_->requests("storage/upload", 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].header("Content-Type"));
    EXPECT_EQ(sent[0].bodyLength(), 0);
}

TEST_F(YHTTPJSONMessageLive, TransportFailureEndsInOneCallWithoutResult)
{
    // The port was free a moment ago, so nothing should be listening and the connection fails
    // before any response exists. That is why the status is the general -600 and not one taken
    // from an HTTP code.
    const std::string closed = "https://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/storage/delete";
    const JSONOutcomes::Outcome& outcome =
        exchange(message(closed, pathArgument("/x"), nullptr, kYHTTPJSONMessageKindRPC));
    EXPECT_LT(outcome.code, 0);
    EXPECT_EQ(outcome.status, -600);
    EXPECT_FALSE(outcome.result);
}

TEST_F(YHTTPJSONMessageLive, CancelledExchangeCallsNothing)
{
    service_->script("{\"faults\": {\"delete\": [\"stall\"]}}");
    // Sent by hand because exchange() waits for a finished call, and here there must be none.
    YSmartPtr<YHTTPJSONMessage> stalled =
        message(storage("delete"), pathArgument("/x"), nullptr, kYHTTPJSONMessageKindRPC);
    outcomes_->bind(stalled);
    stalled->setCookieManager(session_->cookieManager());
    stalled->send();
    // Makes sure the request has reached the service, so the cancellation hits an exchange under
    // way and not one that never started.
    ASSERT_EQ(service_->requests("storage/delete", 1).size(), 1u);
    stalled->cancel();
    // Lets any event still queued be delivered; a listener left attached would show up as an
    // outcome.
    pumpPending();
    EXPECT_TRUE(outcomes_->outcomes.empty());
}

} // namespace
