#pragma once
// Parses XML bytes with Expat, either into a document (`parse`) or as events for a delegate
// (`parseWithDelegate`). The document's own declaration picks the encoding. Each parse makes and
// frees its own Expat parser, so an object can parse again; the document of the last parse stays.
//
// Results: 0 success, -1 for no input, a syntax error or elements nested deeper than
// kYXMLMaxDepth, -3 once `abort` was called (the flag is never cleared, so later parses of the
// same object return -3 as well). Entities are expanded with Expat's amplification limits on;
// external entities are never fetched.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

#include <atomic>
#include <string>

class YData;
class YDictionary;
class YMutableArray;
class YString;
class YXMLDocument;
class YXMLElement;
class MXMLParserDelegate;

class YXMLParser : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YXMLParser(const YData* data);
    // The file's contents read whole; a file that cannot be read parses as no input.
    explicit YXMLParser(const YString* path);
    ~YXMLParser() override;
    void* cast(YClassName name) const override;

    // Builds a document; the result code.
    YResult parse();
    // Streams events to the delegate (not retained) and builds no document; the result code.
    YResult parseWithDelegate(MXMLParserDelegate* delegate);
    YSmartPtr<YXMLDocument> document() const;
    YResult result() const;
    // Stops the running parse at its next event and every later one; callable from any thread
    // and from the delegate's own calls.
    void abort();

private:
    YResult run();
    YResult feed(void* parser);
    YSmartPtr<YString> nameString(const char* name);
    void clearNames();
    // False when the event is to be ignored (aborted, stopped or too deep).
    bool accepting();
    void stop();

    class EventLock;
    static void startElementHandler(void* self, const char* name, const char** attributes);
    static void endElementHandler(void* self, const char* name);
    static void characterDataHandler(void* self, const char* text, int length);
    void didStart(const char* name, const char** attributes);
    void didEnd(const char* name);
    void didFindCharacters(const char* text, int length);
    // Hands the character data gathered since the last tag on as one piece.
    void flushText();

    mutable YMutexInline mutex_;
    std::atomic<bool> aborted_{false};
    bool stopped_ = false;
    bool tooDeep_ = false;
    bool running_ = false;
    bool delegateMode_ = false;
    MXMLParserDelegate* delegate_ = nullptr;
    YSmartPtr<YXMLDocument> document_;
    YResult result_ = 0;
    YSmartPtr<YMutableArray> stack_;
    YSmartPtr<YXMLElement> current_;
    YSmartPtr<YDictionary> noAttributes_;
    int32_t depth_ = 0;
    YSmartPtr<YData> data_;
    void* expat_ = nullptr;
    // Element and attribute names repeat: a small cache by hash keeps their strings, so most
    // names are made into strings once per parse.
    struct CachedName {
        std::string bytes;
        YSmartPtr<YString> string;
    };
    static constexpr size_t kNameSlots = 256;
    CachedName names_[kNameSlots];
    // Expat splits text at line ends and entities; the pieces between two tags travel together.
    std::string pendingText_;
};
