#pragma once
// The parameters a graphics context carries: the graphics interface that chooses the back end
// (0 OpenGL, 1 Direct3D 9, 2 Direct3D 11, 3 Metal), four integers the render trees may read,
// the depth-buffer wish and three carried flags, and the contents, bitmap and text scales.

#include <cstdint>

struct YGLContextParams {
    int32_t graphicsAPI = 0;
    int32_t integers[4] = {0, 0, 0, 1};
    bool depthBuffer = false;
    bool flags[3] = {false, false, false};
    float contentsScale = 1.0f;
    float bitmapScale = 1.0f;
    float textScale = 1.0f;

    // 0, 0, 0, 0, 1; every flag off; every scale 1.0.
    void initDefaults();
    void init(int32_t api, int32_t i2, int32_t i3, int32_t i4, int32_t i5, bool depth, bool f2, bool f3, bool f4,
              float contents, float bitmap, float text);
};

inline constexpr int32_t kYGLGraphicsAPIOpenGL = 0;
inline constexpr int32_t kYGLGraphicsAPIDirectX9 = 1;
inline constexpr int32_t kYGLGraphicsAPIDirectX11 = 2;
inline constexpr int32_t kYGLGraphicsAPIMetal = 3;
