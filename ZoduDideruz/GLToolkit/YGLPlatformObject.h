#pragma once
// The base of every back-end resource (texture, program, vertex and frame buffer): it holds the
// state manager that made it and follows that manager's context events.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

class YGLStateManager;

class YGLPlatformObject : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    ~YGLPlatformObject() override;
    void* cast(YClassName name) const override;

    // Keeps the manager (the new one retained before the old one goes).
    virtual void attach(YGLStateManager* manager);
    // The device objects are gone (-7 where a back end has nothing to say).
    virtual YResult onLostContext();
    // A new context exists: build the device objects again.
    virtual YResult onResetContext();
    // Releases the device objects.
    virtual void cleanup();

    YGLStateManager* stateManager() const { return stateManager_.get(); }

protected:
    YGLPlatformObject();

private:
    YSmartPtr<YGLStateManager> stateManager_;
};
