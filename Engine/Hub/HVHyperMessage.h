#pragma once
// One message of the cloud hub's exchange: a request or a response, its name and its body. On the
// wire a message is a dictionary holding "type" ("request" or "response"), "message" (the name)
// and every key of the body beside them; the body read back is that whole dictionary. Handlers
// dispatch on the name alone.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVHyperMessage : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVHyperMessage(bool isRequest, const YString* name, const YDictionary* body);

    static YSmartPtr<HVHyperMessage> request(const char* name, const YDictionary* body);
    static YSmartPtr<HVHyperMessage> response(const char* name, const YDictionary* body);
    // A message of a dictionary whose "type" and "message" are texts; null for anything else.
    static YSmartPtr<HVHyperMessage> messageWithDictionary(const YObject* dictionary);

    void* cast(YClassName name) const override;
    // "HVHyperMessage <name>", then a blank and the body's description when there is a body.
    YSmartPtr<YString> description() const override;

    // The wire form: "type" and "message" first, the body's keys over them.
    YSmartPtr<YMutableDictionary> dictionary() const;

    bool isRequest() const { return isRequest_; }
    YSmartPtr<YString> name() const { return name_; }
    YSmartPtr<YDictionary> body() const { return body_; }
    bool hasName(const char* name) const;

private:
    bool isRequest_;
    YSmartPtr<YString> name_;
    YSmartPtr<YDictionary> body_;
};
