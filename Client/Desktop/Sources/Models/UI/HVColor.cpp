#include "Client/Desktop/Sources/Models/UI/HVColor.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"

namespace {

constexpr HVColorValue RGB(int red, int green, int blue) { return HVColorValue{red / 255.0, green / 255.0, blue / 255.0, 1}; }
constexpr HVColorValue W(double white, double alpha = 1) { return HVColorValue{white, white, white, alpha}; }
HVColorValue pick(HVColorValue dark, HVColorValue light) { return HVAppearance::isDark() ? dark : light; }

} // namespace

bool HVColor::isDarkTheme() { return HVAppearance::isDark(); }

HVColorValue HVColor::systemSystemBlue() { return pick(RGB(10, 132, 255), RGB(0, 122, 255)); }
HVColorValue HVColor::systemLabel() { return pick(W(1, 0.85), W(0, 0.85)); }
HVColorValue HVColor::systemSecondaryLabel() { return pick(W(1, 0.55), W(0, 0.5)); }
HVColorValue HVColor::systemTertiaryLabel() { return pick(W(1, 0.25), W(0, 0.26)); }
HVColorValue HVColor::systemQuaternaryLabel() { return pick(W(1, 0.1), W(0, 0.1)); }
HVColorValue HVColor::systemWindowBackground() { return pick(RGB(50, 50, 50), RGB(236, 236, 236)); }
HVColorValue HVColor::systemWhite() { return W(1); }

HVColorValue HVColor::linkColor() { return systemSystemBlue(); }
HVColorValue HVColor::separatorColor() { return systemQuaternaryLabel(); }
HVColorValue HVColor::listBackgroundColor() { return pick(RGB(30, 30, 30), systemWhite()); }
HVColorValue HVColor::statusBarSeparatorColor() { return pick(W(40/255.0), W(199/255.0)); }
HVColorValue HVColor::statusBarBackgroundColor() { return pick(sidebarSelectedRowColor(), W(236/255.0)); }
HVColorValue HVColor::statusBarTextColor() { return pick(W(0.5), systemSecondaryLabel()); }
HVColorValue HVColor::dividerColor() { return pick(actionsBackgroundColorDark(), separatorColor()); }
HVColorValue HVColor::initDialogAuthHeaderColor() { return pick(W(0.214), W(226/255.0)); }
HVColorValue HVColor::sidebarFixedTitleColor() { return systemWhite(); }
HVColorValue HVColor::sidebarFixedSelectedTitleColor() { return pick(systemWhite(), RGB(48, 68, 83)); }
HVColorValue HVColor::sidebarFixedSubtitleColor() { return RGB(193, 197, 200); }
HVColorValue HVColor::sidebarTreeTitleColor() { return RGB(193, 197, 200); }
HVColorValue HVColor::sidebarTreeSelectedTitleColor() { return sidebarFixedSelectedTitleColor(); }
HVColorValue HVColor::sidebarBackgroundColor() { return pick(RGB(58, 59, 62), RGB(37, 60, 77)); }
HVColorValue HVColor::sidebarSelectedRowColor() { return pick(RGB(30, 31, 34), systemWhite()); }
HVColorValue HVColor::serversThumbBorderColor() { return systemQuaternaryLabel(); }
HVColorValue HVColor::serversListRowColorNormal() { return pick(RGB(51, 52, 55), RGB(190, 205, 218)); }
HVColorValue HVColor::serversListRowColorDimmed() { return pick(RGB(47, 49, 52), RGB(206, 213, 218)); }
HVColorValue HVColor::serversListTitleTextColor() { return systemLabel(); }
HVColorValue HVColor::serversListSubtitleTextColor() { return systemSecondaryLabel(); }
HVColorValue HVColor::serversListProtocolsTextColor() { return systemSecondaryLabel(); }
HVColorValue HVColor::serversListProtocolsBadgeColor() { return systemTertiaryLabel(); }
HVColorValue HVColor::serversGridCellColorNormal() { return pick(RGB(51, 52, 55), RGB(216, 225, 232)); }
HVColorValue HVColor::serversPlaceholderTextColor() { return systemSecondaryLabel(); }
HVColorValue HVColor::actionsBackgroundColorLight() { return systemWhite(); }
HVColorValue HVColor::actionsBackgroundColorDark() { return RGB(58, 59, 62); }
HVColorValue HVColor::mvBackgroundColor() { return systemWindowBackground(); }
HVColorValue HVColor::mvItemTitleColor() { return systemLabel(); }
HVColorValue HVColor::mvItemSubtitleColor() { return pick(W(2.0 / 3.0), W(1.0 / 3.0)); }
HVColorValue HVColor::mvItemBackgroundColor() { return pick(RGB(41, 42, 45), RGB(216, 225, 232)); }
HVColorValue HVColor::mvItemPlaceholderColor() { return W(74/255.0); }
