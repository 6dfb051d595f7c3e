#include "Engine/RemoteConnection/HVReconnectBackOff.h"

#include <gtest/gtest.h>

#include <vector>

TEST(HVReconnectBackOff, DoublesUpToTheCeilingAndRestarts)
{
    HVReconnectBackOff backOff(2.0, 16.0);
    std::vector<double> waits;
    for (int i = 0; i < 6; ++i) waits.push_back(backOff.take());
    EXPECT_EQ(waits, (std::vector<double>{2.0, 4.0, 8.0, 16.0, 16.0, 16.0}));
    EXPECT_EQ(backOff.next(), 16.0);
    backOff.restart(1.0);
    EXPECT_EQ(backOff.take(), 1.0);
    EXPECT_EQ(backOff.next(), 2.0);
}

TEST(HVReconnectBackOff, CeilingBelowTheFirstWaitHoldsAfterTheFirst)
{
    HVReconnectBackOff backOff(5.0, 3.0);
    EXPECT_EQ(backOff.take(), 5.0);
    EXPECT_EQ(backOff.take(), 3.0);
}
