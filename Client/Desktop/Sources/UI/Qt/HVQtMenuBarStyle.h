#pragma once
// The style of a window's menu bar: the application's own style, without the menu bar's keyboard
// mode. A menu of the bar closed with Escape leaves the keyboard with the window's focused view
// (as closing a menu of the menu bar does where the menus come from), and Alt pressed alone stays
// a key of the window: in a viewer both belong to the remote computer, not to the bar.

#include <QProxyStyle>

class QWidget;

class HVQtMenuBarStyle : public QProxyStyle {
public:
    // A style for the bar, owned by it.
    static HVQtMenuBarStyle* forBar(QWidget* bar);

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

private:
    explicit HVQtMenuBarStyle(QStyle* base);
};
