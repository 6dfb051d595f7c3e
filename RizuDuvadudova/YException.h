#pragma once
// Up to three objects that describe a failure. A plain object: made, kept and described, never
// thrown.

#include "RizuDuvadudova/YObject.h"

class YException : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Each object may be null; present ones are retained.
    YException(YObject* first, YObject* second, YObject* third);
    ~YException() override;

    static YSmartPtr<YException> exceptionWithObjects(YObject* first, YObject* second, YObject* third);

    void* cast(YClassName name) const override;
    // "<YException " then the descriptions of the present objects, back to back.
    YSmartPtr<YString> description() const override;

    YSmartPtr<YObject> firstObject() const { return first_; }
    YSmartPtr<YObject> secondObject() const { return second_; }
    YSmartPtr<YObject> thirdObject() const { return third_; }

private:
    YSmartPtr<YObject> first_;
    YSmartPtr<YObject> second_;
    YSmartPtr<YObject> third_;
};
