#pragma once
// What the toolkit's tests share: a toolkit object with one float property (key 30) and one
// object-valued one (key 31) that records every value applied to it, and a fixture that owns a
// render manager and stops it at the end.

#include "ZoduDideruz/GLToolkit/YGLObject.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvane::test {

class FloatObject : public YGLObject {
public:
    static constexpr int32_t kFloatKey = 30;
    static constexpr int32_t kObjectKey = 31;

    bool setValueForProperty(YObject* value, int32_t key) override
    {
        if (key == kFloatKey) {
            const YNumber* number = YCastPtr<YNumber>(value);
            applied = number ? number->floatValue() : -1.0f;
            history.push_back(applied);
            return true;
        }
        if (key == kObjectKey) {
            object = value;
            return true;
        }
        return YGLObject::setValueForProperty(value, key);
    }
    YSmartPtr<YObject> valueForProperty(int32_t key) const override
    {
        if (key == kFloatKey) return YNumber::numberWithFloat(applied);
        if (key == kObjectKey) return object;
        return YGLObject::valueForProperty(key);
    }
    // The public getter of key 30: the newest pending value, else the applied one; -1 for none.
    float value() const
    {
        YSmartPtr<YNumber> number = renderManager()->propertyValue<YNumber>(this, kFloatKey);
        return number ? number->floatValue() : -1.0f;
    }
    void endedCallback(YGLObject*, int32_t key) { endedKeys.push_back(key); }

    float applied = 0;
    std::vector<float> history;
    YSmartPtr<YObject> object;
    std::vector<int32_t> endedKeys;
};

class RenderManagerFixture : public ::testing::Test {
protected:
    void SetUp() override { manager = YGLRenderManager::create(); }
    void TearDown() override
    {
        manager->stop();
        // A posted frame step holds the manager until it has run.
        pumpPending();
    }
    YSmartPtr<FloatObject> makeObject()
    {
        YSmartPtr<FloatObject> object = YMake<FloatObject>();
        object->setRenderManager(manager.get());
        object->transactionFinished.addSynchronous(object.get(), &FloatObject::endedCallback);
        return object;
    }
    // One main-loop pass (the posted commit) and one frame.
    void frame()
    {
        pumpPending();
        manager->stepTransactions();
    }
    static YSmartPtr<YNumber> number(float value) { return YNumber::numberWithFloat(value); }

    YSmartPtr<YGLRenderManager> manager;
};

} // namespace halvane::test
