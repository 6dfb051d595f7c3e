#pragma once
// A poly object that draws one of several models by its projected size: levels from the most
// detailed (index 0) to the coarsest, each drawn while the object's size on screen, in pixels,
// is at least the level's threshold and below the threshold of the next finer level. The
// choice is made in every prepare pass and replaces the drawn model directly.

#include "ZoduDideruz/GLToolkit/YGLPolyObject.h"

#include "RizuDuvadudova/YArray.h"

class YGLLODObject : public YGLPolyObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kLevelsKey = 13;

    YGLLODObject() = default;
    ~YGLLODObject() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    // Chooses the level, then the poly object's prepare.
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;

    // Submits the list and its first level as the model.
    void setLevels(YArray* levels);
    void applyLevels(YArray* levels) { levels_ = levels; }
    YArray* appliedLevels() const { return levels_.get(); }
    static YSmartPtr<YGLModel> levelAtIndex(const YArray* levels, uint64_t index);
    // The index of the level for a projected size of `size` pixels among `levels`.
    static uint64_t levelIndexForSize(const YArray* levels, double size);
    // The object's projected size in the pass: the longer of the box's two diagonals (from the
    // origin corner and across the front) after projection into the viewport.
    double projectedSize(const YGLPrepareInfo* info) const;
    void selectLevel(YGLPrepareInfo* info);

private:
    YSmartPtr<YArray> levels_;
};
