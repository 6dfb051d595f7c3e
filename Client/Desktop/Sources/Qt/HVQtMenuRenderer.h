#pragma once
// Renders one menu model into a QMenuBar (a window's) or a QMenu (a context menu) and keeps it up
// to date: a change of titles, states, key equivalents or enabling updates the actions in place,
// and so does a menu made anew in the same shape (a viewer makes its menus afresh at each update):
// its items take over the actions of those in their places. Added, removed or moved items (or
// another picture) rebuild the rendering once the event loop is free, and the rebuild deletes the
// menus it replaces. Before a menu opens, and before a key that may be a shortcut is matched,
// its items are validated along the chain of the window they belong to; a chosen item sends its
// action along that chain. Key equivalents are written as Qt writes a Mac shortcut: Command as
// Ctrl, Control as Meta, Option as Alt.

#include "Client/Desktop/Sources/Models/UI/HVMenu.h"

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
    // A window's own menu for the bar's top-level item at that index, or null for the model's.
    using Substitute = std::function<HVMenu*(int64_t index)>;

    HVQtMenuRenderer(HVMenu* menu, QMenuBar* bar, ChainStart chain, Substitute substitute = nullptr);
    HVQtMenuRenderer(HVMenu* menu, QMenu* popup, ChainStart chain);
    ~HVQtMenuRenderer() override;

    static QKeySequence shortcutFor(const HVMenuItem* item);
    // The window's own menus changed: their items are watched from now on.
    void substitutesChanged();
    // Validates every item along the chain now, as before a menu opens: a key that may be an
    // item's shortcut finds it enabled exactly when it can act.
    void validate();
    // Renderings made since construction: the first and each rebuild.
    int64_t rebuilds() const { return rebuilds_; }

private:
    // The submenu the bar shows for a top-level item.
    HVMenu* topSubmenu(size_t index, const HVMenuItem* item) const;
    void watchSubstitutes();
    void unwatchSubstitutes();
    void rebuild();
    void fill(QMenu* target, HVMenu* menu);
    void refresh();
    void modelChanged();
    bool shapeChanged() const;
    void shapeOf(const HVMenu* menu, std::vector<const void*>* shape) const;
    QMenu* addSubmenu(QWidget* parent, HVMenuItem* item, HVMenu* model);
    // Records the action shown for the item, in the order of the rendering.
    void bindAction(HVMenuItem* item, QAction* action);
    // Hands the actions in place to the items now in their places (the shape being the same).
    void rebind();
    void rebindMenu(HVMenu* menu, size_t* next);
    void rebindSubmenu(HVMenuItem* item, HVMenu* model, size_t* next);
    void deleteMenus();

    YSmartPtr<HVMenu> menu_;
    QPointer<QMenuBar> bar_;
    QPointer<QMenu> popup_;
    ChainStart chain_;
    Substitute substitute_;
    int64_t observer_ = 0;
    // The substitutes watched, with their observer tokens.
    std::vector<std::pair<YSmartPtr<HVMenu>, int64_t>> watched_;
    std::map<const HVMenuItem*, QAction*> actions_;
    // The item each action stands for and the model each submenu shows: chosen or opened, they
    // reach the items in place, which a menu made anew in the same shape replaces.
    std::map<const QAction*, HVMenuItem*> items_;
    std::map<const QMenu*, YSmartPtr<HVMenu>> models_;
    // Every action in the order the rendering made them.
    std::vector<QAction*> order_;
    // The menus this rendering made directly under the bar or the popup (theirs go with them).
    std::vector<QPointer<QMenu>> menus_;
    // The rendering's shape: the items' kinds and pictures, not their identities.
    std::vector<const void*> shape_;
    bool rebuildPending_ = false;
    int64_t rebuilds_ = 0;
};
