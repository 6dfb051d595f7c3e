// The phone and tablet forms: server entries with and without their head, cloud computers as
// submodel rows, and the live forms of a running connection, compared with lists written down
// from the forms' layout.

#include "Engine/ServerList/HVMobileModel.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/ServerList/FormModelTestSupport.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using form_model_test::entry;
using form_model_test::flag;
using form_model_test::join;
using form_model_test::Lines;
using form_model_test::linesOf;
using form_model_test::Names;
using form_model_test::number;
using form_model_test::section;
using form_model_test::str;
using form_model_test::text;

// The options dictionary with each named flag true.
YSmartPtr<YDictionary> mobileOptions(std::initializer_list<const char*> flags)
{
    YSmartPtr<YMutableDictionary> options = YMutableDictionary::dictionary();
    for (const char* name : flags)
        options->setObjectForKey(YNumber::numberTrue(), str(name));
    return options;
}

Lines mobileForm(HVSettingsModel* settings, const char* kind, const YObject* options = nullptr,
                 const Names& names = {})
{
    return linesOf(settings->formItems(str(kind), options), names);
}

const Lines kMobileCommon = {
    "sectionHeader:Common:0::",     "key:name", "key:categories", "key:privacy.storeThumbnail",
    "sectionHeader:Connection:0::",
};

const Lines kMobileVNCBody = {
    "sectionHeader:Authentication:0::", "key:securityType",    "key:vncPassword",
    "sectionHeader:VNC Settings:0::",   "key:serverType",      "key:generic.preferredEncodings",
    "key:generic.preferredBpp",         "key:hideLocalCursor",
};

YSmartPtr<RFBSettings> mobileVNCEntry(const char* agent = "agent.useAgentNone")
{
    return entry<RFBSettings>(
        "connectionTypeVNC",
        {{"serverType", text("x11vnc")}, {"securityType", number(2)}, {"agent.useAgentKind", text(agent)}});
}

TEST(HVMobileModel, VNCServerEntriesWithAndWithoutTheirHead)
{
    const Lines tunnel = {"sectionHeader:SSH Tunnel:0:ssh:", "sshServer:ssh.tunnelUID:::"};
    YSmartPtr<RFBSettings> vnc = mobileVNCEntry();
    EXPECT_EQ(mobileForm(vnc, "settingsModelKind.iOS"),
              join({kMobileCommon, {"key:address", "key:port"}, kMobileVNCBody, tunnel}));
    // As a cloud computer's submodel: no head and no port, the rest as it was.
    EXPECT_EQ(mobileForm(vnc, "settingsModelKind.iOS",
                         mobileOptions({"kRFBServerSettingsModelOption_OnlySubmodel"})),
              join({kMobileVNCBody, tunnel}));
    EXPECT_EQ(mobileForm(vnc, "settingsModelKind.iOS",
                         mobileOptions({"kRFBServerSettingsModelOption_HideCategorySelector"})),
              join({{"sectionHeader:Common:0::", "key:name", "key:privacy.storeThumbnail",
                     "sectionHeader:Connection:0::", "key:address", "key:port"},
                    kMobileVNCBody,
                    tunnel}));
    // Options that are no dictionary count as none.
    EXPECT_EQ(mobileForm(vnc, "settingsModelKind.iOS", str("kRFBServerSettingsModelOption_OnlySubmodel")),
              mobileForm(vnc, "settingsModelKind.iOS"));

    // Android adds its keyboard rows to the VNC settings.
    EXPECT_EQ(section(mobileForm(vnc, "settingsModelKind.Android"),
                      "sectionHeader:VNC Settings:0::", "sectionHeader:SSH"),
              (Lines{"sectionHeader:VNC Settings:0::", "key:serverType", "key:droid.keyboardType",
                     "key:serverKeyboardLayout", "key:generic.preferredEncodings", "key:generic.preferredBpp",
                     "key:hideLocalCursor"}));
}

TEST(HVMobileModel, AgentRowsOnlyWhenTheAgentIsUsed)
{
    struct Case {
        const char* agent;
        bool cloudAllowed;
        Lines rows;
    };
    const Case cases[] = {
        {"agent.useAgentNone", true, {"key:address", "key:port"}},
        {"agent.useAgentNone", false, {"key:address", "key:port"}},
        {"agent.useLocal", true, {"key:agent.useAgentKind", "key:address", "key:agent.port", "key:port"}},
        {"agent.useLocal", false, {"key:port"}},
        {"agent.useCloud",
         true,
         {"key:agent.useAgentKind",
          "string:agent.machineUID:::|localizedTitle=Computer ID|promptValue=computer ID", "key:port"}},
        {"agent.useCloud", false, {"key:port"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.agent) + (c.cloudAllowed ? " allowed" : " forbidden"));
        std::optional<server_list_test::CloudForbidden> forbidden;
        if (!c.cloudAllowed) forbidden.emplace();
        bool none = std::string(c.agent) == "agent.useAgentNone";
        EXPECT_EQ(
            mobileForm(mobileVNCEntry(c.agent), "settingsModelKind.iOS"),
            join({kMobileCommon, c.rows, kMobileVNCBody,
                  none ? Lines{"sectionHeader:SSH Tunnel:0:ssh:", "sshServer:ssh.tunnelUID:::"} : Lines{}}));
    }
}

const Lines kMobileRDPHead = {
    "sectionHeader:Authentication:0::",
    "key:rdp.username",
    "key:rdp.password",
    "key:rdp.domain",
    "sectionHeader:Desktop:0::",
    "key:rdp.desktopSizeProfile",
    "key:rdp.desktopScaleProfile",
    "hint:Note: Autofit and Desktop Scale are only available on non-server Windows editions starting from "
    "8.1:::",
    "sectionHeader:Performance:0::",
    "key:rdp.performanceProfile",
    "key:rdp.compression",
    "key:rdp.colorDepth",
    "key:rdp.enableEGFX",
    "sectionHeader:Audio:0::",
    "key:rdp.redirectSound",
    "key:rdp.redirectSoundRecording",
    "sectionHeader:Keyboard:0::",
    "key:rdp.keyboardMode",
};

const Lines kMobileRDPTail = {
    "sectionHeader:Advanced:0::",
    "key:rdp.consoleSession",
    "key:rdp.alternateShell",
    "key:rdp.shellWorkingDirectory",
    "hint:Startup and console options are only available on Windows Server versions:::",
};

TEST(HVMobileModel, RDPServerEntries)
{
    const Lines selectors = {"sectionHeader:SSH Tunnel:0:ssh:", "sshServer:ssh.tunnelUID:::",
                             "sectionHeader:RD Gateway:0::", "rdGatewayUID:rdpTsg.UID:::"};
    YSmartPtr<RDPSettings> rdp = entry<RDPSettings>("connectionTypeRDP");
    EXPECT_EQ(
        mobileForm(rdp, "settingsModelKind.iOS"),
        join({kMobileCommon, {"key:address", "key:rdp.port"}, kMobileRDPHead, selectors, kMobileRDPTail}));
    EXPECT_EQ(mobileForm(rdp, "settingsModelKind.Android",
                         mobileOptions({"kRFBServerSettingsModelOption_OnlySubmodel"})),
              join({kMobileRDPHead, {"key:droid.keyboardType"}, selectors, kMobileRDPTail}));

    YSmartPtr<RDPSettings> keysyms =
        entry<RDPSettings>("connectionTypeRDP", {{"rdp.keyboardMode", text("vnc.keyboardModeKeysyms")},
                                                 {"rdpTsg.UID", text("G1")}});
    EXPECT_EQ(mobileForm(keysyms, "settingsModelKind.Android",
                         mobileOptions({"kRFBServerSettingsModelOption_OnlySubmodel"})),
              join({kMobileRDPHead,
                    {"key:serverKeyboardLayout", "key:droid.keyboardType",
                     "sectionHeader:SSH Tunnel:0:ssh:", "sshServer:ssh.tunnelUID:::|isDisabled=true",
                     "hint:You can only use SSH tunnel if RD Gateway is disabled:::",
                     "sectionHeader:RD Gateway:0::", "rdGatewayUID:rdpTsg.UID:::"},
                    kMobileRDPTail}));
    // The server keyboard layout is an Android row.
    EXPECT_EQ(mobileForm(keysyms, "settingsModelKind.iOS",
                         mobileOptions({"kRFBServerSettingsModelOption_OnlySubmodel"})),
              join({kMobileRDPHead,
                    {"sectionHeader:SSH Tunnel:0:ssh:", "sshServer:ssh.tunnelUID:::|isDisabled=true",
                     "hint:You can only use SSH tunnel if RD Gateway is disabled:::",
                     "sectionHeader:RD Gateway:0::", "rdGatewayUID:rdpTsg.UID:::"},
                    kMobileRDPTail}));
}

TEST(HVMobileModel, HVPAndOtherServerEntries)
{
    const Lines body = {
        "sectionHeader:Authentication:0::",
        "key:hvp.authType",
        "key:hvp.username",
        "password:hvp.password:::|localizedTitle=Password|promptValue=password",
        "sectionHeader:Settings:0::",
        "key:hvp.qualityLevel",
        "bool:hvp.enableScaling:::|localizedTitle=Server Scaling",
        "bool:hvp.enableSound:::|localizedTitle=Redirect Sound",
        "key:hideLocalCursor",
        "key:alwaysShowCursor",
    };
    YSmartPtr<HVPSettings> hvp = entry<HVPSettings>("connectionTypeHVP", {{"hvp.authType", number(6)}});
    EXPECT_EQ(mobileForm(hvp, "settingsModelKind.iOS"),
              join({kMobileCommon, {"key:address", "key:hvp.port"}, body}));
    EXPECT_EQ(mobileForm(hvp, "settingsModelKind.iOS",
                         mobileOptions({"kRFBServerSettingsModelOption_OnlySubmodel"})),
              body);

    YSmartPtr<HVPSettings> cloud = entry<HVPSettings>(
        "connectionTypeHVP", {{"hvp.authType", number(6)}, {"agent.useAgentKind", text("agent.useCloud")}});
    EXPECT_EQ(mobileForm(cloud, "settingsModelKind.Android"),
              join({kMobileCommon,
                    {"string:agent.machineUID:::|localizedTitle=Computer ID|promptValue=computer ID"},
                    body}));

    YSmartPtr<HVPSettings> code = entry<HVPSettings>("connectionTypeHVP", {{"hvp.authType", number(5)}});
    EXPECT_EQ(section(mobileForm(code, "settingsModelKind.iOS"), "key:hvp.authType", "sectionHeader"),
              (Lines{"key:hvp.authType",
                     "password:hvp.password:::|localizedTitle=Access Code|promptValue=access code"}));

    YSmartPtr<RFBServerSettings> ssh = entry<RFBServerSettings>("connectionTypeSSH");
    EXPECT_EQ(mobileForm(ssh, "settingsModelKind.iOS"), join({kMobileCommon, {"key:address"}}));
}

// Cloud computers, over a started server list that makes their subsettings.
class HVMobileModelCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sidebar_test::RecordingCloudScanner::install();
        list = sidebar_test::makeServerList();
        list->start();
    }

    YSmartPtr<HVServerList> list;
};

TEST_F(HVMobileModelCloudTest, OneSubmodelRowPerConnection)
{
    YSmartPtr<HVServerInfo> info =
        HVServerInfo::create(str("Office"), HVCloudDomain::addressForMachineUID(str("M4")));
    info->addConnection(str("connectionTypeRDP"), 3390);
    info->addConnection(str("connectionTypeVNC"), 5901);
    info->addConnection(str("connectionTypeHVP"), 5850);
    YSmartPtr<HVCloudSettings> cloud = HVCloudSettings::createFromServerInfo(info, list);
    Lines form = mobileForm(cloud, "settingsModelKind.iOS");
    Names names;
    const char* const labels[] = {"hvp", "vnc", "rdp"};
    ASSERT_EQ(cloud->connections()->count(), 3u);
    for (uint64_t i = 0; i < 3; ++i) {
        auto* offer = YCastPtr<HVServerInfoConnection>(cloud->connections()->objectAtIndex(i));
        YSmartPtr<RFBServerSettings> kept = cloud->subsettingForKey(HVCloudSettings::subsettingsKey(offer));
        ASSERT_TRUE(kept) << i;
        names.add(kept.get(), labels[i]);
    }
    const std::string onlySubmodel = "|modelOptions={kRFBServerSettingsModelOption_OnlySubmodel=true}";
    const Lines rows = {
        "submodel:subsettingsVESK:::hvp|localizedTitle=VESK settings" + onlySubmodel,
        "submodel:subsettingsVNC:5901:::vnc|localizedTitle=VNC settings" + onlySubmodel,
        "submodel:subsettingsRDP:3390:::rdp|localizedTitle=RDP settings" + onlySubmodel,
    };
    EXPECT_EQ(mobileForm(cloud, "settingsModelKind.iOS", nullptr, names), join({kMobileCommon, rows}));
    EXPECT_EQ(mobileForm(cloud, "settingsModelKind.Android",
                         mobileOptions({"kRFBServerSettingsModelOption_HideCategorySelector"}), names),
              join({{"sectionHeader:Common:0::", "key:name", "key:privacy.storeThumbnail",
                     "sectionHeader:Connection:0::"},
                    rows}));

    // A row's own options open the subsetting's form without its head.
    YSmartPtr<YMutableArray> items = cloud->formItems(str("settingsModelKind.iOS"), nullptr);
    YSmartPtr<YDictionary> rdpRow = items->dictionaryAtIndex(items->count() - 1);
    auto* rdp = YCastPtr<RDPSettings>(rdpRow->objectForKey(str("value")).get());
    ASSERT_TRUE(rdp);
    Lines rdpForm = mobileForm(rdp, "settingsModelKind.iOS", rdpRow->objectForKey(str("modelOptions")));
    ASSERT_FALSE(rdpForm.empty());
    EXPECT_EQ(rdpForm.front(), "sectionHeader:Authentication:0::");

    YSmartPtr<HVCloudSettings> bare = YMake<HVCloudSettings>(nullptr, nullptr, list);
    EXPECT_EQ(mobileForm(bare, "settingsModelKind.Android"), kMobileCommon);
}

const Lines kMobileViewer = {
    "sectionHeader:Viewer:0::",
    "key:kHVAppSettingCursorScale",
    "key:kHVAppSettingScrollInverted",
    "key:displayOnInViewer",
    "sectionHeader:Bluetooth Mouse:0::",
    "key:kHVAppSettingMouseSensitivity",
    "key:kHVAppSettingMouseScrollSensitivity",
};

const char* const kMobileDisconnect = "button:disconnect::action_disconnect:|icon_dark=action_disconnect_"
                                      "dark|isDestructive=true|localizedTitle=Disconnect";

TEST(HVMobileModel, LiveFormsOfVNCEntries)
{
    YSmartPtr<RFBSettings> apple = entry<RFBSettings>("connectionTypeVNC", {{"serverType", text("apple")}});
    const Lines settings = {"sectionHeader:VNC Settings:0::", "key:apple.qualityLevel",
                            "key:apple.serverScalingEnabled", "key:hideLocalCursor"};
    EXPECT_EQ(mobileForm(apple, "settingsModelKind.iOSLive"),
              join({{"sectionHeader::0::", kMobileDisconnect}, settings, kMobileViewer}));
    // Options that are no dictionary offer no actions.
    EXPECT_EQ(mobileForm(apple, "settingsModelKind.iOSLive", str("takeScreenshot")),
              join({{"sectionHeader::0::", kMobileDisconnect}, settings, kMobileViewer}));
    // Android: no buttons and no Viewer section, but its keyboard rows.
    EXPECT_EQ(mobileForm(apple, "settingsModelKind.AndroidLive", mobileOptions({"takeScreenshot"})),
              (Lines{"sectionHeader:VNC Settings:0::", "key:droid.keyboardType", "key:serverKeyboardLayout",
                     "key:apple.qualityLevel", "key:apple.serverScalingEnabled", "key:hideLocalCursor"}));

    // A hidden local cursor has no scale to set.
    apple->setValueForKey(YNumber::numberTrue(), str("hideLocalCursor"));
    EXPECT_EQ(
        section(mobileForm(apple, "settingsModelKind.iOSLive"),
                "sectionHeader:Viewer:0::", "sectionHeader:Bluetooth"),
        (Lines{"sectionHeader:Viewer:0::", "key:kHVAppSettingScrollInverted", "key:displayOnInViewer"}));
}

TEST(HVMobileModel, TheActionButtonsComeInTheirOwnOrder)
{
    YSmartPtr<RFBServerSettings> ssh = entry<RFBServerSettings>("connectionTypeSSH");
    YSmartPtr<YDictionary> all =
        mobileOptions({"recvClipboard", "sendClipboard", "showConnInfo", "hideConnInfo", "lockRemoteScreen",
                       "unlockRemoteScreen", "fullscreen", "zoom11", "takeScreenshot"});
    EXPECT_EQ(mobileForm(ssh, "settingsModelKind.iOSLive", all),
              join({{
                        "sectionHeader::0::",
                        kMobileDisconnect,
                        "button:takeScreenshot::action_screenshot:|icon_dark=action_screenshot_dark|"
                        "localizedTitle=Take Screenshot",
                        "button:zoom11::action_1-1:|icon_dark=action_1-1_dark|localizedTitle=Zoom to 1:1",
                        "button:fullscreen::action_fullscreen:|icon_dark=action_fullscreen_dark|"
                        "localizedTitle=Fullscreen Mode",
                        "button:unlockRemoteScreen::action_unlock:|icon_dark=action_unlock_dark|"
                        "localizedTitle=Unlock Remote Screen",
                        "button:lockRemoteScreen::action_lock:|icon_dark=action_lock_dark|localizedTitle="
                        "Lock Remote Screen",
                        "button:hideConnInfo::action_info:|icon_dark=action_info_dark|localizedTitle=Hide "
                        "Connection Info",
                        "button:showConnInfo::action_info:|icon_dark=action_info_dark|localizedTitle=Show "
                        "Connection Info",
                        "button:sendClipboard::action_clipboard_send:|icon_dark=action_clipboard_send_dark|"
                        "localizedTitle=Send clipboard",
                        "button:recvClipboard::action_clipboard_receive:|icon_dark=action_clipboard_receive_"
                        "dark|localizedTitle=Receive clipboard",
                    },
                    kMobileViewer}));

    YSmartPtr<YMutableDictionary> some = YMutableDictionary::dictionary();
    some->setObjectForKey(YNumber::numberTrue(), str("showConnInfo"));
    some->setObjectForKey(YNumber::numberFalse(), str("zoom11"));
    some->setObjectForKey(str("yes"), str("fullscreen"));
    some->setObjectForKey(YNumber::numberTrue(), str("takeScreenshot"));
    EXPECT_EQ(section(mobileForm(ssh, "settingsModelKind.iOSLive", some),
                      "sectionHeader::0::", "sectionHeader:Viewer"),
              (Lines{
                  "sectionHeader::0::",
                  kMobileDisconnect,
                  "button:takeScreenshot::action_screenshot:|icon_dark=action_screenshot_dark|localizedTitle="
                  "Take Screenshot",
                  "button:showConnInfo::action_info:|icon_dark=action_info_dark|localizedTitle=Show "
                  "Connection Info",
              }));
}

TEST(HVMobileModel, LiveFormsOfRDPEntries)
{
    YSmartPtr<RDPSettings> plain = entry<RDPSettings>("connectionTypeRDP");
    EXPECT_EQ(mobileForm(plain, "settingsModelKind.AndroidLive"),
              (Lines{"sectionHeader:Keyboard:0::", "key:rdp.keyboardMode", "key:droid.keyboardType"}));
    EXPECT_EQ(mobileForm(plain, "settingsModelKind.iOSLive"),
              join({{"sectionHeader::0::", kMobileDisconnect}, kMobileViewer}));

    YSmartPtr<RDPSettings> resizable =
        entry<RDPSettings>("connectionTypeRDP", {{"isViewResizeable", flag(true)},
                                                 {"clipboard.isAutoSyncAvailable", flag(true)},
                                                 {"rdp.keyboardMode", text("vnc.keyboardModeKeysyms")}});
    EXPECT_EQ(mobileForm(resizable, "settingsModelKind.AndroidLive"),
              (Lines{
                  "sectionHeader:Desktop:0::",
                  "key:rdp.desktopSizeProfile",
                  "key:rdp.desktopScaleProfile",
                  "hint:Note: Autofit and Desktop Scale are only available on non-server Windows editions "
                  "starting from 8.1:::",
                  "sectionHeader:Settings:0::",
                  "key:clipboard.isAutoSyncEnabled",
                  "sectionHeader:Keyboard:0::",
                  "key:rdp.keyboardMode",
                  "key:serverKeyboardLayout",
                  "key:droid.keyboardType",
              }));
}

// An HVP entry whose display list holds the desktop and `displays` displays, each with one mode
// (display `withoutModes`, counted from 1, with an empty list).
YSmartPtr<HVPSettings> mobileHVPEntry(int displays, int withoutModes = 0)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (int i = 0; i <= displays; ++i) {
        YSmartPtr<YMutableDictionary> display = YMutableDictionary::dictionary();
        display->setObjectForKey(YNumber::numberWithInt(i), str("displayId"));
        YSmartPtr<YMutableArray> modes = YMutableArray::array();
        if (i > 0 && i != withoutModes) {
            YSmartPtr<YMutableDictionary> mode = YMutableDictionary::dictionary();
            mode->setObjectForKey(YNumber::numberWithInt(1280), str("logicalWidth"));
            mode->setObjectForKey(YNumber::numberWithInt(720), str("logicalHeight"));
            mode->setObjectForKey(YNumber::numberWithInt(100 + i), str("modeId"));
            modes->addObject(mode);
        }
        display->setObjectForKey(modes, str("modes"));
        list->addObject(display);
    }
    return entry<HVPSettings>("connectionTypeHVP", {{"hvp.display.list", list}});
}

std::string mobileSelect(int index, const char* title)
{
    return "select:hvp.display" + std::to_string(index) +
           "ModeID:::|friendlyValues=[720p]|localizedTitle=" + title + "|values=[" +
           std::to_string(101 + index) + "]";
}

TEST(HVMobileModel, LiveFormsOfHVPEntriesOfferTheDisplaysModes)
{
    const Lines tail = {"key:hvp.qualityLevel", "key:hideLocalCursor", "key:alwaysShowCursor"};
    const std::string header = "sectionHeader:Connection:0::";
    EXPECT_EQ(mobileForm(mobileHVPEntry(0), "settingsModelKind.AndroidLive"), join({{header}, tail}));
    EXPECT_EQ(mobileForm(mobileHVPEntry(1), "settingsModelKind.AndroidLive"),
              join({{header, mobileSelect(0, "Display Resolution")}, tail}));
    EXPECT_EQ(mobileForm(mobileHVPEntry(2), "settingsModelKind.AndroidLive"),
              join({{header, "key:hvp.activeDisplayID", mobileSelect(0, "Display 1 Resolution"),
                     mobileSelect(1, "Display 2 Resolution")},
                    tail}));
    // A display without modes gets no select.
    EXPECT_EQ(mobileForm(mobileHVPEntry(2, 1), "settingsModelKind.AndroidLive"),
              join({{header, "key:hvp.activeDisplayID", mobileSelect(1, "Display 2 Resolution")}, tail}));

    // Ten displays have keys; the eleventh and twelfth get no select.
    Lines many = {header, "key:hvp.activeDisplayID"};
    for (int i = 0; i < 10; ++i)
        many.push_back(mobileSelect(i, ("Display " + std::to_string(i + 1) + " Resolution").c_str()));
    EXPECT_EQ(mobileForm(mobileHVPEntry(12), "settingsModelKind.AndroidLive"), join({many, tail}));

    // A display list that is no list.
    YSmartPtr<HVPSettings> broken =
        entry<HVPSettings>("connectionTypeHVP", {{"hvp.display.list", text("displays")}});
    EXPECT_EQ(mobileForm(broken, "settingsModelKind.AndroidLive"), join({{header}, tail}));
}

TEST(HVMobileModel, AcceptedKinds)
{
    YSmartPtr<HVMobileModel> model = YMake<HVMobileModel>();
    for (const char* kind : {"settingsModelKind.iOS", "settingsModelKind.iOSLive",
                             "settingsModelKind.Android", "settingsModelKind.AndroidLive"})
        EXPECT_TRUE(model->acceptsKind(str(kind), nullptr)) << kind;
    for (const char* kind : {"settingsModelKind.Desktop", "settingsModelKind.Live", "settingsModelKind.tvOS",
                             "settingsModelKind.AndroidKiosk", "settingsModelKind.ios"})
        EXPECT_FALSE(model->acceptsKind(str(kind), nullptr)) << kind;
    EXPECT_FALSE(model->acceptsKind(nullptr, nullptr));
}

} // namespace
