#include "ZoduDideruz/NetScanner/HVCloudDomain.h"

#include <gtest/gtest.h>

#include <string>

namespace {

YSmartPtr<YString> text(const std::string& utf8)
{
    return YString::stringWithUTF8String(utf8.c_str());
}

std::string utf8(const YString* value)
{
    return value ? value->UTF8String() : "<null>";
}

const std::string kSuffix = HVCloudDomain::kCloudDomainSuffix;

TEST(HVCloudDomain, SuffixesAreReservedNamesWithALeadingDot)
{
    EXPECT_EQ(utf8(HVCloudDomain::cloudDomainSuffix()), kSuffix);
    EXPECT_EQ(utf8(HVCloudDomain::productDomainSuffix()), HVCloudDomain::kProductDomainSuffix);
    for (const std::string& suffix : {kSuffix, std::string(HVCloudDomain::kProductDomainSuffix)}) {
        EXPECT_EQ(suffix.front(), '.');
        EXPECT_TRUE(suffix.ends_with(".invalid")) << suffix;
    }
}

TEST(HVCloudDomain, MachineUIDAndAddressConvertBothWays)
{
    EXPECT_EQ(utf8(HVCloudDomain::addressForMachineUID(text("m-42"))), "m-42" + kSuffix);
    EXPECT_EQ(HVCloudDomain::addressForMachineUID(nullptr), nullptr);
    EXPECT_EQ(HVCloudDomain::addressForMachineUID(YString::string()), nullptr);

    struct Case {
        std::string address;
        std::string machineUID;
    };
    const Case cases[] = {
        {"m-42" + kSuffix, "m-42"},     {"m-42.port" + kSuffix, "m-42"}, {"a.b.c" + kSuffix, "a.b"},
        {"host.example.org", "<null>"}, {kSuffix.substr(1), "<null>"},   {kSuffix, "<null>"},
        {".x" + kSuffix, "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8(HVCloudDomain::machineUIDForAddress(text(c.address))), c.machineUID) << c.address;
    EXPECT_EQ(HVCloudDomain::machineUIDForAddress(nullptr), nullptr);
}

} // namespace
