#pragma once
// A signature of how a prepared scene draws: FNV-1a over the bytes of the values that decide it
// (each object's identity, whether it shows and is prepared, its world and projection matrices,
// effect, texture and filtering, a sprite's frame and alpha), so that a frame can tell whether
// the scene is the one last drawn.

#include <cstddef>
#include <cstdint>

class YGLSceneObject;

class YGLSceneSignature {
public:
    template <class T> void add(const T& field)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&field);
        for (size_t i = 0; i < sizeof(T); ++i)
            value_ = (value_ ^ bytes[i]) * 1099511628211ull;
    }
    void addObject(const YGLSceneObject* object);
    // The node and its applied children, depth first.
    void addTree(const YGLSceneObject* node);
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 1469598103934665603ull;
};
