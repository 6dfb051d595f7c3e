// What a full update predicts its first and later blocks from.

#include "Engine/MVS/HVMVSFullUpdatePredictor.h"

#include "Engine/MVS/HVDecoderMVS.h"

#include <gtest/gtest.h>

namespace {

// Fills the predictor with values that differ from its starting ones before calling reset, so the
// second half of the test passes only if reset overwrites the record, chroma DCs, coefficients and
// colours.
TEST(HVMVSFullUpdatePredictor, EachUpdateStartsFromNothingWhiteOnTheBackgroundAndBlack)
{
    HVMVSFullUpdatePredictor predictor;
    HVMVSTileRecord record{};
    int16_t luma[64];
    // Entry k holds k - 20, from -20 to 43, so index 63 gives the 43 checked below.
    for (int16_t k = 0; k < 64; ++k) luma[k] = int16_t(k - 20);
    predictor.remember(luma, 6, -8, &record);
    predictor.setMaskColors(1, 2);
    predictor.setSolid(3);
    EXPECT_EQ(predictor.lastRecord(), &record);
    EXPECT_EQ(predictor.lastLuma()[63], 43);
    EXPECT_EQ(predictor.lastCbDC(), 6);
    EXPECT_EQ(predictor.lastCrDC(), -8);
    luma[63] = 0;
    EXPECT_EQ(predictor.lastLuma()[63], 43) << "the predictor keeps its own copy";

    // Only the background comes from the argument; the other two colours are fixed.
    predictor.reset(0xFFFED5B5u);
    EXPECT_EQ(predictor.lastRecord(), nullptr);
    EXPECT_EQ(predictor.lastCbDC(), 0);
    EXPECT_EQ(predictor.lastCrDC(), 0);
    for (int k = 0; k < 64; ++k) ASSERT_EQ(predictor.lastLuma()[k], 0) << k;
    EXPECT_EQ(predictor.foreground(), HVMVSFullUpdatePredictor::kWhite);
    EXPECT_EQ(predictor.background(), 0xFFFED5B5u);
    EXPECT_EQ(predictor.solid(), HVMVSFullUpdatePredictor::kBlack);
}

} // namespace
