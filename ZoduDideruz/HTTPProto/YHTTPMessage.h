#pragma once
// One HTTP/1.1 message on the wire: composed (a request or response to write) or parsed from
// bytes fed in pieces. The parser takes the start line, the header fields and a body of
// "Content-Length" bytes; each line is held until its line feed and may not exceed 16384 bytes.
// A head holds at most 100 fields and 65536 bytes, so a peer that never ends its head cannot make
// the parser hold more than that. The writer refuses a start line or field that would break the
// message's framing.
//
// Results: -1 malformed (or a message that takes no more bytes), -602 a line over the limit,
// -603 a body length that does not fit 32 bits, -604 a head with too many fields or bytes.

#include "ZoduDideruz/HTTPProto/YHTTPHeader.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

inline constexpr YResult kYResultHTTPLineTooLong = -602;
inline constexpr YResult kYResultHTTPBodyTooLong = -603;
inline constexpr YResult kYResultHTTPHeadTooLarge = -604;

class YHTTPMessage : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    enum Kind : int32_t { kIncomingRequest = 0, kIncomingResponse = 1, kRequest = 2, kResponse = 3 };
    static constexpr uint64_t kMaximumLineLength = 16384;
    static constexpr uint64_t kMaximumFieldCount = 100;
    static constexpr uint64_t kMaximumHeadLength = 65536;

    explicit YHTTPMessage(int32_t kind);

    static YSmartPtr<YHTTPMessage> requestMessage(const YString* method, const YString* target,
                                                  const YString* version);
    static YSmartPtr<YHTTPMessage> responseMessage(int32_t statusCode, const YString* statusText,
                                                   const YString* version);
    // An empty message that parses a response.
    static YSmartPtr<YHTTPMessage> message();
    static YSmartPtr<YHTTPMessage> incomingRequestMessage();

    void* cast(YClassName name) const override;
    // The head text with the values of credential and cookie fields hidden, or "YHTTPMessage"
    // when there is none.
    YSmartPtr<YString> description() const override;

    // Feeds bytes; the consumed count (when asked for) tells how many were taken. With headOnly the
    // parse stops after the empty line and leaves the body bytes to the caller.
    YResult parseBytes(const void* bytes, uint64_t length, uint64_t* outConsumed, bool headOnly);
    // For a reader that ends the body itself: the message counts as complete.
    void finish() { complete(); }
    bool isHeadComplete() const { return state_ >= kBody; }
    // Whether any byte of the message has been taken yet.
    bool hasBegun() const { return state_ != kStartLine || headLength_ > 0 || (line_ && line_->length() > 0); }
    bool isComplete() const { return state_ == kComplete; }

    int32_t kind() const { return kind_; }
    YSmartPtr<YString> method() const { return method_; }
    YSmartPtr<YString> target() const { return target_; }
    YSmartPtr<YString> version() const { return version_; }
    int32_t statusCode() const { return statusCode_; }
    YSmartPtr<YString> statusText() const { return statusText_; }
    YSmartPtr<YHTTPHeader> header() const { return header_; }
    YSmartPtr<YMutableData> body() const { return body_; }
    void setHeader(const YHTTPHeader* header) { header_ = YHTTPHeader::copyHeader(header); }
    void setMethod(const YString* method) { method_ = const_cast<YString*>(method); }
    void setTarget(const YString* target) { target_ = const_cast<YString*>(target); }
    void setVersion(const YString* version) { version_ = const_cast<YString*>(version); }
    void setStatusCode(int32_t code) { statusCode_ = code; }
    void setStatusText(const YString* text) { statusText_ = const_cast<YString*>(text); }
    // Composed messages only; a mutable copy of the data.
    void setBody(const YData* data);

    // The start line, the fields and the empty line; null for an incomplete parsed head, or when a
    // part holds a carriage return, line feed or NUL (or a field name a colon), which would let
    // the text change the message's framing.
    YSmartPtr<YString> headText() const;
    // The head text in UTF-8 and the body; null when there is no head text.
    YSmartPtr<YData> data() const;

    // Blocking readers over a stream, one byte per read so that nothing after the message leaves
    // the stream (put a read-ahead buffer under them): until the head is complete (a body of
    // "Content-Length" 0, or none, completes the message), or until the whole message is. 0, the
    // stream's failure (-2, -3, -103) or the parser's.
    YResult readFromStream(YInputStream* stream);
    YResult readCompleteFromStream(YInputStream* stream);

private:
    enum State : int32_t { kStartLine = 0, kFields = 1, kBody = 2, kComplete = 3 };

    YResult takeLine(uint64_t lineBytes);
    YResult parseLine();
    YResult parseStartLine(const YString* line);
    YResult endOfHead();
    YResult readUntil(YInputStream* stream, int32_t state);
    YSmartPtr<YString> headTextWithHeader(const YHTTPHeader* header) const;
    void complete();

    int32_t kind_;
    YSmartPtr<YString> method_;
    YSmartPtr<YString> version_;
    int32_t statusCode_ = 0;
    YSmartPtr<YString> target_;
    YSmartPtr<YString> statusText_;
    YSmartPtr<YMutableData> body_;
    YSmartPtr<YHTTPHeader> header_;
    int32_t state_ = kStartLine;
    YSmartPtr<YMutableData> line_;
    int64_t remaining_ = 0;
    // What the head has taken so far, line endings included, and its field lines.
    uint64_t headLength_ = 0;
    uint64_t fieldCount_ = 0;
};
