#pragma once
// Turns the bytes of a model file into a model: the toolkit's own "Y3D" form, ASCII PLY or the
// chunked 3D Studio mesh. Works on bytes in memory only; callers read the files. The bytes come
// from outside, so every reader is bounded: a count the data cannot hold, a size that overflows,
// a chunk that does not lie inside its parent, an index that names no vertex, or a vertex layout
// that the back end could not bind gives no model.

#include "ZoduDideruz/GLToolkit/YGLModel.h"

#include "RizuDuvadudova/YData.h"

class YGLModelLoader {
public:
    // None for null or empty data. "Y3D" first, then "ply\n", else 3D Studio.
    static YSmartPtr<YGLModel> loadModel(const YData* data);
    static YSmartPtr<YGLModel> loadBinaryModel(const YData* data);
    static YSmartPtr<YGLModel> loadPLYModel(const YData* data);
    static YSmartPtr<YGLModel> load3DSModel(const YData* data);

    // Whether a vertex layout can be bound: 1 to 3 attribute sets, counts of 0 to 4 components
    // that together fit one vertex of a positive float count, and no negative padding.
    static bool isUsableLayout(const YGLModelSettings& settings);
};
