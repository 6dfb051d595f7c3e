#pragma once
// The vendor's message of the day. Once a launch the service is asked whether there is a message
// for this computer (a multipart POST of "cid", "appid", "ver", "build" and "lang"); a message is
// opened in the user's browser, and the service is told how that went ("close" once the browser
// took the page, "error" when no browser could be started), so that it does not offer the
// message again. Nothing is stored locally. One shared instance from the class factory; main
// thread only.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPURLLoader.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <vector>

class HVPlatformHelper;
class YClassFactory;

// The built-in service address. ".invalid" never resolves: until the vendor runs the service,
// the check asks nobody (and no name is looked up).
inline constexpr const char* kHVNotificatorDefaultServiceURL = "https://notifications.halvane.invalid";

class HVNotificator : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Replies above this size are refused unread.
    static constexpr uint64_t kMaxReplyLength = 64 * 1024;
    static constexpr double kRequestTimeout = 60.0;

    HVNotificator();
    ~HVNotificator() override;
    void* cast(YClassName name) const override;
    static YObject* create();
    static void registerClass(YClassFactory* factory);
    static YSmartPtr<HVNotificator> instance();

    // The service's https base address (the paths are appended to it).
    void setServiceURL(const YString* base) { m_serviceURL = const_cast<YString*>(base); }
    YString* serviceURL() const { return m_serviceURL; }
    // The helper that names the application to the service and opens a message in the browser;
    // without one given, the shared helper of the moment.
    void setPlatformHelper(HVPlatformHelper* helper);

    // Asks for a message, unless a request is under way ("already active.").
    void checkForMessages();
    // Reports the shown message's outcome once ("already marked." until the mark reply came).
    void markMessage(const YString* action);

    bool isActive() const { return m_activeRequest != nullptr; }
    YString* messageID() const { return m_messageID; }
    bool isMarked() const { return m_marked; }

    // The two "::" fields of a check reply's text, and the command's three arguments: false when
    // the text is not of that form.
    static bool parseReply(const std::string& text, std::string* command, std::string* argument);
    static bool parseArguments(const std::string& argument, std::string* messageID, int64_t* width, int64_t* height);

private:
    YSmartPtr<YHTTPRequest> postRequest(const char* path, const std::vector<std::pair<const char*, YSmartPtr<YString>>>& fields) const;
    YSmartPtr<YString> computerID() const;
    // The reply's text, or null after logging why there is none.
    YSmartPtr<YString> replyText(YResult code, YHTTPResponse* response, YData* body) const;
    void checkReplied(YHTTPURLLoader* loader, YResult code, YHTTPResponse* response, YData* body);
    void markReplied(YHTTPURLLoader* loader, YResult code, YHTTPResponse* response, YData* body);
    void showMessage(const std::string& argument);
    YSmartPtr<YString> getURL() const;
    YSmartPtr<HVPlatformHelper> platformHelper() const;

    YSmartPtr<YString> m_serviceURL;
    YSmartPtr<HVPlatformHelper> m_platformHelper;
    YSmartPtr<YHTTPURLLoader> m_activeRequest;
    YSmartPtr<YString> m_messageID;
    bool m_marked = false;
};
