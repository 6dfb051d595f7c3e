/*
 * Feeds XML bytes to Expat and turns its events into either a YXMLDocument tree or calls on a
 * delegate. parse and parseWithDelegate choose the mode and share run, which sets up Expat, calls
 * feed and turns the outcome into a result. During feed the static handlers pass events on to
 * didStart, didEnd and didFindCharacters. Text gathers in pendingText_ and is flushed at the next
 * tag; in document mode stack_ holds the open elements and current_ the one that receives text.
 * The handlers ask accepting first, which is where an abort takes effect.
 */
#include "ZoduDideruz/XML/YXMLParser.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/XML/MXMLParserDelegate.h"
#include "ZoduDideruz/XML/YXMLDocument.h"
#include "ZoduDideruz/XML/YXMLElement.h"

#include <expat.h>

#include <cstring>
#include <mutex>

const YClassName YXMLParser::kClassName = "YXMLParser";

namespace {

constexpr uint64_t kChunk = uint64_t(1) << 30; // Expat takes an int length per call

const char kTooDeep[] = "elements nested too deeply";

YSmartPtr<YString> stringFromUTF8(const char* bytes, size_t length)
{
    return YString::stringWithBytes(bytes, length, kYStringEncodingUTF8);
}

} // namespace

// Handlers lock the parser while they build its document, which other threads may ask for. In
// delegate mode they touch only what the parsing thread owns (the abort flag is atomic), so they
// take no lock.
class YXMLParser::EventLock {
public:
    // A null mutex_ stands for delegate mode, so the destructor unlocks exactly what was locked
    // here.
    explicit EventLock(YXMLParser* parser) : mutex_(parser->delegateMode_ ? nullptr : &parser->mutex_)
    {
        if (mutex_) mutex_->lock();
    }
    ~EventLock()
    {
        if (mutex_) mutex_->unlock();
    }
    EventLock(const EventLock&) = delete;
    EventLock& operator=(const EventLock&) = delete;

private:
    YMutexInline* mutex_;
};

YXMLParser::YXMLParser(const YData* data) : data_(const_cast<YData*>(data)) {}

YXMLParser::YXMLParser(const YString* path)
{
    if (YSmartPtr<YFileManager> files = YFileManager::defaultManager()) data_ = files->contentsAtPath(path);
}

YXMLParser::~YXMLParser()
{
    // run sets expat_ back to null after freeing it, so a finished parse is not freed twice.
    if (expat_) XML_ParserFree(static_cast<XML_Parser>(expat_));
}

void* YXMLParser::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YXMLDocument> YXMLParser::document() const
{
    // Needed because didStart assigns document_ during a parse, possibly on another thread.
    std::lock_guard<YMutexInline> lock(mutex_);
    return document_;
}

YResult YXMLParser::result() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return result_;
}

void YXMLParser::abort()
{
    // Only sets the flag; the parsing thread sees it at its next event and stops Expat itself.
    aborted_.store(true);
}

YResult YXMLParser::parse()
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // A second call during a run fails here, before it can change the mode or the delegate
        // under the running handlers.
        if (running_) return kYResultFail;
        delegateMode_ = false;
        delegate_ = nullptr;
    }
    return run();
}

YResult YXMLParser::parseWithDelegate(MXMLParserDelegate* delegate)
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (running_) return kYResultFail;
        delegateMode_ = true;
        delegate_ = delegate;
    }
    return run();
}

YResult YXMLParser::run()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    // Refusing empty data also ensures that feed makes at least one XML_Parse call, and so sends
    // the final mark.
    if (!data_ || data_->length() == 0) return result_ = kYResultFail;
    if (expat_) XML_ParserFree(static_cast<XML_Parser>(expat_));
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return result_ = kYResultFail;
    expat_ = parser;
    // Expat hands this pointer back as the first argument of the static handlers.
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, startElementHandler, endElementHandler);
    XML_SetCharacterDataHandler(parser, characterDataHandler);
    running_ = true;
    stopped_ = false;
    tooDeep_ = false;
    depth_ = 0;
    stack_ = YMutableArray::array();
    current_ = nullptr;
    noAttributes_ = YDictionary::dictionary();
    clearNames();
    pendingText_.clear();

    // Released while Expat runs, because in document mode the handlers take the same mutex for
    // each event, and other threads can ask for the document in between.
    lock.unlock();
    const YResult fed = feed(parser);
    lock.lock();

    // Checked before the outcome of feed, since stopping Expat makes feed fail as well. An abort
    // that comes after the last event still gives the cancelled result.
    if (aborted_.load()) {
        result_ = kYResultCancelled;
    } else if (fed != kYResultOK) {
        // After stop Expat reports only that parsing was aborted, so tooDeep_ supplies the real
        // reason.
        const char* message = tooDeep_ ? kTooDeep : XML_ErrorString(XML_GetErrorCode(parser));
        if (delegateMode_) {
            if (delegate_) delegate_->parseErrorOccurred(YString::stringWithUTF8String(message));
        } else {
            YLog("YXMLParser", this, kYLogLevelDebug, "Parse error %s at %lld", message,
                 static_cast<long long>(XML_GetCurrentByteIndex(parser)));
        }
        result_ = kYResultFail;
    } else {
        result_ = kYResultOK;
    }
    // Freed only now, as the error code and byte position above are read from it.
    XML_ParserFree(parser);
    expat_ = nullptr;
    running_ = false;
    stack_ = nullptr;
    current_ = nullptr;
    clearNames();
    pendingText_.clear();
    return result_;
}

// All bytes, in pieces Expat can take, the last marked final.
YResult YXMLParser::feed(void* expat)
{
    XML_Parser parser = static_cast<XML_Parser>(expat);
    const char* bytes = static_cast<const char*>(data_->bytes());
    uint64_t left = data_->length();
    while (left > 0) {
        const uint64_t piece = left < kChunk ? left : kChunk;
        // Subtracted before the call so that left is 0 exactly for the last piece: 2.5 GiB goes in
        // as 1, 1 and 0.5 GiB, and the third is marked final.
        left -= piece;
        if (XML_Parse(parser, bytes, int(piece), left == 0 ? XML_TRUE : XML_FALSE) != XML_STATUS_OK)
            return kYResultFail;
        bytes += piece;
    }
    return kYResultOK;
}

bool YXMLParser::accepting()
{
    // Expat can still deliver some events after XML_StopParser; they are ignored here.
    if (stopped_) return false;
    if (aborted_.load()) {
        stop();
        return false;
    }
    return true;
}

void YXMLParser::stop()
{
    // XML_FALSE makes the stop permanent, so the current XML_Parse call returns an error and feed
    // ends.
    if (expat_ && !stopped_) XML_StopParser(static_cast<XML_Parser>(expat_), XML_FALSE);
    stopped_ = true;
}

void YXMLParser::clearNames()
{
    for (CachedName& slot : names_) {
        slot.bytes.clear();
        slot.string = nullptr;
    }
}

YSmartPtr<YString> YXMLParser::nameString(const char* name)
{
    uint32_t hash = 2166136261u; // FNV-1a, measuring the length on the way
    size_t length = 0;
    for (; name[length]; ++length) hash = (hash ^ uint8_t(name[length])) * 16777619u;
    // The mask reaches all slots only if kNameSlots is a power of two.
    CachedName& slot = names_[hash & (kNameSlots - 1)];
    // Different names can share a slot, so length and bytes are compared too. On a mismatch the
    // new name replaces the old one; a repeated name gets the same string object back.
    if (slot.string && slot.bytes.size() == length && std::memcmp(slot.bytes.data(), name, length) == 0)
        return slot.string;
    YSmartPtr<YString> string = stringFromUTF8(name, length);
    if (string) {
        slot.bytes.assign(name, length);
        slot.string = string;
    }
    return string;
}

void YXMLParser::startElementHandler(void* self, const char* name, const char** attributes)
{
    static_cast<YXMLParser*>(self)->didStart(name, attributes);
}

void YXMLParser::endElementHandler(void* self, const char* name)
{
    static_cast<YXMLParser*>(self)->didEnd(name);
}

void YXMLParser::characterDataHandler(void* self, const char* text, int length)
{
    static_cast<YXMLParser*>(self)->didFindCharacters(text, length);
}

void YXMLParser::didStart(const char* name, const char** attributes)
{
    EventLock lock(this);
    if (!accepting()) return;
    // Text gathered so far belongs to the enclosing element, so it must be flushed before current_
    // changes.
    flushText();
    // depth_ counts the open elements: with 512 open, the next start tag stops the parse. This
    // matches the limit in writeTo, so an accepted tree can be written again.
    if (depth_ >= kYXMLMaxDepth) {
        tooDeep_ = true;
        stop();
        return;
    }
    ++depth_;
    YSmartPtr<YString> nameText = nameString(name);
    YSmartPtr<YMutableDictionary> pairs;
    if (attributes && attributes[0]) {
        pairs = YMutableDictionary::dictionary();
        // Expat passes names and values in turn, ended by a null pointer, hence the step of two.
        for (const char** a = attributes; a[0] && a[1]; a += 2)
            pairs->setObjectForKey(stringFromUTF8(a[1], std::strlen(a[1])), nameString(a[0]));
    }
    if (delegateMode_) {
        if (delegate_)
            delegate_->didStartElement(nameText, pairs ? static_cast<YDictionary*>(pairs) : noAttributes_.get());
        return;
    }
    YSmartPtr<YXMLElement> element = YXMLElement::elementWithName(nameText);
    if (pairs) element->attributes()->addEntriesFromDictionary(pairs);
    current_ = element;
    if (stack_->count() > 0) {
        YXMLElement* parent = static_cast<YXMLElement*>(stack_->objectAtIndex(stack_->count() - 1));
        parent->children()->addObject(element);
    } else {
        // Made as soon as the root starts. It has the root's child array, so elements added later
        // appear in it without further work.
        document_ = YMake<YXMLDocument>(element);
    }
    stack_->addObject(element);
}

void YXMLParser::didEnd(const char* name)
{
    EventLock lock(this);
    if (!accepting()) return;
    // Must come before the stack is popped, while current_ is still the element being closed.
    flushText();
    --depth_;
    if (delegateMode_) {
        if (delegate_) delegate_->didEndElement(nameString(name));
        return;
    }
    if (stack_->count() == 0) return;
    stack_->removeLastObject();
    if (stack_->count() > 0) {
        // The cast relies on didStart, which puts nothing but elements on the stack. Text after a
        // child's end tag goes to the parent again.
        current_ = static_cast<YXMLElement*>(stack_->objectAtIndex(stack_->count() - 1));
    } else if (document_ && current_) {
        // The document was made before the root's text arrived: give it that text too.
        document_->setText(current_->text());
    }
}

void YXMLParser::didFindCharacters(const char* text, int length)
{
    EventLock lock(this);
    // Expat may split one run of text over several calls: a&amp;b can arrive as a, & and b. The
    // bytes are joined here and decoded together in flushText.
    if (!accepting() || length <= 0) return;
    pendingText_.append(text, size_t(length));
}

void YXMLParser::flushText()
{
    if (pendingText_.empty()) return;
    YSmartPtr<YString> piece = stringFromUTF8(pendingText_.data(), pendingText_.size());
    // Cleared before the check, so bytes that could not be decoded are not joined to the next run.
    pendingText_.clear();
    if (!piece) return;
    if (delegateMode_) {
        if (delegate_) delegate_->foundCharacters(piece);
        return;
    }
    if (!current_) return;
    // The parser owns the text it is building, so it grows in place rather than by copies.
    YSmartPtr<YString> old = current_->text();
    YMutableString* growing = YCastPtr<YMutableString>(old.get());
    if (growing) {
        growing->appendString(piece);
    } else {
        // Reached for the first piece, or when the present text is not mutable. In <a>x<b/>y</a>
        // the start of b stores a mutable x, and the end of a appends y to it, giving xy.
        YSmartPtr<YMutableString> fresh = YMutableString::stringWithString(old ? old.get() : piece.get());
        if (old) fresh->appendString(piece);
        current_->setText(fresh);
    }
}
