#pragma once
// The shared models of one render manager. Built-in models are stored under their number (the
// key of their settings): 2 the unit quad with the texture upside down (what sprites draw), 3 the
// unit quad, 4 the unit cube with face normals, 5 a sphere of 32 slices and rings. Variants of a
// built-in model are named by a YGLModelKey (base number and parameter), built once from the
// base model and then handed out again, so every object that names one draws the same model.

#include "ZoduDideruz/GLToolkit/YGLModel.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YGLModelKey;

class YGLVertexRepo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kFlippedQuad = 2;
    static constexpr int32_t kQuad = 3;
    static constexpr int32_t kCube = 4;
    static constexpr int32_t kSphere = 5;

    YGLVertexRepo();
    void* cast(YClassName name) const override;

    // Stores the model under the number of its settings, replacing a model of that number.
    void addModel(YGLModel* model);
    YSmartPtr<YGLModel> modelForNumber(int32_t number) const;
    // The entry stored under the key object as it is, or none.
    YSmartPtr<YGLModel> lookupModel(const YObject* key) const;
    YSmartPtr<YGLModel> modelForObject(const YObject* key) const { return lookupModel(key); }
    // The stored variant; else, for a key with a parameter, the base model's copy with that
    // parameter, stored under the key. None without a key, a parameter or a base model.
    YSmartPtr<YGLModel> modelForKey(YGLModelKey* key);
    // Empties the repository, built-in models too.
    void removeAllModels();

    static YSmartPtr<YGLModel> makeFlippedQuad();
    static YSmartPtr<YGLModel> makeQuad();
    static YSmartPtr<YGLModel> makeCube();
    static YSmartPtr<YGLModel> makeSphere();

private:
    YSmartPtr<YMutableDictionary> models_;
};
