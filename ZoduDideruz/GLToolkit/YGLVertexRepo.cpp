/*
 * Builds the stock models on construction and keeps them in one dictionary with two sorts of key:
 * plain numbers for base models and YGLModelKey objects for variants. modelForKey joins the two,
 * looking for the variant first and otherwise copying the base model found under the key's number.
 * The makers are static and touch no repository state, so they can also be used without a
 * repository.
 */
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

#include "ZoduDideruz/GLToolkit/YGLModelKey.h"
#include "ZoduDideruz/GLToolkit/YGLSphereModel.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YGLVertexRepo::kClassName = "YGLVertexRepo";

YGLVertexRepo::YGLVertexRepo() : models_(YMutableDictionary::dictionary())
{
    // The temporary owner ends with each statement; from then on the dictionary's reference keeps
    // the model alive.
    addModel(makeFlippedQuad().get());
    addModel(makeQuad().get());
    addModel(makeCube().get());
    addModel(makeSphere().get());
}

void* YGLVertexRepo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YGLVertexRepo::addModel(YGLModel* model)
{
    if (model) models_->setObjectForKey(model, YNumber::numberWithInt(model->settings().key).get());
}

YSmartPtr<YGLModel> YGLVertexRepo::modelForNumber(int32_t number) const
{
    return models_->objectForKeyAs<YGLModel>(YNumber::numberWithInt(number).get());
}

YSmartPtr<YGLModel> YGLVertexRepo::lookupModel(const YObject* key) const
{
    if (!key) return nullptr;
    return models_->objectForKeyAs<YGLModel>(key);
}

YSmartPtr<YGLModel> YGLVertexRepo::modelForKey(YGLModelKey* key)
{
    if (!key) return nullptr;
    // Looked up before the parameter is checked, so a stored variant is found without needing its
    // base model.
    if (YSmartPtr<YGLModel> stored = lookupModel(key)) return stored;
    if (!key->keyObject()) return nullptr;
    YSmartPtr<YGLModel> base = modelForNumber(key->kind());
    if (!base) return nullptr;
    YSmartPtr<YGLModel> variant = base->copyWithParameter(key->keyObject());
    // Stored under the key object, not through addModel, which would file it under a number and
    // could replace a base model. A failed copy is not stored, so the next request tries again.
    if (variant) models_->setObjectForKey(variant.get(), key);
    return variant;
}

// Afterwards modelForKey finds no base model and answers null until one is added again.
void YGLVertexRepo::removeAllModels() { models_->removeAllObjects(); }

namespace {

YGLModelSettings layout(int32_t key, int32_t second, int32_t secondCount)
{
    YGLModelSettings settings;
    settings.key = key;
    // Three position floats come first, then the second attribute: 3 + 2 = 5 for a quad, 3 + 3 = 6
    // for the cube.
    settings.floatsPerVertex = 3 + secondCount;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    settings.componentCounts[second] = secondCount;
    return settings;
}

YSmartPtr<YGLModel> quad(int32_t key, bool flipped)
{
    // t0 belongs to the edge y = 0 and t1 to y = 1, so swapping them flips the texture and leaves
    // positions and winding alone.
    const float t0 = flipped ? 1 : 0, t1 = flipped ? 0 : 1;
    const float vertices[] = {0, 0, 0, 0, t0, 1, 0, 0, 1, t0, 1, 1, 0, 1, t1, 0, 1, 0, 0, t1};
    const uint32_t indices[] = {0, 1, 2, 2, 3, 0};
    return YGLModel::createWithData(vertices, 20, indices, 6, true, layout(key, YGLModelSettings::kTexCoord, 2));
}

} // namespace

YSmartPtr<YGLModel> YGLVertexRepo::makeFlippedQuad() { return quad(kFlippedQuad, true); }
YSmartPtr<YGLModel> YGLVertexRepo::makeQuad() { return quad(kQuad, false); }

YSmartPtr<YGLModel> YGLVertexRepo::makeCube()
{
    struct Face {
        float normal[3];
        float corners[4][3];
    };
    static const Face faces[6] = {
        {{0, 0, 1}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},
        {{1, 0, 0}, {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}},
        {{0, 0, -1}, {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
        {{-1, 0, 0}, {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {0, 0, 0}}},
        {{0, -1, 0}, {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}},
        {{0, 1, 0}, {{0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}}},
    };
    // Corners are not shared between faces, because each face needs its own normal: 6 x 4 = 24
    // vertices of 6 floats, not 8.
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    for (uint32_t f = 0; f < 6; ++f) {
        for (const auto& corner : faces[f].corners) {
            vertices.insert(vertices.end(), corner, corner + 3);
            vertices.insert(vertices.end(), faces[f].normal, faces[f].normal + 3);
        }
        // Corners a, b, c, d: triangles a b d and d b c.
        uint32_t a = 4 * f;
        // For the second face a is 4, which gives 4 5 7 and 7 5 6.
        indices.insert(indices.end(), {a, a + 1, a + 3, a + 3, a + 1, a + 2});
    }
    return YGLModel::createAdopting(std::move(vertices), std::move(indices), true,
                                    layout(kCube, YGLModelSettings::kNormal, 3));
}

// The sphere brings its own settings; their key must be kSphere for addModel to file it under 5.
YSmartPtr<YGLModel> YGLVertexRepo::makeSphere() { return YGLSphereModel::createWithSegments(YGLSphereModel::kDefaultSegments); }
