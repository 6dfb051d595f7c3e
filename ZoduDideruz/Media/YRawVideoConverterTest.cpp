/*
 * Checks the converter against numpy's evaluation of the same formulas, against its own plain code
 * with the vector code turned off, and against small pictures whose layouts are worked out by
 * hand. The source planes of the picture tests have pitches wider than their rows, so that mixing
 * up width and pitch shows. The sample test builds typed samples, passes them through
 * convertSample and reads back attributes, lengths and a few bytes, using one converter for first
 * one direction and then the other.
 */
#include "ZoduDideruz/Media/YRawVideoConverter.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A YV12 picture of odd-sized planes with padding at the end of every row.
struct RawVideoTestPicture {
    // The chroma planes are 9 samples wide and 3 rows high. The Y plane takes 120 bytes, U runs
    // from 120 to 155 and V from 156 to 191, 192 bytes in all. The Python script repeats these
    // sizes, pitches and offsets as literals, so a change here has to be made there too.
    int32_t width = 18;
    int32_t height = 6;
    int32_t yPitch = 20;
    int32_t chromaPitch = 12;
    int64_t uOffset = 20 * 6;
    int64_t vOffset = 20 * 6 + 12 * 3;
    Bytes bytes = halvane::test::patternBytes(size_t(20 * 6 + 2 * 12 * 3), 7);
};

// numpy's evaluation of the formulas: prints the hex of 2VUY, RGB565, XRGB and XBGR pixels
// (little-endian words), one per line.
const char* const kRawVideoTestNumpy = R"PY(
import sys, numpy as np
w, h, yp, cp, uo, vo = 18, 6, 20, 12, 120, 156
d = np.frombuffer(open(sys.argv[1], "rb").read(), dtype=np.uint8).astype(np.int64)
Y = d[:yp * h].reshape(h, yp)[:, :w]
U = d[uo:uo + cp * (h // 2)].reshape(h // 2, cp)[:, :w // 2]
V = d[vo:vo + cp * (h // 2)].reshape(h // 2, cp)[:, :w // 2]
Uf = np.repeat(np.repeat(U, 2, axis=0), 2, axis=1)
Vf = np.repeat(np.repeat(V, 2, axis=0), 2, axis=1)
uyvy = np.zeros((h, w * 2), dtype=np.uint8)
uyvy[:, 0::4] = np.repeat(U, 2, axis=0)
uyvy[:, 1::4] = Y[:, 0::2]
uyvy[:, 2::4] = np.repeat(V, 2, axis=0)
uyvy[:, 3::4] = Y[:, 1::2]
cb, cr = Uf - 128, Vf - 128
def clamp(x):
    return np.clip(x, 0, 0xFFFF)
R = clamp(256 * Y + 292 * cr - 4096)
G = clamp(256 * Y - 100 * cb - 148 * cr - 4096)
B = clamp(256 * Y + 519 * cb - 4096)
rgb565 = ((R & 0xF800) | ((G // 32) & 0x07E0) | (B >> 11)).astype("<u2")
xrgb = ((R >> 8) << 16 | (G >> 8) << 8 | (B >> 8)).astype("<u4")
xbgr = ((B >> 8) << 16 | (G >> 8) << 8 | (R >> 8)).astype("<u4")
for a in (uyvy, rgb565, xrgb, xbgr):
    print(a.tobytes().hex())
)PY";

TEST(YRawVideoConverter, PictureConversionsEqualNumpy)
{
    HALVANE_REQUIRE_TOOL("python3");
    RawVideoTestPicture picture;
    const std::string theirs = halvane::test::runPython(kRawVideoTestNumpy, picture.bytes);
    auto converter = YRawVideoConverter::create();
    const uint8_t* base = picture.bytes.data();
    // Rows are packed without padding, 36 bytes each, because the array numpy prints has none
    // either.
    Bytes uyvy(size_t(picture.width * 2 * picture.height));
    converter->convertYV12To2vuy(picture.width, picture.height, base, picture.yPitch, base + picture.uOffset,
                                 base + picture.vOffset, picture.chromaPitch, uyvy.data(), picture.width * 2);
    const size_t pixels = size_t(picture.width * picture.height);
    std::vector<uint16_t> rgb565(pixels);
    std::vector<uint32_t> xrgb(pixels);
    std::vector<uint32_t> xbgr(pixels);
    converter->convertYV12ToRGB565(base, picture.width, picture.height, 0, picture.yPitch, picture.uOffset,
                                   picture.vOffset, picture.chromaPitch, rgb565.data());
    converter->convertYV12ToXRGB(base, picture.width, picture.height, 0, picture.yPitch, picture.uOffset,
                                 picture.vOffset, picture.chromaPitch, xrgb.data());
    converter->convertYV12ToXBGR(base, picture.width, picture.height, 0, picture.yPitch, picture.uOffset,
                                 picture.vOffset, picture.chromaPitch, xbgr.data());
    // hex is given byte counts, hence the factors 2 and 4. It sees the words as they lie in
    // memory, so the comparison with numpy's little-endian output holds on a little-endian
    // machine. The line breaks stand for those that print adds, and trimmed drops the last one.
    const std::string ours = halvane::test::hex(uyvy.data(), uyvy.size()) + "\n" +
                             halvane::test::hex(rgb565.data(), rgb565.size() * 2) + "\n" +
                             halvane::test::hex(xrgb.data(), xrgb.size() * 4) + "\n" +
                             halvane::test::hex(xbgr.data(), xbgr.size() * 4);
    EXPECT_EQ(ours, halvane::test::trimmed(theirs));

    // Back from 2VUY: every plane as it was (the odd row's chroma is kept, and both rows carry
    // the same chroma here).
    Bytes back(picture.bytes.size(), 0);
    converter->convert2vuyToYV12(uyvy.data(), picture.width * 2, picture.width, picture.height, back.data(), 0,
                                 picture.yPitch, picture.uOffset, picture.vOffset, picture.chromaPitch);
    // Only the picture's own bytes are compared: the conversion leaves the row padding of back at
    // 0, while the source has pattern bytes there.
    for (int32_t row = 0; row < picture.height; ++row)
        for (int32_t x = 0; x < picture.width; ++x)
            ASSERT_EQ(back[size_t(row * picture.yPitch + x)], picture.bytes[size_t(row * picture.yPitch + x)]);
    for (int64_t plane : {picture.uOffset, picture.vOffset})
        for (int32_t row = 0; row < picture.height / 2; ++row)
            for (int32_t k = 0; k < picture.width / 2; ++k)
                ASSERT_EQ(back[size_t(plane + row * picture.chromaPitch + k)],
                          picture.bytes[size_t(plane + row * picture.chromaPitch + k)]);
}

TEST(YRawVideoConverter, VectorRGBEqualsPortable)
{
    // Widths below, at and between the vector steps; odd heights share the last chroma row. The
    // second seed's picture holds only extreme bytes, where the clamps act.
    for (int32_t width : {1, 15, 16, 17, 33, 64, 71}) {
        for (uint32_t seed : {3u, 4u}) {
            SCOPED_TRACE(std::to_string(width) + " seed " + std::to_string(seed));
            // Five rows need three chroma rows, the last of them read by row 4 alone. At width 17
            // the luma pitch is 20 and the chroma pitch 14, so U starts at 100, V at 142 and the
            // planes end at 184.
            const int32_t height = 5, yPitch = width + 3, chromaPitch = (width + 1) / 2 + 5;
            const int64_t uOffset = int64_t(yPitch) * height, vOffset = uOffset + int64_t(chromaPitch) * 3;
            Bytes planes = halvane::test::patternBytes(size_t(vOffset + chromaPitch * 3), seed);
            // Maps about a third of the byte values to each of 0, 255 and 128. Luma 0 with neutral
            // chroma gives -4096, clamped to 0; luma 255 with u = 255 gives blue 61184 + 65913 =
            // 127097, clamped to 65535.
            if (seed == 4u)
                for (uint8_t& b : planes) b = b < 86 ? 0 : (b < 172 ? 255 : 128);
            for (bool bgr : {false, true}) {
                std::vector<uint32_t> fast(size_t(width * height)), plain(fast.size());
                for (bool portable : {false, true}) {
                    // Built directly rather than through create, so that a registered
                    // implementation cannot take the place of the code being compared.
                    auto converter = YMake<YRawVideoConverter>();
                    converter->setPortable(portable);
                    uint32_t* out = portable ? plain.data() : fast.data();
                    if (bgr)
                        converter->convertYV12ToXBGR(planes.data(), width, height, 0, yPitch, uOffset, vOffset,
                                                     chromaPitch, out);
                    else
                        converter->convertYV12ToXRGB(planes.data(), width, height, 0, yPitch, uOffset, vOffset,
                                                     chromaPitch, out);
                }
                // Whole pictures are compared, so a difference at the point where the plain loop
                // takes over from the vector code shows as well.
                EXPECT_EQ(fast, plain) << (bgr ? "XBGR" : "XRGB");
            }
        }
    }
}

TEST(YRawVideoConverter, SplitsInterleavedChroma)
{
    // Two rows of three pairs with a pitch of 7 bytes (stepped as 6), into planes of pitch 4.
    const Bytes uv = {1, 2, 3, 4, 5, 6, 99, 7, 8, 9, 10, 11, 12};
    Bytes u(8, 0);
    Bytes v(8, 0);
    YRawVideoConverter::create()->splitUVPlane(uv.data(), 7, 6, 4, u.data(), v.data(), 4);
    // The second row starts at index 6, on the 99, so U gets 99, 8, 10 and V gets 7, 9, 11. The
    // final 12 is not read, and the fourth byte of each output row keeps its 0 because only three
    // pairs are written.
    EXPECT_EQ(u, (Bytes{1, 3, 5, 0, 99, 8, 10, 0}));
    EXPECT_EQ(v, (Bytes{2, 4, 6, 0, 7, 9, 11, 0}));
}

TEST(YRawVideoConverter, InputTypesChooseTheDirection)
{
    auto converter = YRawVideoConverter::create();
    EXPECT_EQ(converter->setInputType(YMediaType::videoType(kYMediaFormatYV12).get())->format(), kYMediaFormat2VUY);
    EXPECT_EQ(converter->setInputType(YMediaType::videoType(kYMediaFormat2VUY).get())->format(), kYMediaFormatYV12);
    // NV12 has no counterpart in this converter, so nothing is returned, as for a null type.
    EXPECT_FALSE(converter->setInputType(YMediaType::videoType(kYMediaFormatNV12).get()));
    EXPECT_FALSE(converter->setInputType(nullptr));
    // A new converter has no input type, so convertSample returns null before it looks at the
    // picture, although the sample has a type of its own.
    auto fresh = YRawVideoConverter::create();
    auto sample = YMediaSample::sampleWithBytes(YMediaType::videoType(kYMediaFormatYV12).get(), "ab", 2, 0, nullptr, -1);
    EXPECT_FALSE(fresh->convertSample(sample.get()));
}

YSmartPtr<YMediaSample> rawVideoTest2vuySample(int32_t width, int32_t height, int32_t pitch, const Bytes& bytes)
{
    auto type = YMutableMediaType::videoType(kYMediaFormat2VUY);
    type->setIntAttribute(kYMediaAttributeWidth, width);
    type->setIntAttribute(kYMediaAttributeHeight, height);
    type->setIntAttribute(kYMediaAttributePitch, pitch);
    // Flags of 0x8 and a time of 1.0 differ from what the converter gives its output, so a test
    // can tell whether they were carried over.
    return YMediaSample::sampleWithBytes(type.get(), bytes.data(), bytes.size(), 0x8, nullptr, 1.0);
}

TEST(YRawVideoConverter, WholeSamplesLayOutTheirPlanes)
{
    auto converter = YRawVideoConverter::create();
    ASSERT_TRUE(converter->setInputType(YMediaType::videoType(kYMediaFormat2VUY).get()));
    struct Case {
        // The expected numbers follow the Y, U, V order. In the 2 x 3 case three luma rows of 4
        // bytes put U at 12, two chroma rows of 4 bytes put V at 20, and two more end the picture
        // at 28.
        int32_t width, height;
        int64_t yPitch, uOffset, chromaPitch, vOffset, size;
    } cases[] = {{10, 4, 12, 48, 8, 64, 80}, {2, 2, 4, 8, 4, 12, 16}, {2, 3, 4, 12, 4, 20, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 100 + c.height);
        // Four bytes for each pixel pair: width 10 gives a pitch of 20.
        const int32_t pitch = 4 * ((c.width + 1) / 2);
        const Bytes input = halvane::test::patternBytes(size_t(pitch * c.height), 3);
        YSmartPtr<YMediaSample> out = converter->convertSample(rawVideoTest2vuySample(c.width, c.height, pitch, input).get());
        ASSERT_TRUE(out);
        const YMediaType* type = out->mediaType();
        EXPECT_EQ(type->format(), kYMediaFormatYV12);
        EXPECT_EQ(type->longAttribute(kYMediaAttributeYOffset), 0);
        EXPECT_EQ(type->longAttribute(kYMediaAttributeYPitch), c.yPitch);
        EXPECT_EQ(type->longAttribute(kYMediaAttributeUOffset), c.uOffset);
        EXPECT_EQ(type->longAttribute(kYMediaAttributeUPitch), c.chromaPitch);
        EXPECT_EQ(type->longAttribute(kYMediaAttributeVOffset), c.vOffset);
        EXPECT_EQ(type->longAttribute(kYMediaAttributeVPitch), c.chromaPitch);
        EXPECT_EQ(out->length(), uint64_t(c.size));
        // The input had time 1.0 and flags 0x8; neither reaches the output.
        EXPECT_EQ(out->time(), -1.0);
        EXPECT_EQ(out->flags(), 0u);
        // The last row's chroma lands in the last chroma row, inside its own plane.
        const uint8_t* bytes = out->bytes();
        // The division comes first and picks the chroma row: height 4 gives row 1 at 8 bytes,
        // height 3 gives row 1 at 4 bytes, and height 2 stays in row 0.
        const int64_t lastChroma = (c.height - 1) / 2 * c.chromaPitch;
        // In packed rows U is byte 0 and V is byte 2 of a pair, so these two checks follow the
        // first pair of the last row.
        EXPECT_EQ(bytes[c.uOffset + lastChroma], input[size_t(pitch * (c.height - 1))]);
        EXPECT_EQ(bytes[c.vOffset + lastChroma], input[size_t(pitch * (c.height - 1) + 2)]);
        // The second picture row overwrites the chroma of the first, so the first V byte comes
        // from row 1 when there is one.
        EXPECT_EQ(bytes[c.vOffset], input[size_t(c.height > 1 ? pitch + 2 : 2)]);
    }
    // A pitch under the row or bytes short of the picture give nothing.
    EXPECT_FALSE(converter->convertSample(rawVideoTest2vuySample(4, 2, 4, Bytes(16)).get()));
    // Two rows of 8 bytes need 16, one more than the sample has. In the check before it, the pitch
    // of 4 is below the 8 bytes of a row.
    EXPECT_FALSE(converter->convertSample(rawVideoTest2vuySample(4, 2, 8, Bytes(15)).get()));
    // Here the bytes would be enough, but a width of 0 is refused before they are checked.
    EXPECT_FALSE(converter->convertSample(rawVideoTest2vuySample(0, 2, 8, Bytes(16)).get()));

    // YV12 to 2VUY: rows of 2 × width rounded up to 16 bytes.
    ASSERT_TRUE(converter->setInputType(YMediaType::videoType(kYMediaFormatYV12).get()));
    // The planes lie as in the numpy test, and the type's attributes tell the converter where,
    // since a YV12 input may have any layout that fits in its bytes.
    RawVideoTestPicture picture;
    auto type = YMutableMediaType::videoType(kYMediaFormatYV12);
    type->setIntAttribute(kYMediaAttributeWidth, picture.width);
    type->setIntAttribute(kYMediaAttributeHeight, picture.height);
    type->setIntAttribute(kYMediaAttributeYOffset, 0);
    type->setIntAttribute(kYMediaAttributeYPitch, picture.yPitch);
    type->setLongAttribute(kYMediaAttributeUOffset, picture.uOffset);
    type->setIntAttribute(kYMediaAttributeUPitch, picture.chromaPitch);
    type->setLongAttribute(kYMediaAttributeVOffset, picture.vOffset);
    type->setIntAttribute(kYMediaAttributeVPitch, picture.chromaPitch);
    auto yv12 = YMediaSample::sampleWithBytes(type.get(), picture.bytes.data(), picture.bytes.size(), 0, nullptr, -1);
    YSmartPtr<YMediaSample> packed = converter->convertSample(yv12.get());
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->mediaType()->format(), kYMediaFormat2VUY);
    EXPECT_EQ(packed->mediaType()->intAttribute(kYMediaAttributeWidth), picture.width);
    // 18 pixels take 36 bytes, rounded up to 48, so six rows make 288 bytes.
    EXPECT_EQ(packed->length(), uint64_t(48 * picture.height));
    // Byte 49 is the first luma byte of the second output row, after its U byte; in the source
    // that is the start of the second luma row, at 20.
    EXPECT_EQ(packed->bytes()[48 + 1], picture.bytes[size_t(picture.yPitch)]);
    // Dropping 4 bytes leaves 188, while the last V row ends at 156 + 2 * 12 + 9 = 189. Dropping 3
    // would cut off padding alone and still pass.
    auto cut = YMediaSample::sampleWithBytes(type.get(), picture.bytes.data(), picture.bytes.size() - 4, 0, nullptr, -1);
    EXPECT_FALSE(converter->convertSample(cut.get()));
}

} // namespace
