// The stack's objects of an RDP connect attempt without a server: an attempt begins with a
// context, its settings and channels, and its end lets the graphics pipeline go of its client
// context and takes the caches, the context and the plugins with it, while the GDI stays.

#include "RDP/client/RDPConnectionAttempt.h"

#include "RDP/channels/RDPDispPlugin.h"
#include "RDP/channels/RDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPlugin.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/gdi/RdpGdi.h"
#include "RDP/update/RdpSettings.h"

#include <gtest/gtest.h>

TEST(RDPConnectionAttempt, AnAttemptBeginsWithAContextAndEndsWithNothingLeft)
{
    RDPConnectionAttempt attempt;
    EXPECT_EQ(attempt.settings(), nullptr);
    attempt.end(nullptr); // an attempt that never began ends as well

    ASSERT_TRUE(attempt.begin(nullptr, 128));
    ASSERT_NE(attempt.instance().get(), nullptr);
    rdpInstanceContext* context = attempt.instance()->context;
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(attempt.settings(), context->settings);
    EXPECT_NE(attempt.channels().get(), nullptr);
    attempt.createCaches();
    EXPECT_NE(context->cache, nullptr);

    attempt.settings()->desktopWidth = 64;
    attempt.settings()->desktopHeight = 48;
    YSmartPtr<rdpGdi> gdi = rdpGdi::create(context, kRdpGdiAlpha | kRdpGdiSurface32);
    ASSERT_NE(gdi.get(), nullptr);
    context->gdi = gdi.get();
    YSmartPtr<RDPGFXPlugin> pipeline = YMake<RDPGFXPlugin>();
    attempt.setGraphicsPipeline(pipeline);
    attempt.attachGraphicsContext(YMake<RDPGFXClientContext>(pipeline.get(), false));
    EXPECT_NE(pipeline->clientContext(), nullptr);
    attempt.setDisplayControl(YMake<RDPDispPlugin>());

    YSmartPtr<rdpInstance> instance = attempt.instance();
    attempt.end(gdi.get());
    EXPECT_EQ(pipeline->clientContext(), nullptr);
    EXPECT_EQ(instance->context, nullptr);
    EXPECT_EQ(attempt.instance().get(), nullptr);
    EXPECT_EQ(attempt.settings(), nullptr);
    EXPECT_EQ(attempt.channels().get(), nullptr);
    EXPECT_EQ(attempt.graphicsPipeline().get(), nullptr);
    EXPECT_EQ(attempt.graphicsContext().get(), nullptr);
    EXPECT_EQ(attempt.displayControl().get(), nullptr);
    // The GDI outlives the attempt with its own surface.
    EXPECT_EQ(gdi->width, 64);

    // The next attempt gets a context of its own.
    ASSERT_TRUE(attempt.begin(nullptr, 128));
    EXPECT_NE(attempt.instance().get(), instance.get());
    attempt.end(gdi.get());
}
