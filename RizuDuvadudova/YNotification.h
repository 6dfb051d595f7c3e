#pragma once
// A posted notification: a name, the object that posted it (may be null) and its details.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YNotification : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YNotification(YString* name, YObject* sender, YDictionary* userInfo);
    void* cast(YClassName name) const override;

    YString* name() const { return name_; }
    // The posting object (YObject::object keeps its meaning of the object model).
    YObject* sender() const { return sender_; }
    YDictionary* userInfo() const { return userInfo_; }

private:
    YSmartPtr<YString> name_;
    YSmartPtr<YObject> sender_;
    YSmartPtr<YDictionary> userInfo_;
};
