#pragma once
// The named colours of the program's own views, each chosen anew on every call from the current
// appearance (HVAppearance), so a view that asks again after a change gets the new colour. The
// system colours stand for the toolkit's dynamic ones, with one value per appearance.

#include "Client/Desktop/Sources/Models/UI/HVColorValue.h"

class HVColor {
public:
    static bool isDarkTheme();

    static HVColorValue linkColor();
    static HVColorValue separatorColor();
    // Behind the rows of a list that stands in a form.
    static HVColorValue listBackgroundColor();
    static HVColorValue statusBarSeparatorColor();
    static HVColorValue statusBarBackgroundColor();
    static HVColorValue statusBarTextColor();
    static HVColorValue dividerColor();
    static HVColorValue initDialogAuthHeaderColor();
    static HVColorValue sidebarFixedTitleColor();
    static HVColorValue sidebarFixedSelectedTitleColor();
    static HVColorValue sidebarFixedSubtitleColor();
    static HVColorValue sidebarTreeTitleColor();
    static HVColorValue sidebarTreeSelectedTitleColor();
    static HVColorValue sidebarBackgroundColor();
    static HVColorValue sidebarSelectedRowColor();
    static HVColorValue serversThumbBorderColor();
    static HVColorValue serversListRowColorNormal();
    static HVColorValue serversListRowColorDimmed();
    static HVColorValue serversListTitleTextColor();
    static HVColorValue serversListSubtitleTextColor();
    static HVColorValue serversListProtocolsTextColor();
    static HVColorValue serversListProtocolsBadgeColor();
    static HVColorValue serversGridCellColorNormal();
    static HVColorValue serversPlaceholderTextColor();
    static HVColorValue actionsBackgroundColorLight();
    static HVColorValue actionsBackgroundColorDark();
    static HVColorValue mvBackgroundColor();
    static HVColorValue mvItemTitleColor();
    static HVColorValue mvItemSubtitleColor();
    static HVColorValue mvItemBackgroundColor();
    static HVColorValue mvItemPlaceholderColor();

    // The system colours behind the table.
    static HVColorValue systemSystemBlue();
    static HVColorValue systemLabel();
    static HVColorValue systemSecondaryLabel();
    static HVColorValue systemTertiaryLabel();
    static HVColorValue systemQuaternaryLabel();
    static HVColorValue systemWindowBackground();
    static HVColorValue systemWhite();
};
