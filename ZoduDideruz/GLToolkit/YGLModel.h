#pragma once
// A piece of geometry in main memory: interleaved vertex floats, 32-bit indices, their layout
// and the bounding box of the positions. Attached to a state manager it gets a vertex buffer
// that holds the same data on the device, and follows the manager's cleanup, context loss and
// reload.

#include "ZoduDideruz/GLToolkit/YGLBBox.h"
#include "ZoduDideruz/GLToolkit/YGLModelSettings.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <vector>

class YGLStateManager;
class YGLVertexBuffer;

class YGLModel : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YGLModel();
    ~YGLModel() override;
    void* cast(YClassName name) const override;

    static YSmartPtr<YGLModel> createWithSettings(const YGLModelSettings& settings);
    // Copies both arrays; an index count of 0 leaves the model without indices.
    static YSmartPtr<YGLModel> createWithData(const float* vertices, uint32_t floatCount, const uint32_t* indices,
                                              uint32_t indexCount, bool computeBox, const YGLModelSettings& settings);
    // Takes both arrays over as they are, without a copy (an empty index array: no indices).
    static YSmartPtr<YGLModel> createAdopting(std::vector<float>&& vertices, std::vector<uint32_t>&& indices,
                                              bool computeBox, const YGLModelSettings& settings);
    // The same with the box of the positions already worked out (by a reader that gathered it
    // while it copied the vertices).
    static YSmartPtr<YGLModel> createAdoptingWithBox(std::vector<float>&& vertices, std::vector<uint32_t>&& indices,
                                                     const YGLBBox& box, const YGLModelSettings& settings);
    // Wide line segments from point pairs (in order, or by index pairs): five blocks and six
    // indices a segment, each block's fourth float the side (+1 or -1). None when a block has
    // fewer than four floats or nothing pairs up.
    static YSmartPtr<YGLModel> createLineSegments(const float* points, uint32_t floatCount, const uint32_t* pairs,
                                                  uint32_t pairIndexCount, const YGLModelSettings& settings);
    // A wide line strip through the points (in order, or by indices), closed or not, for a
    // program that reads the previous, current and next point. None as above.
    static YSmartPtr<YGLModel> createLineStrip(const float* points, uint32_t floatCount, const uint32_t* indices,
                                               uint32_t indexCount, bool closed, const YGLModelSettings& settings);

    // A new model of the same settings with copies of the data (its box recomputed when this
    // one has a box).
    virtual YSmartPtr<YGLModel> duplicate() const;
    // The model that a variant key with this parameter names: here a duplicate, whatever the
    // parameter (models that are built from a parameter override it).
    virtual YSmartPtr<YGLModel> copyWithParameter(YObject* parameter) const;
    // The model in the "Y3D" file form: magic, index size (always 4), the 64 bytes of settings,
    // vertex and index counts, then the vertex floats and the indices, all little-endian. The
    // box is not stored; a reader rebuilds it from the positions.
    YSmartPtr<YMutableData> serializedData() const;

    // Take the array over as it is, in place of the model's own.
    void setVertices(std::vector<float>&& vertices, bool computeBox);
    void setIndices(std::vector<uint32_t>&& indices);
    // A count of 0 changes nothing.
    void setVerticesCopy(const float* vertices, uint32_t floatCount, bool computeBox);
    void setIndicesCopy(const uint32_t* indices, uint32_t count);

    // Makes the vertex buffer once and registers with the manager; whether the model has one.
    bool attach(YGLStateManager* manager);
    void cleanup();
    virtual YResult reload();
    YResult onLostContext();
    YResult onResetContext();

    YGLVertexBuffer* vertexBuffer() const { return vertexBuffer_.get(); }
    const YGLModelSettings& settings() const { return settings_; }
    const YGLBBox& boundingBox() const { return boundingBox_; }
    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

protected:
    void setSettings(const YGLModelSettings& settings) { settings_ = settings; }

private:
    void computeBoundingBox();
    bool makeBuffer(YGLStateManager* manager);

    YSmartPtr<YGLVertexBuffer> vertexBuffer_;
    std::vector<float> vertices_;
    std::vector<uint32_t> indices_;
    YGLBBox boundingBox_;
    YGLModelSettings settings_;
};
