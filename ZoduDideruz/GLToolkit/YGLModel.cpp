/*
 * Keeps vertex floats and indices in main memory and manages the vertex buffer made from them. The
 * factories store the settings first, because the bounding box and the buffer both read the layout
 * from them; the two line factories first expand points into blocks that carry a side. The setters
 * change only the arrays, and reload hands the current arrays to an existing buffer. attach makes
 * the buffer and registers the model, and from then on the manager is reached through the buffer,
 * for context loss and reset as well as in the destructor.
 */
#include "ZoduDideruz/GLToolkit/YGLModel.h"

#include "ZoduDideruz/GLToolkit/YGLPositionBounds.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"

#include <cstring>

const YClassName YGLModel::kClassName = "YGLModel";

namespace {

// Line models write the side into the fourth float of every block.
constexpr int32_t kSideFloat = 3;

// The block of point i (of `floats` floats) appended with its fourth float set to the side.
void appendBlock(std::vector<float>& out, const float* points, uint32_t i, int32_t floats, float side)
{
    // Taken before the insert, since it marks where the new block begins. The block needs at least
    // four floats, which both callers check; with fewer, the write would fall outside it.
    size_t start = out.size();
    out.insert(out.end(), points + size_t(i) * floats, points + size_t(i + 1) * floats);
    out[start + kSideFloat] = side;
}

// The point numbers in drawing order, or an empty list when an index names no point.
std::vector<uint32_t> pointOrder(uint32_t pointCount, const uint32_t* indices, uint32_t indexCount)
{
    std::vector<uint32_t> order;
    if (!indices) {
        for (uint32_t i = 0; i < pointCount; ++i) order.push_back(i);
        return order;
    }
    for (uint32_t i = 0; i < indexCount; ++i) {
        // One bad index discards the whole list, not just its point: with 4 points, index 4 gives
        // an empty order, and the callers then return no model.
        if (indices[i] >= pointCount) return {};
        order.push_back(indices[i]);
    }
    return order;
}

} // namespace

YGLModel::YGLModel() = default;

// Runs while vertexBuffer_ is still alive, which is needed to find the manager. A model that was
// never attached has nothing to undo.
YGLModel::~YGLModel()
{
    if (vertexBuffer_)
        if (YGLStateManager* manager = vertexBuffer_->stateManager()) manager->unregisterModel(this);
}

void* YGLModel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YGLModel> YGLModel::createWithSettings(const YGLModelSettings& settings)
{
    YSmartPtr<YGLModel> model = YMake<YGLModel>();
    model->settings_ = settings;
    return model;
}

YSmartPtr<YGLModel> YGLModel::createWithData(const float* vertices, uint32_t floatCount, const uint32_t* indices,
                                             uint32_t indexCount, bool computeBox, const YGLModelSettings& settings)
{
    // The settings must be in place before the vertices arrive, because computeBoundingBox reads
    // the vertex layout from them.
    YSmartPtr<YGLModel> model = createWithSettings(settings);
    model->setVerticesCopy(vertices, floatCount, computeBox);
    model->setIndicesCopy(indices, indexCount);
    return model;
}

YSmartPtr<YGLModel> YGLModel::createAdopting(std::vector<float>&& vertices, std::vector<uint32_t>&& indices,
                                             bool computeBox, const YGLModelSettings& settings)
{
    YSmartPtr<YGLModel> model = createWithSettings(settings);
    model->setVertices(std::move(vertices), computeBox);
    model->setIndices(std::move(indices));
    return model;
}

YSmartPtr<YGLModel> YGLModel::createAdoptingWithBox(std::vector<float>&& vertices, std::vector<uint32_t>&& indices,
                                                    const YGLBBox& box, const YGLModelSettings& settings)
{
    // Passes false so that the positions are not walked a second time; the given box is then
    // stored as it is.
    YSmartPtr<YGLModel> model = createAdopting(std::move(vertices), std::move(indices), false, settings);
    model->boundingBox_ = box;
    return model;
}

YSmartPtr<YGLModel> YGLModel::createLineSegments(const float* points, uint32_t floatCount, const uint32_t* pairs,
                                                 uint32_t pairIndexCount, const YGLModelSettings& settings)
{
    int32_t floats = settings.floatsPerVertex;
    // Besides blocks without a fourth float this turns away zero and negative sizes, so the
    // division below is sound. That division drops an incomplete last block: 17 floats at 8 a
    // block are 2 points.
    if (floats <= kSideFloat || !points) return nullptr;
    std::vector<uint32_t> order = pointOrder(floatCount / uint32_t(floats), pairs, pairIndexCount);
    if (order.size() < 2) return nullptr;
    std::vector<float> blocks;
    std::vector<uint32_t> indices;
    // An odd point at the end has no partner and is left out: five points give two segments.
    for (size_t segment = 0; segment + 1 < order.size(); segment += 2) {
        uint32_t a = order[segment], b = order[segment + 1];
        // The blocks run a+, b+, a-, b-, a+. Each of the first four is followed by a block of the
        // other end; the fifth is there to give b- its follower, and no index names it.
        const float sides[5] = {1, 1, -1, -1, 1};
        for (int k = 0; k < 5; ++k) appendBlock(blocks, points, k % 2 ? b : a, floats, sides[k]);
        // The number of the segment's first block. The second segment starts at 5 and gets the
        // triangles 5, 7, 6 and 7, 8, 6, which share the edge from a- to b+.
        uint32_t h = uint32_t(5 * (segment / 2));
        for (uint32_t offset : {0u, 2u, 1u, 2u, 3u, 1u}) indices.push_back(h + offset);
    }
    YGLModelSettings lineSettings = settings;
    lineSettings.attributeSets = 2;
    return createAdopting(std::move(blocks), std::move(indices), false, lineSettings);
}

YSmartPtr<YGLModel> YGLModel::createLineStrip(const float* points, uint32_t floatCount, const uint32_t* indices,
                                              uint32_t indexCount, bool closed, const YGLModelSettings& settings)
{
    int32_t floats = settings.floatsPerVertex;
    if (floats <= kSideFloat || !points) return nullptr;
    std::vector<uint32_t> order = pointOrder(floatCount / uint32_t(floats), indices, indexCount);
    if (order.size() < 2) return nullptr;
    // Every point twice (one block per side); the ends twice more, so that the first and last
    // vertices have a previous and a next point. A closed strip runs on into its start instead.
    std::vector<uint32_t> sequence;
    size_t last = order.size() - 1;
    if (closed) {
        // For points A, B, C this gives C C A A B B C C A A B B. The strip returns to A, and that
        // second A still has B as its next point.
        sequence = {order[last], order[last]};
        for (uint32_t point : order) sequence.insert(sequence.end(), {point, point});
        sequence.insert(sequence.end(), {order[0], order[0], order[1], order[1]});
    } else {
        // For points A, B, C this gives A A A A B B C C C C, so A is its own previous point and C
        // its own next.
        sequence = {order[0], order[0], order[0], order[0]};
        for (size_t i = 1; i < last; ++i) sequence.insert(sequence.end(), {order[i], order[i]});
        sequence.insert(sequence.end(), {order[last], order[last], order[last], order[last]});
    }
    std::vector<float> blocks;
    // Even entries get side +1 and odd ones -1. Entries i, i + 2 and i + 4 are therefore the
    // previous, current and next point on the same side.
    for (size_t i = 0; i < sequence.size(); ++i) appendBlock(blocks, points, sequence[i], floats, i % 2 ? -1 : 1);
    YGLModelSettings stripSettings = settings;
    stripSettings.attributeSets = 3;
    stripSettings.setPadding = floats;
    std::vector<uint32_t> numbers;
    // Stops four entries early, since number i needs entry i + 4 for its next point. Three open
    // points make 10 entries and 6 numbers, two for each point.
    for (uint32_t i = 0; i + 4 < sequence.size(); ++i) numbers.push_back(i);
    return createAdopting(std::move(blocks), std::move(numbers), false, stripSettings);
}

YSmartPtr<YGLModel> YGLModel::duplicate() const
{
    // The vertex buffer is not carried over: the copy starts unattached and needs its own attach.
    YSmartPtr<YGLModel> model = createWithSettings(settings_);
    model->vertices_ = vertices_;
    model->indices_ = indices_;
    if (!boundingBox_.isZero()) model->computeBoundingBox();
    return model;
}

YSmartPtr<YGLModel> YGLModel::copyWithParameter(YObject*) const { return duplicate(); }

namespace {

void appendWord(YMutableData* data, uint32_t word)
{
    // Shifting the bytes out, lowest first, gives the same file on any host: 0x01020304 is written
    // as 04 03 02 01.
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    data->appendBytes(bytes, 4);
}

void appendFloat(YMutableData* data, float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    appendWord(data, word);
}

// Written field by field, so padding or byte order in memory cannot reach the file. The order of
// these calls is the file format; a reader depends on it.
void appendSettings(YMutableData* data, const YGLModelSettings& settings)
{
    appendWord(data, uint32_t(settings.key));
    appendWord(data, uint32_t(settings.floatsPerVertex));
    for (int32_t count : settings.componentCounts) appendWord(data, uint32_t(count));
    appendFloat(data, settings.lodThreshold);
    const uint8_t bytes[4] = {settings.dynamicVertices, settings.dynamicIndices, settings.attributeSets,
                              settings.reserved};
    data->appendBytes(bytes, 4);
    appendWord(data, uint32_t(settings.setPadding));
}

} // namespace

YSmartPtr<YMutableData> YGLModel::serializedData() const
{
    constexpr uint32_t kIndexSize = 4;
    uint32_t floats = settings_.floatsPerVertex > 0 ? uint32_t(settings_.floatsPerVertex) : 0;
    uint32_t vertexCount = floats ? uint32_t(vertices_.size() / floats) : 0;
    // 79 is the fixed part: 3 bytes of magic, 4 of index size, 64 of settings and 4 for each of
    // the two counts. Three vertices of 8 floats with three indices take 79 + 96 + 12 = 187 bytes.
    // The 64-bit arithmetic keeps large models from wrapping.
    uint64_t length = 79 + uint64_t(vertexCount) * floats * 4 + indices_.size() * kIndexSize;
    YSmartPtr<YMutableData> data = YMutableData::dataWithCapacity(length);
    data->appendBytes("Y3D", 3);
    appendWord(data.get(), kIndexSize);
    appendSettings(data.get(), settings_);
    appendWord(data.get(), vertexCount);
    appendWord(data.get(), uint32_t(indices_.size()));
    // Runs to the counted vertices and not to the end of the array, so floats of an incomplete
    // last vertex are left out and the indices start where the count says.
    for (size_t i = 0; i < size_t(vertexCount) * floats; ++i) appendFloat(data.get(), vertices_[i]);
    for (uint32_t index : indices_) appendWord(data.get(), index);
    return data;
}

void YGLModel::setVertices(std::vector<float>&& vertices, bool computeBox)
{
    vertices_ = std::move(vertices);
    if (computeBox) computeBoundingBox();
}

void YGLModel::setIndices(std::vector<uint32_t>&& indices) { indices_ = std::move(indices); }

void YGLModel::setVerticesCopy(const float* vertices, uint32_t floatCount, bool computeBox)
{
    // Leaves the box alone too. To empty the array, pass an empty vector to setVertices, which
    // does replace it.
    if (!vertices || floatCount == 0) return;
    vertices_.assign(vertices, vertices + floatCount);
    if (computeBox) computeBoundingBox();
}

void YGLModel::setIndicesCopy(const uint32_t* indices, uint32_t count)
{
    if (!indices || count == 0) return;
    indices_.assign(indices, indices + count);
}

void YGLModel::computeBoundingBox()
{
    YGLPositionBounds bounds(settings_);
    // Without a positive vertex size there is nothing to divide by, and the box is that of bounds
    // to which nothing was added.
    if (settings_.floatsPerVertex > 0) bounds.add(vertices_.data(), vertices_.size() / size_t(settings_.floatsPerVertex));
    boundingBox_ = bounds.box();
}

bool YGLModel::makeBuffer(YGLStateManager* manager)
{
    // An empty array is passed as null, because data() of an empty vector may or may not be null.
    // The result replaces any earlier buffer, even when it is null.
    vertexBuffer_ = YGLVertexBuffer::create(manager, &settings_, vertices_.empty() ? nullptr : vertices_.data(),
                                            uint32_t(vertices_.size()), indices_.empty() ? nullptr : indices_.data(),
                                            uint32_t(indices_.size()));
    return vertexBuffer_ != nullptr;
}

bool YGLModel::attach(YGLStateManager* manager)
{
    // A model that has a buffer keeps it, whichever manager is passed. Registration comes last, so
    // a failed attach leaves no registration behind.
    if (vertexBuffer_) return true;
    if (!makeBuffer(manager)) return false;
    manager->registerModel(this);
    return true;
}

void YGLModel::cleanup()
{
    // The buffer object itself stays, so a later attach still returns true without making a new
    // one.
    if (vertexBuffer_) vertexBuffer_->cleanup();
}

YResult YGLModel::reload()
{
    if (!vertexBuffer_) return kYResultFail;
    return vertexBuffer_->reload(vertices_.data(), uint32_t(vertices_.size()), indices_.data(),
                                 uint32_t(indices_.size()));
}

YResult YGLModel::onLostContext()
{
    YGLStateManager* manager = vertexBuffer_ ? vertexBuffer_->stateManager() : nullptr;
    if (!manager) return kYResultFail;
    int32_t api = manager->graphicsAPI();
    if (api == 1 || api == 2) return vertexBuffer_->onLostContext();
    if (api != 0 && api != 3) return kYResultFail;
    // Cleans the buffer but does not drop it: onResetContext finds the manager through it.
    vertexBuffer_->cleanup();
    return kYResultOK;
}

YResult YGLModel::onResetContext()
{
    YGLStateManager* manager = vertexBuffer_ ? vertexBuffer_->stateManager() : nullptr;
    if (!manager) return kYResultFail;
    int32_t api = manager->graphicsAPI();
    if (api == 1 || api == 2) return vertexBuffer_->onResetContext();
    if (api != 0 && api != 3) return kYResultFail;
    // makeBuffer replaces the buffer through which the manager was found. This reference keeps the
    // manager alive until the call is over, even if the old buffer held the last one.
    YSmartPtr<YGLStateManager> keep = manager;
    return makeBuffer(keep.get()) ? kYResultOK : kYResultFail;
}
