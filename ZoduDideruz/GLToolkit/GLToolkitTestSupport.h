#pragma once
// What the toolkit's tests share: a toolkit object with one float property (key 30) and one
// object-valued one (key 31) that records every value applied to it, a fixture that owns a
// render manager and stops it at the end, and a scene object over a rectangle that notes every
// event it gets in a shared log.

#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLObject.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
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

// Hit everywhere inside its rectangle (scene coordinates). Notes "name:touch<count>",
// "name:mouse<kind>", "name:hover<state>" or "name:<class><state>" for what reaches it; consumes
// everything unless `takes` is false, and then passes the event on; a quiet one notes nothing.
class EventBox : public YGLSceneObject {
public:
    EventBox(std::string name, std::vector<std::string>* log, double x, double y, double width, double height)
        : name(std::move(name)), log(log), x(x), y(y), width(width), height(height)
    {
    }
    bool contains(YPoint p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool hitTestTouch(YGLTouch* touch) override { return touch && contains(touch->location); }
    bool hitTestMouse(YGLMouseEvent* event) override { return event && contains(event->location); }
    bool hitTestEvent(YGLHiLevelEvent* event) override { return event && contains(event->location); }
    void handleTouchEvent(YGLMultiTouchEvent* event) override
    {
        note("touch" + std::to_string(event->touches ? event->touches->count() : 0));
        lastTotalTouchCount = event->totalTouchCount;
        event->passOn = !takes;
    }
    void handleMouseEvent(YGLMouseEvent* event) override
    {
        note("mouse" + std::to_string(event->kind));
        event->passOn = !takes;
    }
    void handleEvent(YGLHiLevelEvent* event) override
    {
        if (YCastPtr<YGLHoverEvent>(event)) note("hover" + std::to_string(event->state));
        else note(std::string(event->className()) + std::to_string(event->state));
        if (!takes) event->passOn = true;
    }
    void pointerCaptureEnded(YGLSceneObject* next) override { note(next ? "captureMoved" : "captureEnded"); }
    void note(const std::string& what)
    {
        if (!quiet) log->push_back(name + ":" + what);
    }

    std::string name;
    std::vector<std::string>* log;
    double x, y, width, height;
    bool takes = true;
    bool quiet = false;
    int64_t lastTotalTouchCount = 0;
};

// A texture of no back end: every upload answers 0 and does nothing.
class NullTexture : public YGLTexture {
public:
    YResult initRenderTarget(YIntSize) override { return 0; }
    YResult setBitmap(YBitmap*) override { return 0; }
    YResult setBytes(const void*, YIntSize, YGLTextureFormat, int64_t, bool) override { return 0; }
    YResult updateBytes(const void*, YIntSize, YGLTextureFormat, int64_t, bool) override { return 0; }
    YResult updateRegion(const void*, YIntRect, YGLTextureFormat, int64_t, bool) override { return 0; }
    YResult setCubicBitmaps(YBitmap* const[6]) override { return 0; }
    YResult setCubicBytes(const void* const[6], YIntSize, YGLTextureFormat, int64_t, bool) override { return 0; }
    YResult reload() override { return 0; }
};

// A texture of no back end that notes every upload: whether it replaced the storage or updated
// it, where its bytes start and their size.
class UploadRecordingTexture : public NullTexture {
public:
    struct Upload {
        bool update;
        const void* bytes;
        YIntSize size;
        int64_t bytesPerRow;
    };
    YResult setBytes(const void* bytes, YIntSize size, YGLTextureFormat, int64_t bytesPerRow, bool) override
    {
        uploads.push_back({false, bytes, size, bytesPerRow});
        return 0;
    }
    YResult updateBytes(const void* bytes, YIntSize size, YGLTextureFormat, int64_t bytesPerRow,
                        bool) override
    {
        uploads.push_back({true, bytes, size, bytesPerRow});
        return 0;
    }
    // The pixel of the bitmap where an upload's bytes start (x, y from the top).
    static YIntPoint pixelOf(const Upload& upload, const YBitmap* bitmap)
    {
        const uint8_t* base = bitmap->pixelsOfRow(0);
        int64_t offset = static_cast<const uint8_t*>(upload.bytes) - base;
        return {offset % bitmap->bytesPerRow() / bitmap->bytesPerPixel(), offset / bitmap->bytesPerRow()};
    }
    std::vector<Upload> uploads;
};

// A bitmap of the format with storage of that size (content not cleared).
inline YSmartPtr<YBitmap> sizedBitmap(int64_t width, int64_t height, YBitmapPixelFormat format)
{
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(format);
    bitmap->setSize(width, height);
    return bitmap;
}

// A multi-touch event of these touches.
inline YSmartPtr<YGLMultiTouchEvent> touchEvent(std::initializer_list<YGLTouch*> touches)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (YGLTouch* touch : touches)
        list->addObject(touch);
    return YGLMultiTouchEvent::createWithTouches(list.get());
}

// A recogniser's view that keeps every gesture event it is sent.
class GestureView : public YGLSceneObject {
public:
    void handleEvent(YGLHiLevelEvent* event) override { events.emplace_back(event); }
    template <class T> T* eventAt(size_t index) const
    {
        return index < events.size() ? YCastPtr<T>(events[index].get()) : nullptr;
    }
    std::vector<YSmartPtr<YGLHiLevelEvent>> events;
};

// A callback target that notes its text in a log at every call.
class CallRecorder : public YObject {
public:
    CallRecorder(std::vector<std::string>* log, std::string text) : log(log), text(std::move(text)) {}
    void called() { log->push_back(text); }
    void calledWith(YGLHiLevelEvent* event)
    {
        log->push_back(text);
        events.emplace_back(event);
    }
    std::vector<std::string>* log;
    std::string text;
    std::vector<YSmartPtr<YGLHiLevelEvent>> events;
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
    YSmartPtr<EventBox> makeBox(const std::string& name, double x, double y, double width, double height)
    {
        YSmartPtr<EventBox> box = YMake<EventBox>(name, &log, x, y, width, height);
        box->setDefaultsFromRenderManager(manager.get());
        return box;
    }
    // The log since the last call.
    std::vector<std::string> takeLog() { return std::exchange(log, {}); }

    std::vector<std::string> log;

    YSmartPtr<YGLRenderManager> manager;
};

} // namespace halvane::test
