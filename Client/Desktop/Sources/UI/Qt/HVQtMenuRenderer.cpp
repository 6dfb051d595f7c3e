/*
 * Turns a menu model into Qt actions and keeps the two in step. rebuild() records the model's
 * shape, creates the menus through fill and addSubmenu, and ends in refresh(), which copies titles
 * and states onto the actions. When the model reports a change, modelChanged() compares shapes:
 * the same shape is refreshed at once, a different one is rebuilt on a later turn of the event
 * loop.
 */
#include "Client/Desktop/Sources/UI/Qt/HVQtMenuRenderer.h"

#include "Client/Desktop/Sources/UI/HVResponder.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtImage.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtStrings.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QMenuBar>
#include <QTimer>

HVQtMenuRenderer::HVQtMenuRenderer(HVMenu* menu, QMenuBar* bar, ChainStart chain)
    : QObject(bar), menu_(menu), bar_(bar), chain_(std::move(chain))
{
    observer_ = menu_->addObserver([this] { modelChanged(); });
    rebuild();
}

HVQtMenuRenderer::HVQtMenuRenderer(HVMenu* menu, QMenu* popup, ChainStart chain)
    : QObject(popup), menu_(menu), popup_(popup), chain_(std::move(chain))
{
    observer_ = menu_->addObserver([this] { modelChanged(); });
    // Validates the popup's own items; submenus get the same connection in addSubmenu.
    QObject::connect(popup, &QMenu::aboutToShow, this, [this] {
        HVMenu::didBeginTracking();
        menu_->update(chain_());
    });
    rebuild();
}

// The observer captures this, so it must not outlive the renderer.
HVQtMenuRenderer::~HVQtMenuRenderer() { menu_->removeObserver(observer_); }

QKeySequence HVQtMenuRenderer::shortcutFor(const HVMenuItem* item)
{
    const std::string& key = item->keyEquivalent();
    if (key.empty()) return QKeySequence();
    QString text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    // Only the key is taken from the text, the modifiers come from the mask alone: "n" with
    // Command and Shift gives Ctrl+Shift+N, and a capital "N" adds no Shift.
    QKeySequence base(text.toUpper());
    if (base.isEmpty()) return QKeySequence();
    int combined = base[0].key();
    uint32_t mask = item->keyEquivalentModifierMask();
    if (mask & kHVEventModifierCommand) combined |= Qt::CTRL;
    if (mask & kHVEventModifierControl) combined |= Qt::META;
    if (mask & kHVEventModifierOption) combined |= Qt::ALT;
    if (mask & kHVEventModifierShift) combined |= Qt::SHIFT;
    return QKeySequence(combined);
}

// Lists the items depth first, with a null closing each submenu. Without the null, A holding B
// followed by C (A, B, null, C) would look the same as A holding both (A, B, C, null).
void HVQtMenuRenderer::shapeOf(const HVMenu* menu, std::vector<const HVMenuItem*>* shape) const
{
    for (const YSmartPtr<HVMenuItem>& item : menu->items()) {
        shape->push_back(item.get());
        if (item->submenu()) {
            shapeOf(item->submenu(), shape);
            shape->push_back(nullptr);
        }
    }
}

bool HVQtMenuRenderer::shapeChanged() const
{
    std::vector<const HVMenuItem*> shape;
    shapeOf(menu_.get(), &shape);
    return shape != shape_;
}

void HVQtMenuRenderer::modelChanged()
{
    if (!shapeChanged()) {
        refresh();
        return;
    }
    // Rebuilding now could delete a menu that is open or whose signal is running.
    if (rebuildPending_) return;
    // One queued rebuild covers further changes too, since it reads the model as it stands when it
    // runs.
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuild();
    });
}

QMenu* HVQtMenuRenderer::addSubmenu(QWidget* parent, HVMenuItem* item)
{
    // The parent is either the bar or a QMenu, which the cast relies on.
    QMenu* submenu = bar_ && parent == bar_.data() ? bar_->addMenu(qString(item->title()))
                                                   : static_cast<QMenu*>(parent)->addMenu(qString(item->title()));
    // Held by the connection: a menu rebuilt by its owner while shown (the viewer's menus are
    // made anew at each update) leaves this one in place until the deferred rebuild.
    YSmartPtr<HVMenu> model = item->submenu();
    QObject::connect(submenu, &QMenu::aboutToShow, this, [this, model] {
        HVMenu::didBeginTracking();
        model->update(chain_());
    });
    // Kept like any other action, so refresh() can retitle or hide the submenu.
    actions_[item] = submenu->menuAction();
    fill(submenu, model.get());
    return submenu;
}

void HVQtMenuRenderer::fill(QMenu* target, HVMenu* menu)
{
    for (const YSmartPtr<HVMenuItem>& entry : menu->items()) {
        HVMenuItem* item = entry.get();
        if (item->isSeparatorItem()) {
            actions_[item] = target->addSeparator();
            continue;
        }
        if (item->submenu()) {
            addSubmenu(target, item);
            continue;
        }
        QAction* action = target->addAction(qString(item->title()));
        QImage picture = HVQtImage(item->image());
        if (!picture.isNull()) action->setIcon(QIcon(QPixmap::fromImage(picture)));
        // The chain's start is asked for when the item is chosen, not when the menu is built.
        QObject::connect(action, &QAction::triggered, this, [this, item] { HVMenu::performItemAction(item, chain_()); });
        actions_[item] = action;
    }
}

void HVQtMenuRenderer::rebuild()
{
    // Emptied first, because the map points at actions of the menus about to be cleared.
    actions_.clear();
    shape_.clear();
    shapeOf(menu_.get(), &shape_);
    if (bar_) {
        bar_->clear();
        // A top-level item without a submenu gets no place in the bar.
        for (const YSmartPtr<HVMenuItem>& item : menu_->items())
            if (item->submenu()) addSubmenu(bar_, item.get());
    }
    if (popup_) {
        popup_->clear();
        fill(popup_, menu_.get());
    }
    refresh();
}

void HVQtMenuRenderer::refresh()
{
    for (auto& [item, action] : actions_) {
        action->setVisible(!item->isHidden());
        if (item->isSeparatorItem()) continue;
        action->setText(qString(item->title()));
        // An entry that opens a submenu takes only its visibility and title from the model.
        if (item->submenu()) continue;
        action->setShortcut(shortcutFor(item));
        // A state that is neither off nor on gives an action that is checkable but unchecked.
        action->setCheckable(item->state() != kHVMenuItemStateOff);
        action->setChecked(item->state() == kHVMenuItemStateOn);
        action->setEnabled(item->isEnabled());
    }
}
