// The VNC session's VeNCrypt outcome on its own: the sub-type sent for a chosen generic type
// prefers a certificate-based one, and the level kept for the server follows that choice.

#include "Engine/RFB/Session/RFBConnectionVeNCrypt.h"

#include "Engine/ServerList/RFBSettings.h"

#include <gtest/gtest.h>

namespace {
// Generic types: None (1), VNC (2), Plain (256); sub-types: TLSNone 257, TLSVnc 258,
// TLSPlain 259, X509None 260, X509Vnc 261, X509Plain 262.
const RFBConnectionVeNCrypt::Groups kGroups = {{1, {257, 260}}, {2, {258}}, {256, {259, 262}}, {5, {}}};
} // namespace

TEST(RFBConnectionVeNCrypt, TheCertificateSubTypeIsPreferredAndGivesTheCertificateLevel)
{
    struct Case {
        int32_t generic;
        bool found;
        int32_t selected;
        int32_t level;
    };
    RFBConnectionVeNCrypt veNCrypt;
    veNCrypt.take(kGroups);
    for (const Case& c : {Case{1, true, 260, RFBSettings::kSecurityLevelCertificateTLS},
                          Case{2, true, 258, RFBSettings::kSecurityLevelAnonymousTLS},
                          Case{256, true, 262, RFBSettings::kSecurityLevelCertificateTLS},
                          Case{5, false, 0, RFBSettings::kSecurityLevelAnonymousTLS},
                          Case{30, false, 0, RFBSettings::kSecurityLevelAnonymousTLS}}) {
        SCOPED_TRACE(c.generic);
        int32_t selected = 0;
        EXPECT_EQ(veNCrypt.subTypeFor(c.generic, &selected), c.found);
        if (c.found) EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(veNCrypt.levelFor(c.generic), c.level);
    }
}

TEST(RFBConnectionVeNCrypt, WithoutVeNCryptNothingProtectsTheConnection)
{
    RFBConnectionVeNCrypt veNCrypt;
    EXPECT_FALSE(veNCrypt.isActive());
    EXPECT_EQ(veNCrypt.levelFor(1), RFBSettings::kSecurityLevelNone);
    veNCrypt.take(kGroups);
    EXPECT_TRUE(veNCrypt.isActive());
    veNCrypt.reset();
    EXPECT_EQ(veNCrypt.levelFor(1), RFBSettings::kSecurityLevelNone) << "a new negotiation starts without it";
}
