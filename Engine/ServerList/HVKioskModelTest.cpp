// The kiosk form: one flat list of the VNC and RDP keys, the entry's own tunnel and the kiosk
// switches, compared with lists written down from the form's layout.

#include "Engine/ServerList/HVKioskModel.h"

#include "Engine/ServerList/FormModelTestSupport.h"
#include "Engine/ServerList/HVCloudSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using form_model_test::entry;
using form_model_test::flag;
using form_model_test::join;
using form_model_test::Lines;
using form_model_test::linesOf;
using form_model_test::number;
using form_model_test::section;
using form_model_test::str;
using form_model_test::text;

Lines kioskForm(HVSettingsModel* settings, const char* kind)
{
    return linesOf(settings->formItems(str(kind), nullptr));
}

// The form from the first Authentication header up to the tunnel's header.
Lines kioskCredentials(const Lines& form)
{
    return section(form, "sectionHeader:Authentication:0::", "sectionHeader:SSH Tunnel");
}

const Lines kKioskSwitches = {
    "sectionHeader:Kiosk Settings:0::",
    "key:kiosk.masterPassword",
    "key:kiosk.autoReconnect",
    "key:kiosk.fitAndLockScreen",
    "key:kiosk.dontDimScreen",
    "key:kiosk.visualizeClicks",
    "key:kiosk.clickSounds",
    "key:kiosk.hideMouseCursor",
};

TEST(HVKioskModel, AVNCEntryListsTheRDPKeysToo)
{
    YSmartPtr<RFBSettings> vnc = entry<RFBSettings>("connectionTypeVNC", {{"securityType", number(2)}});
    for (const char* kind : {"settingsModelKind.iOSVNCKiosk", "settingsModelKind.iOSRDPKiosk",
                             "settingsModelKind.WinRDPKiosk"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(kioskForm(vnc, kind), join({{
                                                  "sectionHeader:Connection:0::",
                                                  "key:address",
                                                  "key:port",
                                                  "sectionHeader:Authentication:0::",
                                                  "key:securityType",
                                                  "key:vncPassword",
                                                  "sectionHeader:SSH Tunnel:0::",
                                                  "bool:ssh.useTunnel:::|localizedTitle=Use SSH Tunnel",
                                                  "key:rdp.port",
                                                  "sectionHeader:Authentication:0::",
                                                  "key:rdp.domain",
                                                  "key:rdp.username",
                                                  "key:rdp.password",
                                                  "sectionHeader:RDP Settings:0::",
                                                  "key:rdp.desktopSizeProfile",
                                                  "key:rdp.performanceProfile",
                                                  "key:rdp.compression",
                                                  "key:rdp.colorDepth",
                                                  "key:rdp.keyboardMode",
                                              },
                                              kKioskSwitches}));
    }
}

TEST(HVKioskModel, CredentialKeysOfTheSecurityTypes)
{
    struct Case {
        int securityType;
        Lines keys;
    };
    const Case cases[] = {
        {2, {"key:vncPassword"}},
        {30, {"key:apple.username", "key:apple.password"}},
        {113, {"key:ultra.username", "key:ultra.password"}},
        {259, {}}, // unlike the desktop form: no plain user name and password
        {1, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.securityType);
        YSmartPtr<RFBSettings> vnc =
            entry<RFBSettings>("connectionTypeVNC", {{"securityType", number(c.securityType)}});
        EXPECT_EQ(kioskCredentials(kioskForm(vnc, "settingsModelKind.iOSVNCKiosk")),
                  join({{"sectionHeader:Authentication:0::", "key:securityType"}, c.keys}));
    }
    // An RDP entry lists the VNC keys but has none of their credentials.
    YSmartPtr<RDPSettings> rdp = entry<RDPSettings>("connectionTypeRDP", {{"securityType", number(2)}});
    EXPECT_EQ(kioskCredentials(kioskForm(rdp, "settingsModelKind.WinRDPKiosk")),
              (Lines{"sectionHeader:Authentication:0::", "key:securityType"}));
}

TEST(HVKioskModel, AnRDPEntryOnAndroidWithItsConditionalRows)
{
    YSmartPtr<RDPSettings> rdp = entry<RDPSettings>(
        "connectionTypeRDP", {{"rdp.desktopSizeProfile", text("rdp.desktopSizeProfileCustom")},
                              {"rdp.performanceProfile", text("rdp.performanceProfileCustom")},
                              {"kiosk.fitAndLockScreen", flag(true)}});
    EXPECT_EQ(kioskForm(rdp, "settingsModelKind.AndroidKiosk"),
              (Lines{
                  "sectionHeader:Connection:0::",
                  "key:address",
                  "key:port",
                  "sectionHeader:Authentication:0::",
                  "key:securityType",
                  "sectionHeader:SSH Tunnel:0::",
                  "bool:ssh.useTunnel:::|localizedTitle=Use SSH Tunnel",
                  "key:rdp.port",
                  "sectionHeader:Authentication:0::",
                  "key:rdp.domain",
                  "key:rdp.username",
                  "key:rdp.password",
                  "sectionHeader:RDP Settings:0::",
                  "key:rdp.desktopSizeProfile",
                  "key:rdp.desktopWidth",
                  "key:rdp.desktopHeight",
                  "key:rdp.performanceProfile",
                  "key:rdp.compression",
                  "key:rdp.colorDepth",
                  "key:rdp.enableWallpaper",
                  "key:rdp.enableFullWindowDrag",
                  "key:rdp.enableMenuAnimations",
                  "key:rdp.enableTheming",
                  "key:rdp.enableCursorShadow",
                  "key:rdp.enableCursorSettings",
                  "key:rdp.enableFontSmoothing",
                  "key:rdp.enableDesktopComposition",
                  "key:rdp.keyboardMode",
                  "key:droid.keyboardType",
                  "key:serverKeyboardLayout",
                  "sectionHeader:Kiosk Settings:0::",
                  "key:kiosk.masterPassword",
                  "key:kiosk.autoReconnect",
                  "key:kiosk.droidImmersiveMode",
                  "key:kiosk.droidShowToolbar",
                  "key:kiosk.fitAndLockScreen",
                  "key:kiosk.longTapForDrag",
                  "key:kiosk.dontDimScreen",
                  "key:kiosk.keepWIFI",
                  "key:kiosk.visualizeClicks",
                  "key:kiosk.clickSounds",
                  "key:kiosk.hideMouseCursor",
              }));
}

TEST(HVKioskModel, TheOwnTunnelsKeysFollowItsAuthenticationType)
{
    const Lines host = {"sectionHeader:SSH Tunnel:0::", "bool:ssh.useTunnel:::|localizedTitle=Use SSH Tunnel",
                        "key:ssh.tunnelHost",           "key:ssh.tunnelPort",
                        "key:ssh.tunnelUsername",       "key:ssh.tunnelAuthType"};
    struct Case {
        const char* authType;
        Lines secrets;
    };
    const Case cases[] = {
        {"ssh.tunnelAuthType.passwordOrInteractive", {"key:ssh.tunnelPassword"}},
        {"ssh.tunnelAuthType.publickey",
         {"key:ssh.tunnelPrivateKeyPathContent", "key:ssh.tunnelPublicKeyPassphrase"}},
        {"ssh.tunnelAuthType.none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authType);
        YSmartPtr<RFBSettings> vnc = entry<RFBSettings>(
            "connectionTypeVNC", {{"ssh.useTunnel", flag(true)}, {"ssh.tunnelAuthType", text(c.authType)}});
        EXPECT_EQ(section(kioskForm(vnc, "settingsModelKind.iOSVNCKiosk"),
                          "sectionHeader:SSH Tunnel:0::", "key:rdp.port"),
                  join({host, c.secrets}));
    }
}

TEST(HVKioskModel, OtherKindsAndCloudComputers)
{
    YSmartPtr<HVKioskModel> model = YMake<HVKioskModel>();
    for (const char* kind : {"settingsModelKind.AndroidKiosk", "settingsModelKind.iOSVNCKiosk",
                             "settingsModelKind.iOSRDPKiosk", "settingsModelKind.WinRDPKiosk"})
        EXPECT_TRUE(model->acceptsKind(str(kind), nullptr)) << kind;
    for (const char* kind :
         {"settingsModelKind.Desktop", "settingsModelKind.Kiosk", "settingsModelKind.tvOS"})
        EXPECT_FALSE(model->acceptsKind(str(kind), nullptr)) << kind;
    EXPECT_FALSE(model->acceptsKind(nullptr, nullptr));

    // Kiosks are set up for one server: a cloud computer has no kiosk form.
    YSmartPtr<HVCloudSettings> cloud = YMake<HVCloudSettings>(nullptr, nullptr, nullptr);
    EXPECT_EQ(cloud->formItems(str("settingsModelKind.AndroidKiosk"), nullptr)->count(), 0u);
    EXPECT_EQ(model->formItems(str("settingsModelKind.AndroidKiosk"), nullptr, nullptr)->count(), 0u);
}

} // namespace
