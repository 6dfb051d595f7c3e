/*
 * Turns the bytes of a Y3D, PLY or 3D Studio file into a YGLModel, or gives null when the data
 * does not hold together. loadModel picks the reader by the first bytes and hands whatever it does
 * not recognise to the 3D Studio reader. Each reader fills one interleaved float vector and one
 * 32-bit index vector, describes the layout in a YGLModelSettings and moves both vectors into the
 * model. Indices are compared with the vertex count before a model is made or a normal is
 * computed, since later steps use them as plain array offsets.
 */
#include "ZoduDideruz/GLToolkit/YGLModelLoader.h"

#include "ZoduDideruz/GLToolkit/YGLPositionBounds.h"

#include "RizuDuvadudova/YConsole.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

// Vertex floats and 32-bit indices are copied as they lie in the file.
static_assert(std::endian::native == std::endian::little);

namespace {

// Little-endian reads inside [0, size); each answers false instead of reading past the end.
struct ByteCursor {
    const uint8_t* bytes;
    size_t size;
    size_t position = 0;

    size_t remaining() const { return size - position; }
    // The position must never pass the size, or the unsigned subtraction in remaining() would wrap
    // to a huge number.
    bool has(uint64_t count) const { return count <= remaining(); }
    // The At readers check no range themselves; the caller must already know that the two or four
    // bytes lie inside the data.
    uint16_t u16At(size_t at) const { return uint16_t(bytes[at] | bytes[at + 1] << 8); }
    // The low half comes first: the bytes 01 02 03 04 give 0x04030201.
    uint32_t u32At(size_t at) const { return uint32_t(u16At(at)) | uint32_t(u16At(at + 2)) << 16; }
    bool readU16(uint16_t& out)
    {
        if (!has(2)) return false;
        out = u16At(position);
        position += 2;
        return true;
    }
    bool readU32(uint32_t& out)
    {
        if (!has(4)) return false;
        out = u32At(position);
        position += 4;
        return true;
    }
    float floatAt(size_t at) const
    {
        uint32_t word = u32At(at);
        float value;
        // The bits are copied, not converted: the word 0x3F800000 becomes 1.0.
        std::memcpy(&value, &word, 4);
        return value;
    }
};

// The words of a byte run, read one by one without alignment, so that a vector is filled from
// them in one pass instead of being zeroed and then copied over.
template <class T> struct UnalignedWords {
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = T;

    const uint8_t* at;

    T operator*() const
    {
        T value;
        // The address need not be a multiple of the word size, so the word is copied out; reading
        // through a cast pointer would be undefined behaviour.
        std::memcpy(&value, at, sizeof(T));
        return value;
    }
    UnalignedWords& operator++()
    {
        at += sizeof(T);
        return *this;
    }
    UnalignedWords& operator--()
    {
        at -= sizeof(T);
        return *this;
    }
    UnalignedWords& operator+=(difference_type n)
    {
        at += n * difference_type(sizeof(T));
        return *this;
    }
    // Offsets and differences count words, not bytes: adding 3 to a float iterator moves it 12
    // bytes on.
    UnalignedWords operator+(difference_type n) const { return {at + n * difference_type(sizeof(T))}; }
    difference_type operator-(const UnalignedWords& other) const { return (at - other.at) / difference_type(sizeof(T)); }
    bool operator==(const UnalignedWords& other) const { return at == other.at; }
};

const uint8_t* bytesOf(const YData* data) { return static_cast<const uint8_t*>(data->bytes()); }

// Whether every index is below the vertex count: one pass without an early stop, which vectorises.
bool allBelow(const uint32_t* indices, size_t count, uint64_t vertexCount)
{
    // A 32-bit index cannot reach such a count, and the narrowing below would cut it: 2^32 would
    // become a limit of 0 and refuse every index.
    if (vertexCount > UINT32_MAX) return true;
    const uint32_t limit = uint32_t(vertexCount);
    uint32_t beyond = 0;
    // One bad index leaves the flag at 1 to the end. With no vertices any index is refused, while
    // an empty index list passes.
    for (size_t i = 0; i < count; ++i) beyond |= uint32_t(indices[i] >= limit);
    return beyond == 0;
}

bool indicesBelow(const std::vector<uint32_t>& indices, uint64_t vertexCount)
{
    return allBelow(indices.data(), indices.size(), vertexCount);
}

// Large arrays are copied in runs that stay in the first-level cache, and each run is looked at
// (for the bounds, for indices beyond the vertices) right after its copy, so that no second pass reads the
// whole array from memory again. The vectors are filled straight from the file's words, never
// zeroed first.
constexpr size_t kRunBytes = 16 * 1024;

std::vector<float> copyVertices(const uint8_t* bytes, size_t vertexCount, const YGLModelSettings& settings,
                                YGLBBox& box)
{
    // floatsPerVertex must be above zero, as the next line divides by it; loadBinaryModel makes
    // sure of that through isUsableLayout.
    size_t floats = size_t(settings.floatsPerVertex);
    // With 8 floats a vertex takes 32 bytes and a run holds 512 vertices. Above 4096 floats the
    // division gives 0, and the minimum of 1 keeps the loop below moving.
    size_t run = std::max<size_t>(1, kRunBytes / (4 * floats));
    std::vector<float> vertices;
    vertices.reserve(vertexCount * floats);
    YGLPositionBounds bounds(settings);
    for (size_t done = 0; done < vertexCount;) {
        size_t count = std::min(run, vertexCount - done);
        UnalignedWords<float> first{bytes + done * floats * 4};
        vertices.insert(vertices.end(), first, first + std::ptrdiff_t(count * floats));
        // The bounds read the fresh copy, which is aligned for floats, and not the file's bytes,
        // which may not be.
        bounds.add(vertices.data() + done * floats, count);
        done += count;
    }
    box = bounds.box();
    return vertices;
}

// The 32-bit indices, or false when one is not below the vertex count.
bool copyIndices(const uint8_t* bytes, size_t indexCount, uint64_t vertexCount, std::vector<uint32_t>& indices)
{
    constexpr size_t kRun = kRunBytes / 4;
    indices.reserve(indexCount);
    bool below = true;
    for (size_t done = 0; done < indexCount;) {
        size_t count = std::min(kRun, indexCount - done);
        UnalignedWords<uint32_t> first{bytes + done * 4};
        indices.insert(indices.end(), first, first + std::ptrdiff_t(count));
        // A bad run does not stop the copy; it only turns the result false, and loadBinaryModel
        // then drops the whole vector.
        below &= allBelow(indices.data() + done, count, vertexCount);
        done += count;
    }
    return below;
}

// --- Y3D.

constexpr size_t kY3DHeaderSize = 79;

// Reads a block of 64 bytes starting at `at`, without range checks, so the caller must have the
// whole header in hand. The component counts start at offset 8 and have to end before the float at
// offset 52, which leaves room for eleven. A count with its top bit set turns negative here and is
// refused by isUsableLayout.
YGLModelSettings readSettings(const ByteCursor& cursor, size_t at)
{
    YGLModelSettings settings;
    settings.key = int32_t(cursor.u32At(at));
    settings.floatsPerVertex = int32_t(cursor.u32At(at + 4));
    for (int i = 0; i < YGLModelSettings::kKindCount; ++i)
        settings.componentCounts[i] = int32_t(cursor.u32At(at + 8 + 4 * size_t(i)));
    settings.lodThreshold = cursor.floatAt(at + 52);
    settings.dynamicVertices = cursor.bytes[at + 56];
    settings.dynamicIndices = cursor.bytes[at + 57];
    settings.attributeSets = cursor.bytes[at + 58];
    settings.reserved = cursor.bytes[at + 59];
    settings.setPadding = int32_t(cursor.u32At(at + 60));
    return settings;
}

// --- PLY.

constexpr size_t kPLYHeaderStart = 21;
// Further known properties are still read from each vertex line but dropped, like unknown ones.
constexpr size_t kPLYMaxProperties = 12;

bool isSeparator(uint8_t c) { return c == ' ' || c == '\n'; }

// Decimal text into a double; text that is no number gives 0.
double numberOf(std::string_view text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars takes a minus sign but no plus sign, so "+5" would otherwise fail and give
    // 0. It stops at the first character that does not fit, so "12abc" gives 12.
    if (first != last && *first == '+') ++first;
    double value = 0;
    if (std::from_chars(first, last, value).ec != std::errc()) return 0;
    return value;
}

// Number tokens separated by one or more spaces or line feeds.
struct NumberReader {
    const uint8_t* bytes;
    size_t size;
    size_t position;

    bool next(double& value)
    {
        while (position < size && isSeparator(bytes[position])) ++position;
        // Only separators were left, so there is no further number. The last number of the data
        // needs no separator after it.
        if (position == size) return false;
        size_t start = position;
        while (position < size && !isSeparator(bytes[position])) ++position;
        value = numberOf(std::string_view(reinterpret_cast<const char*>(bytes + start), position - start));
        return true;
    }
};

// The scales of the vertex values in line order; a column that is skipped has the scale 0.
struct PLYHeader {
    uint64_t vertexCount = 0;
    uint64_t faceCount = 0;
    std::vector<float> columns;
    // The number of columns with a scale other than 0, which is also the number of floats stored
    // for each vertex.
    size_t accepted = 0;
    int32_t counts[YGLModelSettings::kKindCount] = {};
    size_t bodyStart = 0;
};

// A whole, non-negative element count; anything else (a fraction, a negative or huge value) is
// refused as a count no file can hold.
bool elementCount(std::string_view text, uint64_t& out)
{
    double value = numberOf(text);
    // The negated comparison also refuses NaN, which a plain value < 0 would let through. Up to
    // 1e15 a double holds every whole number exactly, so the cast loses nothing.
    if (!(value >= 0) || value > 1e15 || value != std::floor(value)) return false;
    out = uint64_t(value);
    return true;
}

// Gives the component kind a column belongs to, or -1 for a name that is not stored, such as
// "alpha".
int kindOfName(std::string_view name)
{
    if (name == "x" || name == "y" || name == "z") return YGLModelSettings::kVertex;
    if (name == "nx" || name == "ny" || name == "nz") return YGLModelSettings::kNormal;
    if (name == "s" || name == "t") return YGLModelSettings::kTexCoord;
    if (name == "red" || name == "green" || name == "blue") return YGLModelSettings::kDiffuse;
    return -1;
}

bool readPropertyLine(std::string_view line, PLYHeader& header)
{
    // The type starts after "property ", 9 characters, and the name 6 characters later, since
    // "float " and "uchar " are equally long.
    constexpr size_t kTypeAt = 9, kNameAt = 15;
    if (line.size() < kTypeAt) return false;
    std::string_view type = line.substr(kTypeAt);
    // A list adds no column, because it does not belong to the vertex lines; readPLYFaces reads
    // the face lists in a fixed form.
    if (type.starts_with("list ")) return true;
    float scale;
    // Vertex values are divided by this scale: floats stay as they are, while a uchar of 255
    // becomes 1.0 and one of 51 becomes 0.2.
    if (type.starts_with("float ")) scale = 1.0f;
    else if (type.starts_with("uchar ")) scale = 255.0f;
    else {
        YConsolePrint("YGLModelLoader warning: unsupported property type, skipping");
        header.columns.push_back(0);
        return true;
    }
    int kind = kindOfName(line.substr(kNameAt));
    if (kind < 0) YConsolePrint("YGLModelLoader warning: unsupported property name, skipping");
    if (kind < 0 || header.accepted >= kPLYMaxProperties) {
        // The column needs its entry even when it is not stored: its number still stands in every
        // vertex line, and without the 0 the values after it would land in the wrong places.
        header.columns.push_back(0);
        return true;
    }
    header.columns.push_back(scale);
    ++header.accepted;
    ++header.counts[kind];
    return true;
}

bool readElementLine(std::string_view line, PLYHeader& header)
{
    // The offsets follow the fixed words: "element " has 8 characters, "element vertex " 15 and
    // "element face " 13.
    constexpr size_t kKindAt = 8, kVertexCountAt = 15, kFaceCountAt = 13;
    if (line.size() > kKindAt && line.substr(kKindAt).starts_with("vertex ")) {
        return line.size() > kVertexCountAt && elementCount(line.substr(kVertexCountAt), header.vertexCount);
    }
    return line.size() > kFaceCountAt && elementCount(line.substr(kFaceCountAt), header.faceCount);
}

// The header lines from byte 21 on; false for a line too short for its fixed offsets, a bad
// count, or a header without its end line.
bool readPLYHeader(const uint8_t* bytes, size_t size, PLYHeader& header)
{
    size_t position = kPLYHeaderStart;
    while (position < size) {
        const void* feed = std::memchr(bytes + position, '\n', size - position);
        if (!feed) return false;
        size_t end = size_t(static_cast<const uint8_t*>(feed) - bytes);
        std::string_view line(reinterpret_cast<const char*>(bytes + position), end - position);
        position = end + 1;
        // This test has to come before the one on the first letter, as "end_header" starts with an
        // e too and would be taken for an element line.
        if (line == "end_header") {
            header.bodyStart = position;
            return true;
        }
        bool good = true;
        // The first letter decides; lines that start with other letters, such as "comment" or
        // "format", are passed over.
        if (line.starts_with('e')) good = readElementLine(line, header);
        else if (line.starts_with('p')) good = readPropertyLine(line, header);
        if (!good) return false;
        while (position < size && bytes[position] == '\n') ++position;
    }
    return false;
}

YGLModelSettings settingsFromCounts(const int32_t counts[], int32_t floatsPerVertex)
{
    YGLModelSettings settings;
    settings.floatsPerVertex = floatsPerVertex;
    for (int i = 0; i < YGLModelSettings::kKindCount; ++i) settings.componentCounts[i] = counts[i];
    return settings;
}

bool readPLYVertices(NumberReader& reader, const PLYHeader& header, std::vector<float>& vertices)
{
    // The size fits the loop exactly: `out` moves once for each column whose scale is not 0, and
    // there are header.accepted of those per vertex.
    vertices.resize(size_t(header.vertexCount) * header.accepted);
    float* out = vertices.data();
    double value;
    for (uint64_t v = 0; v < header.vertexCount; ++v)
        for (float scale : header.columns) {
            // The number is read even for a skipped column, so that the reader stays in step with
            // the columns.
            if (!reader.next(value)) return false;
            if (scale != 0) *out++ = float(value / scale);
        }
    return true;
}

bool readPLYFaces(NumberReader& reader, const PLYHeader& header, std::vector<uint32_t>& indices)
{
    indices.resize(size_t(header.faceCount) * 3);
    double value;
    // Each face takes four numbers, its own count and three corners: "3 0 1 2" stores 0, 1, 2.
    for (size_t face = 0; face < header.faceCount; ++face) {
        if (!reader.next(value)) return false; // the face's own vertex count, not used
        for (size_t corner = 0; corner < 3; ++corner) {
            if (!reader.next(value)) return false;
            // The range is tested on the double, because casting a negative or too large one to
            // uint32_t is undefined. A fraction is cut off by the cast.
            if (!(value >= 0) || value >= double(header.vertexCount)) return false;
            indices[face * 3 + corner] = uint32_t(value);
        }
    }
    return true;
}

// --- 3D Studio.

enum : uint16_t {
    kMainChunk = 0x4D4D,
    kEditorChunk = 0x3D3D,
    kObjectChunk = 0x4000,
    kMeshChunk = 0x4100,
    kVertexListChunk = 0x4110,
    kFaceListChunk = 0x4120,
    kTexCoordChunk = 0x4140,
};

// A 16-bit id and a 32-bit length; the length includes these six bytes.
constexpr size_t kChunkHeader = 6;
// The closing zero counts too, so a name has at most 19 characters.
constexpr size_t kMaxObjectName = 20;
constexpr int kMaxChunkDepth = 16;

struct Mesh3DS {
    std::vector<float> positions;
    std::vector<float> texCoords;
    std::vector<uint32_t> indices;
    bool hasVertices = false;
    bool hasFaces = false;
};

bool walkChunks(const ByteCursor& all, size_t begin, size_t end, int depth, Mesh3DS& mesh);

// A count and then `count` records of `recordSize` bytes, all inside the chunk body.
bool countedRecords(const ByteCursor& all, size_t begin, size_t end, size_t recordSize, uint16_t& count)
{
    if (end - begin < 2) return false;
    count = all.u16At(begin);
    // A list of 4 positions has records of 12 bytes and needs a body of at least 2 + 48 = 50
    // bytes. Bytes beyond the records are ignored.
    return uint64_t(count) * recordSize <= end - begin - 2;
}

bool readFloatList(const ByteCursor& all, size_t begin, size_t end, size_t components, std::vector<float>& out)
{
    uint16_t count;
    if (!countedRecords(all, begin, end, components * 4, count)) return false;
    out.resize(size_t(count) * components);
    for (size_t i = 0; i < out.size(); ++i) out[i] = all.floatAt(begin + 2 + 4 * i);
    return true;
}

// Only the first face list that holds faces counts; later ones are skipped.
bool readFaceList(const ByteCursor& all, size_t begin, size_t end, Mesh3DS& mesh)
{
    if (mesh.hasFaces) return true;
    uint16_t count;
    // A face record has 8 bytes: three 16-bit corners, which are read, and two more bytes, which
    // are stepped over.
    if (!countedRecords(all, begin, end, 8, count)) return false;
    mesh.indices.resize(size_t(count) * 3);
    for (size_t face = 0; face < count; ++face)
        for (size_t corner = 0; corner < 3; ++corner)
            mesh.indices[face * 3 + corner] = all.u16At(begin + 2 + face * 8 + corner * 2);
    // An empty list leaves the flag off, so a later list can still supply the faces.
    mesh.hasFaces = count > 0;
    return true;
}

bool readChunk(const ByteCursor& all, uint16_t id, size_t begin, size_t end, int depth, Mesh3DS& mesh)
{
    switch (id) {
    case kMainChunk:
    case kEditorChunk:
    case kMeshChunk:
        // These chunks hold only other chunks, so their body is walked one level deeper.
        return walkChunks(all, begin, end, depth + 1, mesh);
    case kObjectChunk: {
        size_t limit = std::min(end, begin + kMaxObjectName);
        // The search for the zero stops at the end of the chunk when that comes before the name
        // limit; child chunks start right after the zero.
        const void* zero = std::memchr(all.bytes + begin, 0, limit - begin);
        if (!zero) return false;
        size_t inside = size_t(static_cast<const uint8_t*>(zero) - all.bytes) + 1;
        return walkChunks(all, inside, end, depth + 1, mesh);
    }
    case kVertexListChunk:
        mesh.hasVertices = true;
        return readFloatList(all, begin, end, 3, mesh.positions);
    case kTexCoordChunk:
        return readFloatList(all, begin, end, 2, mesh.texCoords);
    case kFaceListChunk:
        return readFaceList(all, begin, end, mesh);
    default:
        // An unknown chunk is no error; walkChunks steps over it by its length.
        return true;
    }
}

// The chunks of [begin, end): each at least a header long and inside its parent. Fewer bytes
// than a header at the end are left alone.
bool walkChunks(const ByteCursor& all, size_t begin, size_t end, int depth, Mesh3DS& mesh)
{
    // Limits the recursion, since a nested chunk can cost as little as its six header bytes and a
    // file could otherwise nest them deep enough to exhaust the stack.
    if (depth > kMaxChunkDepth) return false;
    size_t position = begin;
    while (end - position >= kChunkHeader) {
        uint16_t id = all.u16At(position);
        uint32_t length = all.u32At(position + 2);
        // A length of 0 would leave the position where it is and loop forever. The upper limit
        // keeps position at or below end, which the unsigned subtraction in the loop condition
        // relies on.
        if (length < kChunkHeader || length > end - position) return false;
        if (!readChunk(all, id, position + kChunkHeader, position + length, depth, mesh)) return false;
        position += length;
    }
    return true;
}

// Each vertex gets the sum of the area-weighted normals of its triangles, made unit length.
void smoothNormals(std::vector<float>& vertices, const std::vector<uint32_t>& indices)
{
    constexpr size_t kFloats = 8, kNormal = 3;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        // Nothing is checked here: load3DSModel has already compared the indices with the vertex
        // count.
        const float* p0 = &vertices[indices[t] * kFloats];
        const float* p1 = &vertices[indices[t + 1] * kFloats];
        const float* p2 = &vertices[indices[t + 2] * kFloats];
        float a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        float b[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
        // For corners (0,0,0), (1,0,0), (0,1,0), a is (-1,1,0) and b is (-1,0,0), which gives
        // (0,0,1): counter-clockwise triangles face the viewer.
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        for (size_t corner = 0; corner < 3; ++corner)
            for (size_t axis = 0; axis < 3; ++axis) vertices[indices[t + corner] * kFloats + kNormal + axis] += n[axis];
    }
    for (size_t v = 0; v < vertices.size(); v += kFloats) {
        float* n = &vertices[v + kNormal];
        float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A vertex without triangles, or with normals that cancel out, keeps a zero normal;
        // dividing by 0 would give NaN.
        if (length > 0)
            for (size_t axis = 0; axis < 3; ++axis) n[axis] /= length;
    }
}

std::vector<float> verticesOf3DS(const Mesh3DS& mesh)
{
    size_t count = mesh.positions.size() / 3;
    // Texture coordinates are used for all vertices or for none: with fewer pairs than vertices
    // they stay 0.
    bool textured = mesh.texCoords.size() >= count * 2;
    // Each vertex has the position in floats 0 to 2, the normal in 3 to 5 and the texture
    // coordinates in 6 and 7. The zeros matter, because smoothNormals adds onto the normal.
    std::vector<float> vertices(count * 8, 0.0f);
    for (size_t v = 0; v < count; ++v) {
        std::memcpy(&vertices[v * 8], &mesh.positions[v * 3], 3 * sizeof(float));
        if (textured) std::memcpy(&vertices[v * 8 + 6], &mesh.texCoords[v * 2], 2 * sizeof(float));
    }
    smoothNormals(vertices, mesh.indices);
    return vertices;
}

} // namespace

bool YGLModelLoader::isUsableLayout(const YGLModelSettings& settings)
{
    if (settings.floatsPerVertex <= 0 || settings.attributeSets < 1 || settings.attributeSets > 3) return false;
    if (settings.setPadding < 0) return false;
    int64_t components = 0;
    for (int32_t count : settings.componentCounts) {
        if (count < 0 || count > 4) return false;
        components += count;
    }
    // The components may leave floats of a vertex unused but must not exceed them: 3 + 3 + 2 fits
    // into 8 floats and is refused for 7.
    return components <= settings.floatsPerVertex;
}

YSmartPtr<YGLModel> YGLModelLoader::loadModel(const YData* data)
{
    if (!data || data->length() == 0) return nullptr;
    const uint8_t* bytes = bytesOf(data);
    // The length is tested first, so that memcmp does not read past the end of very short data.
    if (data->length() >= 3 && std::memcmp(bytes, "Y3D", 3) == 0) return loadBinaryModel(data);
    if (data->length() >= 4 && std::memcmp(bytes, "ply\n", 4) == 0) return loadPLYModel(data);
    return load3DSModel(data);
}

YSmartPtr<YGLModel> YGLModelLoader::loadBinaryModel(const YData* data)
{
    // The header is 3 signature bytes, 4 for the index kind, 64 of settings and two 4-byte counts:
    // 79 in all.
    if (!data || data->length() < kY3DHeaderSize) return nullptr;
    ByteCursor cursor{bytesOf(data), size_t(data->length())};
    if (std::memcmp(cursor.bytes, "Y3D", 3) != 0) return nullptr;
    int32_t indexKind = int32_t(cursor.u32At(3));
    YGLModelSettings settings = readSettings(cursor, 7);
    if (!isUsableLayout(settings)) return nullptr;
    uint32_t vertexCount = cursor.u32At(71);
    uint32_t indexCount = cursor.u32At(75);
    cursor.position = kY3DHeaderSize;
    uint64_t floatCount = uint64_t(vertexCount) * uint64_t(settings.floatsPerVertex);
    // Only kind 2 means 16-bit indices; any other value is read as 32-bit.
    uint64_t indexSize = indexKind == 2 ? 2 : 4;
    if (!cursor.has(floatCount * 4) || cursor.remaining() - floatCount * 4 < uint64_t(indexCount) * indexSize)
        return nullptr;
    YGLBBox box;
    std::vector<float> vertices = copyVertices(cursor.bytes + cursor.position, vertexCount, settings, box);
    cursor.position += size_t(floatCount) * 4;
    std::vector<uint32_t> indices;
    if (indexSize == 4) {
        if (!copyIndices(cursor.bytes + cursor.position, indexCount, vertexCount, indices)) return nullptr;
    } else {
        indices.resize(indexCount);
        // The 16-bit indices are widened one by one, as the model takes 32-bit ones.
        for (uint32_t i = 0; i < indexCount; ++i) indices[i] = cursor.u16At(cursor.position + 2 * size_t(i));
        if (!indicesBelow(indices, vertexCount)) return nullptr;
    }
    // The box was gathered while the vertices were copied, so it is passed along with them.
    return YGLModel::createAdoptingWithBox(std::move(vertices), std::move(indices), box, settings);
}

YSmartPtr<YGLModel> YGLModelLoader::loadPLYModel(const YData* data)
{
    if (!data || data->length() < 4) return nullptr;
    const uint8_t* bytes = bytesOf(data);
    size_t size = size_t(data->length());
    if (std::memcmp(bytes, "ply\n", 4) != 0) return nullptr;
    PLYHeader header;
    // Without a stored column a vertex would have no floats, so such a header is refused.
    if (!readPLYHeader(bytes, size, header) || header.accepted == 0) return nullptr;
    // Every number takes a character and a separator but the last: counts beyond that cannot
    // be in the data, and are refused before anything is allocated for them.
    uint64_t numbers = header.vertexCount * header.columns.size() + header.faceCount * 4;
    if (numbers > (size - header.bodyStart + 1) / 2) return nullptr;
    NumberReader reader{bytes, size, header.bodyStart};
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    if (!readPLYVertices(reader, header, vertices) || !readPLYFaces(reader, header, indices)) return nullptr;
    YGLModelSettings settings = settingsFromCounts(header.counts, int32_t(header.accepted));
    return YGLModel::createAdopting(std::move(vertices), std::move(indices), true, settings);
}

YSmartPtr<YGLModel> YGLModelLoader::load3DSModel(const YData* data)
{
    if (!data || data->length() == 0) return nullptr;
    ByteCursor cursor{bytesOf(data), size_t(data->length())};
    Mesh3DS mesh;
    // hasVertices says that a vertex list was met, even an empty one; data without such a list
    // gives null.
    if (!walkChunks(cursor, 0, cursor.size, 0, mesh) || !mesh.hasVertices) return nullptr;
    // This has to wait for the whole walk, since a face list may come before the vertices, and has
    // to precede verticesOf3DS, which uses the indices unchecked.
    if (!indicesBelow(mesh.indices, mesh.positions.size() / 3)) return nullptr;
    YGLModelSettings settings;
    // The layout must match the stride and offsets that verticesOf3DS and smoothNormals use.
    settings.floatsPerVertex = 8;
    settings.componentCounts[YGLModelSettings::kVertex] = 3;
    settings.componentCounts[YGLModelSettings::kNormal] = 3;
    settings.componentCounts[YGLModelSettings::kTexCoord] = 2;
    // The vertices are built before the indices are moved away, because the normals are computed
    // from mesh.indices.
    std::vector<float> vertices = verticesOf3DS(mesh);
    return YGLModel::createAdopting(std::move(vertices), std::move(mesh.indices), true, settings);
}
