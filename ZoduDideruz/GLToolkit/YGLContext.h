#pragma once
// The graphics context a render manager draws through: its parameters, and a lock that the host
// holds around every frame, screenshot and stop. The base locks nothing; a platform context
// makes itself current on the locking thread.

#include "ZoduDideruz/GLToolkit/YGLContextParams.h"

#include "RizuDuvadudova/YObject.h"

class YGLContext : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLContext> create(const YGLContextParams& params);
    void* cast(YClassName name) const override;

    virtual void initWithParams(const YGLContextParams& params);
    virtual void lock();
    virtual void unlock();

    const YGLContextParams& params() const { return params_; }
    YGLContextParams& params() { return params_; }

protected:
    YGLContext();

private:
    YGLContextParams params_;
};
