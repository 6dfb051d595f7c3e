#pragma once
// The style of a window's menu bar: the application's own style, without the menu bar's keyboard
// mode. A menu of the bar closed with Escape gives the keyboard back to the window's focused view
// instead of keeping it on the bar, and Alt pressed alone stays a key of the window: in a viewer
// the keys typed next, and Alt itself, belong to the remote computer.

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
