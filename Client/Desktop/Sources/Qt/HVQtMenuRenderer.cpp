#include "Client/Desktop/Sources/Qt/HVQtMenuRenderer.h"

#include "Client/Desktop/Sources/Models/UI/HVResponder.h"
#include "Client/Desktop/Sources/Qt/HVQtImage.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <vector>

HVQtMenuRenderer::HVQtMenuRenderer(HVMenu* menu, QMenuBar* bar, ChainStart chain, Substitute substitute)
    : QObject(bar), menu_(menu), bar_(bar), chain_(std::move(chain)), substitute_(std::move(substitute))
{
    observer_ = menu_->addObserver([this] { modelChanged(); });
    watchSubstitutes();
    rebuild();
}

HVQtMenuRenderer::HVQtMenuRenderer(HVMenu* menu, QMenu* popup, ChainStart chain)
    : QObject(popup), menu_(menu), popup_(popup), chain_(std::move(chain))
{
    observer_ = menu_->addObserver([this] { modelChanged(); });
    QObject::connect(popup, &QMenu::aboutToShow, this, [this] {
        HVMenu::didBeginTracking();
        menu_->update(chain_());
    });
    rebuild();
}

HVQtMenuRenderer::~HVQtMenuRenderer()
{
    menu_->removeObserver(observer_);
    unwatchSubstitutes();
    // The bar or popup may take another menu: what this rendering made goes with it.
    deleteMenus();
}

HVMenu* HVQtMenuRenderer::topSubmenu(size_t index, const HVMenuItem* item) const
{
    HVMenu* own = bar_ && substitute_ ? substitute_(static_cast<int64_t>(index)) : nullptr;
    return own ? own : item->submenu();
}

// A window's own menu belongs to no menu bar model, so its changes are heard from it directly.
void HVQtMenuRenderer::watchSubstitutes()
{
    if (!bar_ || !substitute_) return;
    for (size_t i = 0; i < menu_->items().size(); ++i)
        if (HVMenu* own = substitute_(static_cast<int64_t>(i)))
            watched_.emplace_back(own, own->addObserver([this] { modelChanged(); }));
}

void HVQtMenuRenderer::unwatchSubstitutes()
{
    for (auto& [menu, token] : watched_) menu->removeObserver(token);
    watched_.clear();
}

void HVQtMenuRenderer::substitutesChanged()
{
    unwatchSubstitutes();
    watchSubstitutes();
    modelChanged();
}

namespace {

// The Qt key of a key equivalent that names no printable character: AppKit's function-key
// characters (the arrows, forward delete, Home, End, the page keys, F1 to F35) and the control
// characters a menu can name (Delete as backspace or DEL, Tab, Return, Enter, Escape). 0 for any
// other text.
int specialKeyOf(const QString& text)
{
    if (text.size() != 1) return 0;
    const char16_t c = text.at(0).unicode();
    switch (c) {
    case 0xF700: return Qt::Key_Up;
    case 0xF701: return Qt::Key_Down;
    case 0xF702: return Qt::Key_Left;
    case 0xF703: return Qt::Key_Right;
    case 0xF727: return Qt::Key_Insert;
    case 0xF728: return Qt::Key_Delete;
    case 0xF729: return Qt::Key_Home;
    case 0xF72B: return Qt::Key_End;
    case 0xF72C: return Qt::Key_PageUp;
    case 0xF72D: return Qt::Key_PageDown;
    case 0xF746: return Qt::Key_Help;
    case 0x08:
    case 0x7F: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x19: return Qt::Key_Backtab;
    case 0x0D: return Qt::Key_Return;
    case 0x03: return Qt::Key_Enter;
    case 0x1B: return Qt::Key_Escape;
    default: break;
    }
    if (c >= 0xF704 && c <= 0xF726) return Qt::Key_F1 + (c - 0xF704);
    return 0;
}

} // namespace

QKeySequence HVQtMenuRenderer::shortcutFor(const HVMenuItem* item)
{
    const std::string& key = item->keyEquivalent();
    if (key.empty()) return QKeySequence();
    QString text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    int combined = specialKeyOf(text);
    if (combined == 0) {
        QKeySequence base(text.toUpper());
        if (base.isEmpty()) return QKeySequence();
        combined = base[0].key();
    }
    uint32_t mask = item->keyEquivalentModifierMask();
    if (mask & kHVEventModifierCommand) combined |= Qt::CTRL;
    if (mask & kHVEventModifierControl) combined |= Qt::META;
    if (mask & kHVEventModifierOption) combined |= Qt::ALT;
    if (mask & kHVEventModifierShift) combined |= Qt::SHIFT;
    return QKeySequence(combined);
}

namespace {

// The kinds of item a rendering's shape records; a submenu's items follow its mark, then null.
const char kPlainMark = 'p', kSeparatorMark = 's', kSubmenuMark = 'm';

} // namespace

void HVQtMenuRenderer::shapeOf(const HVMenu* menu, std::vector<const void*>* shape) const
{
    for (size_t i = 0; i < menu->items().size(); ++i) {
        const HVMenuItem* item = menu->items()[i].get();
        HVMenu* submenu = menu == menu_.get() ? topSubmenu(i, item) : item->submenu();
        if (item->isSeparatorItem()) {
            shape->push_back(&kSeparatorMark);
        } else if (submenu) {
            shape->push_back(&kSubmenuMark);
            shapeOf(submenu, shape);
            shape->push_back(nullptr);
        } else {
            // The picture is set when the action is made.
            shape->push_back(&kPlainMark);
            shape->push_back(item->image());
        }
    }
}

bool HVQtMenuRenderer::shapeChanged() const
{
    std::vector<const void*> shape;
    shapeOf(menu_.get(), &shape);
    return shape != shape_;
}

void HVQtMenuRenderer::modelChanged()
{
    if (!shapeChanged()) {
        rebind();
        refresh();
        return;
    }
    // Rebuilding now could delete a menu that is open or whose signal is running.
    if (rebuildPending_) return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        rebuild();
    });
}

void HVQtMenuRenderer::bindAction(HVMenuItem* item, QAction* action)
{
    actions_[item] = action;
    items_[action] = item;
    order_.push_back(action);
}

QMenu* HVQtMenuRenderer::addSubmenu(QWidget* parent, HVMenuItem* item, HVMenu* model)
{
    QMenu* submenu = bar_ && parent == bar_.data() ? bar_->addMenu(qString(item->title()))
                                                   : static_cast<QMenu*>(parent)->addMenu(qString(item->title()));
    // Nested menus are their parent menu's children and go with it.
    if ((bar_ && parent == bar_.data()) || (popup_ && parent == popup_.data())) menus_.emplace_back(submenu);
    // The model is held here: one replaced by its owner while shown stays until its place is taken.
    models_[submenu] = model;
    QObject::connect(submenu, &QMenu::aboutToShow, this, [this, submenu] {
        auto found = models_.find(submenu);
        if (found == models_.end()) return;
        YSmartPtr<HVMenu> shown = found->second;
        HVMenu::didBeginTracking();
        shown->update(chain_());
    });
    bindAction(item, submenu->menuAction());
    fill(submenu, model);
    return submenu;
}

void HVQtMenuRenderer::fill(QMenu* target, HVMenu* menu)
{
    for (const YSmartPtr<HVMenuItem>& entry : menu->items()) {
        HVMenuItem* item = entry.get();
        if (item->isSeparatorItem()) {
            bindAction(item, target->addSeparator());
            continue;
        }
        if (item->submenu()) {
            addSubmenu(target, item, item->submenu());
            continue;
        }
        QAction* action = target->addAction(qString(item->title()));
        QImage picture = HVQtImage(item->image());
        if (!picture.isNull()) action->setIcon(QIcon(QPixmap::fromImage(picture)));
        QObject::connect(action, &QAction::triggered, this, [this, action] {
            auto found = items_.find(action);
            if (found != items_.end()) HVMenu::performItemAction(found->second, chain_());
        });
        bindAction(item, action);
    }
}

void HVQtMenuRenderer::rebindSubmenu(HVMenuItem* item, HVMenu* model, size_t* next)
{
    QAction* action = order_[(*next)++];
    actions_[item] = action;
    items_[action] = item;
    if (QMenu* submenu = action->menu()) models_[submenu] = model;
    rebindMenu(model, next);
}

void HVQtMenuRenderer::rebindMenu(HVMenu* menu, size_t* next)
{
    for (const YSmartPtr<HVMenuItem>& entry : menu->items()) {
        HVMenuItem* item = entry.get();
        if (!item->isSeparatorItem() && item->submenu()) {
            rebindSubmenu(item, item->submenu(), next);
            continue;
        }
        QAction* action = order_[(*next)++];
        actions_[item] = action;
        items_[action] = item;
    }
}

void HVQtMenuRenderer::rebind()
{
    // The same shape walks to the same actions in the same order as the rendering made them.
    actions_.clear();
    items_.clear();
    size_t next = 0;
    if (bar_) {
        for (size_t i = 0; i < menu_->items().size(); ++i) {
            HVMenuItem* item = menu_->items()[i].get();
            if (HVMenu* submenu = topSubmenu(i, item)) rebindSubmenu(item, submenu, &next);
        }
    }
    if (popup_) rebindMenu(menu_.get(), &next);
}

void HVQtMenuRenderer::deleteMenus()
{
    // Later: the menu may be the one whose signal is running.
    for (QPointer<QMenu>& menu : menus_)
        if (menu) menu->deleteLater();
    menus_.clear();
}

void HVQtMenuRenderer::rebuild()
{
    ++rebuilds_;
    actions_.clear();
    items_.clear();
    models_.clear();
    order_.clear();
    shape_.clear();
    shapeOf(menu_.get(), &shape_);
    deleteMenus();
    if (bar_) {
        bar_->clear();
        for (size_t i = 0; i < menu_->items().size(); ++i) {
            HVMenuItem* item = menu_->items()[i].get();
            if (HVMenu* submenu = topSubmenu(i, item)) addSubmenu(bar_, item, submenu);
        }
    }
    if (popup_) {
        popup_->clear();
        fill(popup_, menu_.get());
    }
    refresh();
}

void HVQtMenuRenderer::validate()
{
    HVResponder* chain = chain_();
    YSmartPtr<HVMenu> keep(menu_);
    menu_->update(chain);
    if (!bar_ || !substitute_) return;
    for (size_t i = 0; i < keep->items().size(); ++i)
        if (HVMenu* own = substitute_(static_cast<int64_t>(i))) own->update(chain);
}

void HVQtMenuRenderer::refresh()
{
    // Qt takes a key that two enabled actions of one window share for neither (an ambiguous
    // shortcut), so Ctrl+E in the computer list, in the Edit menu and the Actions menu, did
    // nothing. As AppKit stops at the first item with the key equivalent, the first enabled
    // action in the rendering's order keeps the key; the others show it beside their title.
    std::vector<QKeySequence> bound;
    for (QAction* action : order_) {
        const auto found = items_.find(action);
        if (found == items_.end()) continue;
        const HVMenuItem* item = found->second;
        action->setVisible(!item->isHidden());
        if (item->isSeparatorItem()) continue;
        QString title = qString(item->title());
        if (item->submenu()) {
            action->setText(title);
            continue;
        }
        const QKeySequence shortcut = shortcutFor(item);
        const bool live = !shortcut.isEmpty() && item->isEnabled() && !item->isHidden();
        const bool taken = live && std::find(bound.begin(), bound.end(), shortcut) != bound.end();
        if (live && !taken) bound.push_back(shortcut);
        if (taken) title += QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
        action->setText(title);
        action->setShortcut(taken ? QKeySequence() : shortcut);
        action->setCheckable(item->state() != kHVMenuItemStateOff);
        action->setChecked(item->state() == kHVMenuItemStateOn);
        action->setEnabled(item->isEnabled());
    }
}
