#pragma once
// The vertex layout of a model, stored byte for byte in model files: the floats of one
// attribute set, the component count of each of the eleven attribute kinds (in the order they
// lie in a vertex), whether vertices and indices change often, how many attribute sets a vertex
// has and how many floats of padding follow each set.

#include <cstddef>
#include <cstdint>

struct YGLModelSettings {
    // Position, normal, texture coordinate, global coordinate, global texture coordinate,
    // diffuse, specular, ambient, border diffuse, border specular, border ambient.
    static constexpr int kKindCount = 11;
    enum Kind { kVertex, kNormal, kTexCoord, kGlobalCoord, kGlobalTexCoord, kDiffuse, kSpecular, kAmbient,
                kBorderDiffuse, kBorderSpecular, kBorderAmbient };

    int32_t key = 1;
    int32_t floatsPerVertex = 0;
    int32_t componentCounts[kKindCount] = {};
    // The level-of-detail threshold of the vertex repository.
    float lodThreshold = 0;
    uint8_t dynamicVertices = 0;
    uint8_t dynamicIndices = 0;
    uint8_t attributeSets = 1;
    uint8_t reserved = 0;
    int32_t setPadding = 0;

    // Floats from one vertex to the next. The attribute sets of a vertex read the blocks that
    // follow it (a wide line's other end, a strip's neighbours), so they overlap the next vertices.
    int32_t stride() const { return floatsPerVertex; }
};

static_assert(sizeof(YGLModelSettings) == 64, "the model file format stores 64 bytes");
static_assert(offsetof(YGLModelSettings, lodThreshold) == 52);
static_assert(offsetof(YGLModelSettings, dynamicVertices) == 56);
static_assert(offsetof(YGLModelSettings, attributeSets) == 58);
static_assert(offsetof(YGLModelSettings, setPadding) == 60);
