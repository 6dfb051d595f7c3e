#pragma once
// The application-object interface of the library: one flag under a recursive mutex. The
// program registers no implementation, so the shared application is null.

#include "RizuDuvadudova/YObject.h"

#include <mutex>

class YApp : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The class factory's shared instance for "YApp", or null (always, in this program).
    static YSmartPtr<YApp> sharedApp();

    void setFlag();
    bool flag() const;

protected:
    YApp() = default;

private:
    mutable std::recursive_mutex mutex_;
    bool flag_ = false;
};
