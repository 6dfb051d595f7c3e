#pragma once
// The base of every input event of the scene graph. A handler that does not consume an event sets
// passOn, so that routing offers it to the next candidate; the router reads and clears it after
// each handler call.

#include "RizuDuvadudova/YObject.h"

class YGLEvent : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    YGLEvent() = default;

    bool passOn = false;
};
