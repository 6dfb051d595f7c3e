/*
 * Checks that the canvas hands its drawing calls on to the bitmap's drawing interface unchanged,
 * and that it does nothing when there is none. A recording bitmap acts as both target and drawing
 * interface and stores every call as a line of text. One helper calls the forwarders, and both
 * tests use it: the first with real arguments against the recorder, the second with null ones
 * against a plain bitmap. The first test also follows the bitmap's reference count to see what the
 * canvas holds on to.
 */
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/MBitmapDrawing.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A bitmap with a drawing interface that records every call with its arguments.
class RecordingBitmap : public YBitmapGeneric, public MBitmapDrawing {
    Y_IMPLEMENTS_INTERFACES()
public:
    // The canvas asks the bitmap for its drawing interface by name. The pointer is moved to the
    // MBitmapDrawing part of the object before it becomes untyped; without that step it would
    // point at the wrong base.
    void* cast(YClassName name) const override
    {
        if (name == MBitmapDrawing::kClassName)
            return const_cast<MBitmapDrawing*>(static_cast<const MBitmapDrawing*>(this));
        return YBitmapGeneric::cast(name);
    }

    // The fold puts a space before each argument, from left to right, so record("moveTo", x, y)
    // with 1 and 2 stores "moveTo 1 2". Arguments need only a stream operator.
    template <class... Args> void record(const char* name, const Args&... args)
    {
        std::ostringstream line;
        line << name;
        ((line << ' ' << args), ...);
        calls.push_back(line.str());
    }
    // Commas keep the four numbers together as one argument, as in "fillRect 5,6,7,8".
    static std::string rect(YRect r)
    {
        std::ostringstream s;
        s << r.x << ',' << r.y << ',' << r.width << ',' << r.height;
        return s.str();
    }
    // As a const void pointer an object is printed by its address, so the tests compare identity
    // and not contents.
    static const void* ptr(const void* p) { return p; }

    void setFillColor(const YColor* c) override { record("setFillColor", ptr(c)); }
    void setStrokeColor(const YColor* c) override { record("setStrokeColor", ptr(c)); }
    void setTextColor(const YColor* c) override { record("setTextColor", ptr(c)); }
    void setTextFlag(bool flag) override { record("setTextFlag", flag); }
    void setLineWidth(float w) override { record("setLineWidth", w); }
    void setLineDash(const float* lengths, int32_t count) override
    {
        // The lengths are recorded by address only; their values are not looked at.
        record("setLineDash", ptr(lengths), count);
    }
    void setTransform(const YGLMatrix4& m) override { record("setTransform", ptr(&m)); }
    void drawCircle(double x, double y, double r) override { record("drawCircle", x, y, r); }
    void fillCircle(double x, double y, double r) override { record("fillCircle", x, y, r); }
    void strokeCircle(double x, double y, double r) override { record("strokeCircle", x, y, r); }
    void drawLine(double a, double b, double c, double d) override { record("drawLine", a, b, c, d); }
    void strokeArc(bool cw, double x, double y, double r, double s, double e) override
    {
        record("strokeArc", cw, x, y, r, s, e);
    }
    void drawRect(YRect r) override { record("drawRect", rect(r)); }
    void fillRect(YRect r) override { record("fillRect", rect(r)); }
    void strokeRect(YRect r) override { record("strokeRect", rect(r)); }
    void fillRoundedRect(YRect r, double radius) override { record("fillRoundedRect", rect(r), radius); }
    void strokeRoundedRect(YRect r, double radius) override { record("strokeRoundedRect", rect(r), radius); }
    void moveTo(double x, double y) override { record("moveTo", x, y); }
    void lineTo(double x, double y) override { record("lineTo", x, y); }
    void addCircle(double x, double y, double r) override { record("addCircle", x, y, r); }
    void addRect(YRect r) override { record("addRect", rect(r)); }
    void addRoundedRect(YRect r, double radius) override { record("addRoundedRect", rect(r), radius); }
    void addArc(bool cw, double x, double y, double r, double s, double e) override
    {
        record("addArc", cw, x, y, r, s, e);
    }
    void closePath() override { record("closePath"); }
    void fillPath() override { record("fillPath"); }
    void fillPathWithGradient(YPoint s, YPoint e, const YArray* colors,
                              const YTRawArray<float>& locations) override
    {
        record("fillPathWithGradient", s.x, s.y, e.x, e.y, ptr(colors), ptr(&locations));
    }
    void strokePath() override { record("strokePath"); }
    void beginPath() override { record("beginPath"); }
    void drawText(const YString* t, const YFont* f, int32_t a, int32_t l, YRect r) override
    {
        record("drawText", ptr(t), ptr(f), a, l, rect(r));
    }
    void drawTextAtPoint(const YString* t, const YFont* f, double x, double y) override
    {
        record("drawTextAtPoint", ptr(t), ptr(f), x, y);
    }
    void drawAttributedTextAtPoint(const YAttributedString* t, double x, double y) override
    {
        record("drawAttributedTextAtPoint", ptr(t), x, y);
    }
    YSize sizeOfText(const YString* t, const YFont* f, int32_t l, YSize c) override
    {
        record("sizeOfText", ptr(t), ptr(f), l, c.width, c.height);
        // A fixed answer that is unlikely by chance, so the test can tell that the result came
        // back through the canvas.
        return YSize{12, 34};
    }
    YRect imageBoundsOfText(const YString* t, const YFont* f) override
    {
        record("imageBoundsOfText", ptr(t), ptr(f));
        return YRect{1, 2, 3, 4};
    }
    void glyphAdvances(const YString* t, const YFont* f, YTRawArray<double>& advances) override
    {
        // The array is left empty; what counts is that the caller's own array arrives.
        record("glyphAdvances", ptr(t), ptr(f), ptr(&advances));
    }
    void glyphMetrics(uint16_t c, const YFont* f, int32_t* first, float* width, int32_t* second) override
    {
        record("glyphMetrics", c, ptr(f), ptr(first), ptr(width), ptr(second));
    }

    std::vector<std::string> calls;
};

// Every forwarder, called with distinctive arguments; `p` stands in for the object pointers.
void callEverything(YBitmapCanvas& canvas, const YColor* color, const YString* text, const YArray* array,
                    YTRawArray<float>& locations, YTRawArray<double>& advances, const float* dash)
{
    const YGLMatrix4& matrix = *reinterpret_cast<const YGLMatrix4*>(dash);
    canvas.setFillColor(color);
    canvas.setStrokeColor(color);
    canvas.setTextColor(color);
    canvas.setTextFlag(true);
    canvas.setLineWidth(2.5f);
    canvas.setLineDash(dash, 3);
    canvas.setTransform(matrix);
    canvas.drawCircle(1, 2, 3);
    canvas.fillCircle(4, 5, 6);
    canvas.strokeCircle(7, 8, 9);
    canvas.drawLine(1, 2, 3, 4);
    canvas.strokeArc(true, 1, 2, 3, 0.5, 1.5);
    canvas.drawRect(YRect{1, 2, 3, 4});
    canvas.fillRect(YRect{5, 6, 7, 8});
    canvas.strokeRect(YRect{9, 10, 11, 12});
    canvas.fillRoundedRect(YRect{1, 1, 2, 2}, 0.25);
    canvas.strokeRoundedRect(YRect{3, 3, 4, 4}, 0.75);
    canvas.moveTo(1, 2);
    canvas.lineTo(3, 4);
    canvas.addCircle(5, 6, 7);
    canvas.addRect(YRect{1, 2, 3, 4});
    canvas.addRoundedRect(YRect{1, 2, 3, 4}, 5);
    canvas.addArc(false, 1, 2, 3, 4, 5);
    canvas.closePath();
    canvas.fillPath();
    canvas.fillPathWithGradient(YPoint{0, 0.5}, YPoint{1, 0.25}, array, locations);
    canvas.strokePath();
    canvas.beginPath();
    // The font is null throughout, which works because the recorder only notes the address.
    canvas.drawText(text, nullptr, 2, 5, YRect{1, 2, 3, 4});
    canvas.drawTextAtPoint(text, nullptr, 10, 20);
    canvas.glyphAdvances(text, nullptr, advances);
    // The recorder does not fill these in, so they stay 0; they only provide addresses to pass on.
    int32_t first = 0, second = 0;
    float width = 0;
    canvas.glyphMetrics(0x41, nullptr, &first, &width, &second);
}

TEST(YBitmapCanvasDrawing, ForwardersPassTheirArgumentsUnchanged)
{
    YSmartPtr<RecordingBitmap> bitmap = YMake<RecordingBitmap>();
    YBitmapCanvas canvas(bitmap);
    // The comparison needs the cast, since the interface part of the object may have a different
    // address from the object itself.
    EXPECT_EQ(canvas.drawing(), static_cast<MBitmapDrawing*>(bitmap.get()));
    YSmartPtr<YColor> color = YColor::blackColor();
    YSmartPtr<YString> text = YString::stringWithUTF8String("hi");
    YSmartPtr<YArray> array = YArray::array();
    YTRawArray<float> locations;
    YTRawArray<double> advances;
    const float dash[16] = {1, 2, 3};
    callEverything(canvas, color, text, array, locations, advances, dash);
    // The first call gives every argument, the second leaves the last two to their defaults, which
    // are checked further down.
    EXPECT_EQ(canvas.sizeOfText(text, nullptr, 3, YSize{5, 6}), (YSize{12, 34}));
    EXPECT_EQ(canvas.sizeOfText(text, nullptr), (YSize{12, 34}));
    YRect bounds = canvas.imageBoundsOfText(text, nullptr);
    EXPECT_EQ(bounds.width, 3);

    // Looks for an exact line anywhere in the record, so the order of calls is not checked. A
    // missing line is reported without ending the test, and the remaining lines are still checked.
    auto has = [&](const std::string& line) {
        for (const std::string& call : bitmap->calls)
            if (call == line) return true;
        ADD_FAILURE() << "missing call: " << line;
        return false;
    };
    std::ostringstream p;
    p << static_cast<const void*>(color.get());
    has("setFillColor " + p.str());
    // A bool is streamed as 1 or 0, which also explains the leading 1 of strokeArc and the 0 of
    // addArc.
    has("setTextFlag 1");
    has("setLineWidth 2.5");
    has("strokeArc 1 1 2 3 0.5 1.5");
    has("fillRect 5,6,7,8");
    has("strokeRoundedRect 3,3,4,4 0.75");
    has("addArc 0 1 2 3 4 5");
    // The expected text is put together at run time because it contains the addresses of the array
    // and the locations.
    has("fillPathWithGradient 0 0.5 1 0.25 " + [&] {
        std::ostringstream s;
        s << static_cast<const void*>(array.get()) << ' ' << static_cast<const void*>(&locations);
        return s.str();
    }());
    has("drawTextAtPoint " + [&] {
        std::ostringstream s;
        // The 0 after the text is the null font as the stream prints it, followed by the point.
        s << static_cast<const void*>(text.get()) << " 0 10 20";
        return s.str();
    }());
    has("sizeOfText " + [&] {
        std::ostringstream s;
        // This is the call with defaults: null font, 0 for the third argument and a limit of
        // 1000000 each way, which a stream prints as 1e+06.
        s << static_cast<const void*>(text.get()) << " 0 0 1e+06 1e+06";
        return s.str();
    }());
    // 32 calls from callEverything, two of sizeOfText and one of imageBoundsOfText. The total
    // shows that no forwarder calls twice or drops a call, including those not looked up by line.
    EXPECT_EQ(bitmap->calls.size(), 35u);

    // The canvas keeps the drawing interface alive with the target.
    EXPECT_EQ(bitmap->retainCount(), 2 + 1);
    YBitmapCanvas other;
    // Setting the bitmap and then replacing it must give back everything the second canvas held:
    // the count returns to 3, and the interface of the old bitmap is no longer offered.
    other.setBitmap(bitmap);
    other.setBitmap(YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32));
    EXPECT_EQ(other.drawing(), nullptr);
    EXPECT_EQ(bitmap->retainCount(), 2 + 1);
}

// The plain bitmap offers no drawing interface, so each forwarder has to return before it uses its
// arguments, which are null here.
TEST(YBitmapCanvasDrawing, NothingWithoutADrawingInterface)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    YBitmapCanvas canvas(bitmap);
    EXPECT_EQ(canvas.drawing(), nullptr);
    YTRawArray<float> locations;
    YTRawArray<double> advances;
    const float dash[16] = {};
    callEverything(canvas, nullptr, nullptr, nullptr, locations, advances, dash);
    // Without an interface the queries answer with zeros, not with the recorder's 12 x 34.
    EXPECT_EQ(canvas.sizeOfText(nullptr, nullptr), (YSize{0, 0}));
    YRect bounds = canvas.imageBoundsOfText(nullptr, nullptr);
    EXPECT_EQ(bounds.width, 0);
    EXPECT_EQ(bounds.height, 0);
    // An empty canvas does nothing either.
    YBitmapCanvas empty;
    // One call that would write pixels itself and one that would be forwarded, both without a
    // target; they pass by returning normally.
    empty.fillRect32(1, YIntRect{0, 0, 1, 1});
    empty.drawLine(0, 0, 1, 1);
    EXPECT_EQ(std::string(empty.className()), "YBitmapCanvas");
}

} // namespace
