#include "Client/Desktop/Sources/Shell/HVAboutWindowController.h"

#include "Client/Desktop/Sources/Models/UI/HVProductName.h"
#include "Client/Desktop/Sources/Models/UI/HVIconCanvas.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <fstream>

const YClassName HVAboutWindowController::kClassName = "HVAboutWindowController";

namespace {

constexpr uint32_t kBezel = 0x30343CFF;
constexpr uint32_t kScreen = 0x2F7BE0FF;
constexpr uint32_t kScreenLight = 0x6FA8F0FF;
constexpr uint32_t kStand = 0x8A9099FF;

} // namespace

HVAboutWindowController::HVAboutWindowController(const std::string& resourceFolder)
    : m_window(YMake<HVUIWindow>(YRect{0, 0, kWidth, kHeight}))
{
    // A panel of its own: its bar would only repeat the main window's menus.
    m_window->setShowsMainMenu(false);
    m_window->setTitle(YLocalizedString("About Halvane", "About window - title"));
    HVView* content = m_window->contentView();
    m_icon = YMake<HVPictureView>(YRect{(kWidth - kIconSide) / 2, kHeight - 20 - kIconSide, kIconSide, kIconSide});
    m_icon->setImage(programIcon(kIconSide));
    content->addSubview(m_icon.get());
    m_name = label(YRect{20, kHeight - 120, kWidth - 40, 26}, 18, true);
    m_name->setStringValue(YStr(kHVProductName));
    m_version = label(YRect{20, kHeight - 144, kWidth - 40, 18}, 12, false);
    m_version->setStringValue(versionText(HALVANE_SHORT_VERSION, HALVANE_BUILD_NUMBER));
    m_copyright = label(YRect{20, kHeight - 166, kWidth - 40, 18}, 11, false);
    m_copyright->setStringValue(YStr("Copyright \u00A9 The Halvane developers"));
    m_licence = label(YRect{20, 14 + kButtonRow, kWidth - 40, kHeight - 186 - kButtonRow}, 11, false);
    HVTextStyle style = m_licence->textStyle();
    style.wraps = true;
    m_licence->setTextStyle(style);
    std::string licence = resourceFolder.empty() ? std::string() : licenceText(resourceFolder + "/LICENSE");
    m_licence->setStringValue(YString::stringWithUTF8String(licence.c_str()));
    m_licence->setHidden(licence.empty());
    // Closed as a dialog is: its button, Return or Escape.
    m_close = YMake<HVButton>();
    m_close->setTitle(YLocalizedString("Close", "About window - button"));
    m_close->setKeyEquivalent(YStr("\r"));
    m_close->setAction([this](HVControl*) { m_window->performClose(); });
    const YSize button = m_close->intrinsicContentSize();
    const double width = std::max(button.width, 90.0);
    m_close->setFrame(YRect{kWidth - 20 - width, 14, width, button.height});
    content->addSubview(m_close.get());
    m_window->setClosesOnEscape(true);
}

void* HVAboutWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVTextField> HVAboutWindowController::label(YRect frame, double fontSize, bool bold)
{
    YSmartPtr<HVTextField> field = YMake<HVTextField>(frame);
    field->setEditable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    HVTextStyle style = field->textStyle();
    style.fontSize = fontSize;
    style.bold = bold;
    style.alignment = HVTextAlignment::center;
    field->setTextStyle(style);
    m_window->contentView()->addSubview(field.get());
    return field;
}

void HVAboutWindowController::showWindow()
{
    if (!m_window->isVisible()) m_window->center();
    m_window->makeKeyAndOrderFront();
}

YSmartPtr<YString> HVAboutWindowController::versionText(const char* shortVersion, const char* build)
{
    return YString::stringWithFormat(YLocalizedString("Version %@ (build %@)", "About window - version; version, build").get(),
                                     YStr(shortVersion ? shortVersion : "").get(), YStr(build ? build : "").get());
}

std::string HVAboutWindowController::licenceText(const std::string& path)
{
    std::ifstream file(path);
    std::string text, line;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) {
            if (!text.empty()) break;
            continue;
        }
        text += (text.empty() ? "" : " ") + line;
    }
    return text;
}

YSmartPtr<HVImage> HVAboutWindowController::programIcon(int side)
{
    return HVIconCanvas::image("HalvaneIcon", side, false, [side](const HVIconCanvas& c) {
        const int s = side;
        // The bezel, the screen inside it with a lighter band, the neck and the foot.
        c.fill(s / 16, s / 8, s - s / 8, s * 5 / 8, kBezel);
        c.fill(s / 8, s * 3 / 16, s - s / 4, s / 2, kScreen);
        c.fill(s / 8, s * 3 / 16, s - s / 4, s / 8, kScreenLight);
        c.fill(s * 7 / 16, s * 3 / 4, s / 8, s / 8, kStand);
        c.fill(s / 4, s * 7 / 8, s / 2, s / 16, kStand);
    });
}
