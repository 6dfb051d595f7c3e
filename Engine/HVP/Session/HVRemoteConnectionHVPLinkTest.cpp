// The HVP session's connection to the agent on its own: what a started client tells of the agent
// (sound offered only when its features hold 0, the session token until the agent refuses it),
// and how the transport is let go of, a playback's source and a live session's alike.

#include "Engine/HVP/Session/HVRemoteConnectionHVPLink.h"

#include "Engine/HVP/HVPTransportDest.h"
#include "Engine/HVP/HVPTransportSrc.h"
#include "RizuDuvadudova/YData.h"

#include <gtest/gtest.h>

TEST(HVRemoteConnectionHVPLink, SoundIsOfferedOnlyByFeatureZero)
{
    struct Case {
        std::vector<int64_t> features;
        bool sound;
    };
    const Case cases[] = {{{}, false}, {{1, 2, 7}, false}, {{0}, true}, {{3, 0, 5}, true}, {{-1, 10}, false}};
    for (const Case& c : cases) {
        HVRemoteConnectionHVPLink link;
        link.takeAgentDetails(c.features, nullptr, nullptr);
        EXPECT_EQ(link.offersSound(), c.sound) << "features of " << c.features.size();
        link.forgetFeatures();
        EXPECT_FALSE(link.offersSound()) << "a new connection knows nothing of the agent yet";
    }
}

TEST(HVRemoteConnectionHVPLink, KeepsTheSessionTokenUntilTheAgentRefusesIt)
{
    HVRemoteConnectionHVPLink link;
    EXPECT_EQ(link.sessionToken(), nullptr);
    static const char kToken[] = "token-1";
    YSmartPtr<YData> token = YData::dataWithBytes(kToken, sizeof kToken - 1);
    YSmartPtr<HVPTransportDest> destination = YMake<HVPTransportDest>();
    link.takeAgentDetails({0}, token.get(), destination.get());
    EXPECT_EQ(link.sessionToken(), token.get());
    EXPECT_EQ(link.destination(), destination.get());

    link.forgetFeatures();
    EXPECT_EQ(link.sessionToken(), token.get()) << "a reconnect authenticates with it";
    link.takeAgentDetails({}, nullptr, destination.get());
    EXPECT_EQ(link.sessionToken(), nullptr) << "an agent that gives none leaves none from before";

    link.takeAgentDetails({}, token.get(), destination.get());
    link.forgetSessionToken();
    EXPECT_EQ(link.sessionToken(), nullptr);
    EXPECT_EQ(link.destination(), destination.get());
}

TEST(HVRemoteConnectionHVPLink, WithoutAClientStoppingEndsTheSourceAlone)
{
    HVRemoteConnectionHVPLink link;
    link.stopClientOrSource(); // nothing to stop

    YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(nullptr);
    YSmartPtr<HVPTransportDest> destination = YMake<HVPTransportDest>();
    link.setSource(source.get());
    link.takeAgentDetails({}, nullptr, destination.get());
    EXPECT_EQ(link.sourceReference().get(), source.get());
    link.stopClientOrSource();
    EXPECT_EQ(link.source(), nullptr);
    EXPECT_EQ(link.destination(), destination.get()) << "the destination goes with the transport";
    link.dropTransport(false);
    EXPECT_EQ(link.destination(), nullptr);
    EXPECT_EQ(link.client(), nullptr);
}

TEST(HVRemoteConnectionHVPLink, APlaybackKeepsItsSourceWhenTheTransportIsDropped)
{
    HVRemoteConnectionHVPLink link;
    YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(nullptr);
    YSmartPtr<HVPTransportDest> destination = YMake<HVPTransportDest>();
    link.setSource(source.get());
    link.takeAgentDetails({}, nullptr, destination.get());
    link.dropTransport(true);
    EXPECT_EQ(link.source(), source.get());
    EXPECT_EQ(link.destination(), nullptr);
    link.dropTransport(false);
    EXPECT_EQ(link.source(), nullptr);
}
