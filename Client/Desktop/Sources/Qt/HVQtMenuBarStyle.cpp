#include "Client/Desktop/Sources/Qt/HVQtMenuBarStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

HVQtMenuBarStyle::HVQtMenuBarStyle(QStyle* base) : QProxyStyle(base) {}

HVQtMenuBarStyle* HVQtMenuBarStyle::forBar(QWidget* bar)
{
    // A proxy owns its base: a fresh instance of the application's style draws as that one does.
    QStyle* base = QApplication::style() ? QStyleFactory::create(QApplication::style()->name()) : nullptr;
    auto* style = new HVQtMenuBarStyle(base);
    style->setParent(bar);
    return style;
}

int HVQtMenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const
{
    if (hint == SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
