#pragma once
// Renders one menu model into a QMenuBar (a window's) or a QMenu (a context menu) and keeps it up
// to date: a change of titles, states, key equivalents or enabling updates the actions in place;
// added or removed items rebuild the rendering once the event loop is free. Before a menu opens,
// its items are validated along the chain of the window they belong to; a chosen item sends its
// action along that chain. Key equivalents are written as Qt writes a Mac shortcut: Command as
// Ctrl, Control as Meta, Option as Alt.

#include "Client/Desktop/Sources/UI/HVMenu.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class HVResponder;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

class HVQtMenuRenderer : public QObject {
public:
    // The chain an item's validation and action start from.
    using ChainStart = std::function<HVResponder*()>;

    HVQtMenuRenderer(HVMenu* menu, QMenuBar* bar, ChainStart chain);
    HVQtMenuRenderer(HVMenu* menu, QMenu* popup, ChainStart chain);
    ~HVQtMenuRenderer() override;

    static QKeySequence shortcutFor(const HVMenuItem* item);

private:
    void rebuild();
    void fill(QMenu* target, HVMenu* menu);
    void refresh();
    void modelChanged();
    bool shapeChanged() const;
    void shapeOf(const HVMenu* menu, std::vector<const HVMenuItem*>* shape) const;
    QMenu* addSubmenu(QWidget* parent, HVMenuItem* item);

    YSmartPtr<HVMenu> menu_;
    QPointer<QMenuBar> bar_;
    QPointer<QMenu> popup_;
    ChainStart chain_;
    int64_t observer_ = 0;
    std::map<const HVMenuItem*, QAction*> actions_;
    std::vector<const HVMenuItem*> shape_;
    bool rebuildPending_ = false;
};
