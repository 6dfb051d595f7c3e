/*
 * Checks the equality and text of display modes, and the lookup, scaling and text of display
 * information. The helpers build modes that differ from one common set of values only in id and
 * scale, so a test changes just the field it is about. Most expected numbers are odd, negative or
 * at the 64-bit limits, where halving and doubling show their edge cases.
 */
#include "Engine/HVP/Protocol/Video/HVDisplayInfo.h"
#include "Engine/HVP/Protocol/Video/HVDisplayMode.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

// The sizes agree with a scale of 2 and stay the same when another scale is passed; that works
// because the conversions look at the scale field alone and never at the sizes.
HVDisplayMode::Values retinaModeValues(uint32_t id = 0x1a, double scale = 2.0)
{
    HVDisplayMode::Values values;
    values.modeID = id;
    values.logicalWidth = 1440;
    values.logicalHeight = 900;
    values.physicalWidth = 2880;
    values.physicalHeight = 1800;
    values.refreshRate = 60.0;
    values.bitsPerPixel = 32;
    values.scale = scale;
    return values;
}

YSmartPtr<YArray> displayModes(std::initializer_list<HVDisplayMode::Values> list)
{
    YSmartPtr<YMutableArray> modes = YMutableArray::array();
    for (const HVDisplayMode::Values& values : list)
        modes->addObject(YMake<HVDisplayMode>(values).get());
    return modes;
}

// Three odd numbers make the truncation visible: halved, this is 0, 1, 1440, 900.
constexpr YIntRect kDisplayInfoPhysical{1, 3, 2881, 1800};

std::string displayText(const YObject* object)
{
    YSmartPtr<YString> text = object->description();
    // A null text becomes an empty string, since building a std::string from a null pointer is
    // undefined.
    return text && text->UTF8String() ? text->UTF8String() : "";
}

TEST(HVDisplayMode, EqualityToleratesOnlyTinyScaleDifferences)
{
    HVDisplayMode base(retinaModeValues());
    // The tolerance is 1e-7: a difference of 5e-8 lies inside it, while the 2e-7 used further down
    // lies outside.
    HVDisplayMode::Values nearScale = retinaModeValues(0x1a, 2.0 + 5e-8);
    HVDisplayMode::Values ntsc = retinaModeValues();
    ntsc.refreshRate = 59.94;
    HVDisplayMode::Values nan = retinaModeValues();
    nan.refreshRate = std::nan("");
    HVDisplayMode::Values interlaced = retinaModeValues();
    interlaced.interlaced = true;
    HVDisplayMode::Values otherScale = retinaModeValues(0x1a, 2.0 + 2e-7);

    EXPECT_TRUE(base.isEqual(YMake<HVDisplayMode>(nearScale).get()));
    EXPECT_FALSE(base.isEqual(YMake<HVDisplayMode>(ntsc).get()));
    // Both sides are built from the same values, yet they differ because NaN compares unequal to
    // itself.
    EXPECT_FALSE(YMake<HVDisplayMode>(nan)->isEqual(YMake<HVDisplayMode>(nan).get()));
    EXPECT_FALSE(base.isEqual(YMake<HVDisplayMode>(interlaced).get()));
    EXPECT_FALSE(base.isEqual(YMake<HVDisplayMode>(otherScale).get()));
    EXPECT_FALSE(base.isEqual(YMake<HVDisplayMode>(retinaModeValues(0x1b)).get()));
    EXPECT_FALSE(base.isEqual(nullptr));
    // A string is not a display mode, so the cast inside isEqual gives null and the answer is
    // false whatever the text says.
    EXPECT_FALSE(base.isEqual(YStr("{1a}").get()));
}

TEST(HVDisplayMode, DescribesItsFields)
{
    EXPECT_EQ(displayText(YMake<HVDisplayMode>(retinaModeValues()).get()),
              "{1a: logical 1440x900, physical 2880x1800, 60.00 Hz, 32 bpp, scale 2.0000 i 0}\n");
}

TEST(HVDisplayInfo, ScaleTwoHalvesAndDoublesOtherScalesChangeNothing)
{
    // The scale-1 mode comes first and the current id names the second, so taking the first mode
    // instead of the current one would fail here.
    YSmartPtr<HVDisplayInfo> retina = YMake<HVDisplayInfo>(
        1, 0x1a, displayModes({retinaModeValues(7, 1.0), retinaModeValues()}).get(), kDisplayInfoPhysical,
        YIntRect{0, 1, 1440, 900});
    EXPECT_EQ(retina->physicalToLogicalRect(kDisplayInfoPhysical), (YIntRect{0, 1, 1440, 900}));
    // Division truncates toward zero rather than down: -3 gives -1, -1 gives 0 and -7 gives -3.
    EXPECT_EQ(retina->physicalToLogicalRect(YIntRect{-3, -1, 5, -7}), (YIntRect{-1, 0, 2, -3}));
    EXPECT_EQ(retina->logicalToPhysicalRect(YIntRect{0, 1, 1440, 900}), (YIntRect{0, 2, 2880, 1800}));
    // Doubling either limit would overflow, so both are held, while the small sizes beside them
    // still double.
    EXPECT_EQ(retina->logicalToPhysicalRect(YIntRect{INT64_MAX, INT64_MIN, 1, -1}),
              (YIntRect{INT64_MAX, INT64_MIN, 2, -2}));
    // Points are doubles and keep the half that rectangles lose.
    EXPECT_EQ(retina->physicalToLogicalPoint(3, 5), (YPoint{1.5, 2.5}));

    struct Case {
        const char* name;
        YSmartPtr<YArray> modes;
        uint32_t current;
    };
    // Four ways to end up unscaled: a scale of 1, a scale just off 2, no list at all, and a
    // current id that matches nothing. The last one holds a scale-2 mode, which must not be used
    // merely because it is there.
    const Case unscaled[] = {
        {"scale 1.0", displayModes({retinaModeValues(0x1a, 1.0)}), 0x1a},
        {"scale 2.0000001", displayModes({retinaModeValues(0x1a, 2.0000001)}), 0x1a},
        {"no modes", nullptr, 0x1a},
        {"current id no mode has", displayModes({retinaModeValues()}), 0x99},
    };
    for (const Case& c : unscaled) {
        SCOPED_TRACE(c.name);
        YSmartPtr<HVDisplayInfo> display =
            YMake<HVDisplayInfo>(2, c.current, c.modes.get(), kDisplayInfoPhysical, kDisplayInfoPhysical);
        EXPECT_EQ(display->physicalToLogicalRect(kDisplayInfoPhysical), kDisplayInfoPhysical);
        EXPECT_EQ(display->logicalToPhysicalRect(kDisplayInfoPhysical), kDisplayInfoPhysical);
        EXPECT_EQ(display->physicalToLogicalPoint(3, 5), (YPoint{3, 5}));
    }
}

TEST(HVDisplayInfo, ModeForIdGivesTheFirstOfEqualIds)
{
    YSmartPtr<YMutableArray> modes = YMutableArray::array();
    // The string stands ahead of the modes to show that a foreign object neither stops the search
    // nor matches.
    modes->addObject(YStr("not a mode").get());
    YSmartPtr<HVDisplayMode> first = YMake<HVDisplayMode>(retinaModeValues(5, 1.0));
    modes->addObject(first.get());
    // Same id but scale 2: were this one chosen, the rectangle below would be halved.
    modes->addObject(YMake<HVDisplayMode>(retinaModeValues(5, 2.0)).get());
    YSmartPtr<HVDisplayInfo> display = YMake<HVDisplayInfo>(3, 5, modes.get(), YIntRect{}, YIntRect{});
    EXPECT_EQ(display->modeForId(5).get(), first.get());
    EXPECT_EQ(display->currentMode().get(), first.get());
    EXPECT_FALSE(display->modeForId(6));
    EXPECT_EQ(display->physicalToLogicalRect(kDisplayInfoPhysical), kDisplayInfoPhysical) << "the first is scale 1";
    EXPECT_FALSE(YMake<HVDisplayInfo>(3, 5, nullptr, YIntRect{}, YIntRect{})->modeForId(5));
}

TEST(HVDisplayInfo, DescriptionListsTheRecordThenItsModes)
{
    // The display id 0x2b is printed in hexadecimal like the mode ids, and the negative origins
    // keep their sign.
    YSmartPtr<HVDisplayInfo> display =
        YMake<HVDisplayInfo>(0x2b, 0x1a, displayModes({retinaModeValues(), retinaModeValues(0x1c, 1.0)}).get(),
                             YIntRect{-2880, 0, 2880, 1800}, YIntRect{-1440, 0, 1440, 900});
    EXPECT_EQ(displayText(display.get()),
              "<YDisplayInfo 2b: cm 1a phys -2880x0:2880x1800 log -1440x0:1440x900\n"
              "{1a: logical 1440x900, physical 2880x1800, 60.00 Hz, 32 bpp, scale 2.0000 i 0}\n"
              "{1c: logical 1440x900, physical 2880x1800, 60.00 Hz, 32 bpp, scale 1.0000 i 0}\n"
              ">");
    // With no modes the closing bracket directly follows the line feed of the first line.
    EXPECT_EQ(displayText(YMake<HVDisplayInfo>(1, 2, nullptr, YIntRect{}, YIntRect{}).get()),
              "<YDisplayInfo 1: cm 2 phys 0x0:0x0 log 0x0:0x0\n>");
}

} // namespace
