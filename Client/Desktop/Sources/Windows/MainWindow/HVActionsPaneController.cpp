#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsPaneController.h"

#include "Client/Desktop/Sources/Shell/HVServerAction.h"
#include "Client/Desktop/Sources/Models/Controls/HVStackView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVAPComputerInfoItem.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVAPItem.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>
#include <vector>

const YClassName HVActionsPaneController::kClassName = "HVActionsPaneController";

namespace {
constexpr int64_t kHVActionsPaneTop = 1;
constexpr int64_t kHVActionsPaneBottom = 3;

bool HVActionsPaneMenuOnly(const HVServerAction* action)
{
    YSmartPtr<YNumber> flag = action && action->parameters()
                                  ? action->parameters()->objectForKeyAs<YNumber>(YStr("isMenuOnly").get())
                                  : nullptr;
    return flag && flag->boolValue();
}

bool HVActionsPaneIsFlex(const HVServerAction* action)
{
    return action && action->name() && std::string(YUTF8OrEmpty(action->name())) == "_flex";
}
}

HVActionsPaneController::HVActionsPaneController(HVServerListViewController* listController)
    : m_listController(listController)
{
    m_actions = YArray::array();
}

HVActionsPaneController::~HVActionsPaneController() = default;

void* HVActionsPaneController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVActionsPaneController::cleanup()
{
    m_listController = nullptr;
}

HVView* HVActionsPaneController::existingView() const
{
    return m_scrollView;
}

HVView* HVActionsPaneController::view()
{
    if (m_scrollView) return m_scrollView;
    m_stackView = YMake<HVStackView>();
    // The stack is the pane's view: it places the header and the rows itself.
    m_scrollView = m_stackView;
    m_stackView->setOrientation(1);
    m_stackView->setSpacing(0);
    m_stackView->setBackgroundColorLight(HVColor::actionsBackgroundColorLight());
    m_stackView->setBackgroundColorDark(HVColor::actionsBackgroundColorDark());
    m_stackView->setShouldFlex(true);
    return m_scrollView;
}

void HVActionsPaneController::setActionsModel(const YArray* actions, const YDictionary* description)
{
    view();
    YSmartPtr<YMutableArray> shown = YMutableArray::array();
    for (uint64_t i = 0; actions && i < actions->count(); ++i)
        if (HVServerAction* action = YCastPtr<HVServerAction>(actions->objectAtIndex(i)))
            if (!HVActionsPaneMenuOnly(action)) shown->addObject(action);
    m_actions = shown;
    for (HVView* old : m_stackView->views()) m_stackView->removeView(old);
    if (m_actions->count() == 0) {
        m_stackView->addView(YMake<HVView>().get(), kHVActionsPaneTop);
        YSmartPtr<HVTextField> label = YMake<HVTextField>();
        label->setEditable(false);
        label->setBezeled(false);
        label->setDrawsBackground(false);
        HVTextStyle style = label->textStyle();
        style.fontSize = 16;
        style.color = HVColor::systemSecondaryLabel();
        style.alignment = HVTextAlignment::center;
        label->setTextStyle(style);
        label->setStringValue(YLocalizedString("No Selection", "[Mac] Actions Pane - label").get());
        m_stackView->addView(label, kHVActionsPaneTop);
        m_stackView->addView(YMake<HVView>().get(), kHVActionsPaneBottom);
        return;
    }
    m_stackView->addView(YMake<HVAPComputerInfoItem>(description).get(), kHVActionsPaneTop);
    const uint64_t count = m_actions->count();
    uint64_t flex = count;
    for (uint64_t i = 0; i < count; ++i)
        if (HVActionsPaneIsFlex(YCastPtr<HVServerAction>(m_actions->objectAtIndex(i)))) {
            flex = i;
            break;
        }
    // Up to the marker in order; after it from the last to the first, since the bottom group
    // is packed upwards from the bottom edge and so reads in list order.
    std::vector<uint64_t> order;
    for (uint64_t i = 0; i < count && i <= flex; ++i) order.push_back(i);
    for (uint64_t i = count; flex < count && i > flex + 1; --i) order.push_back(i - 1);
    int64_t gravity = kHVActionsPaneTop;
    for (uint64_t index : order) {
        HVServerAction* action = YCastPtr<HVServerAction>(m_actions->objectAtIndex(index));
        if (HVActionsPaneIsFlex(action)) {
            gravity = kHVActionsPaneBottom;
            continue;
        }
        m_stackView->addView(actionItem(action).get(), gravity);
    }
}

YSmartPtr<HVAPItem> HVActionsPaneController::actionItem(HVServerAction* action)
{
    YSmartPtr<HVAPItem> item = YMake<HVAPItem>(HVAPItem::iconNameForType(action->name()).get(),
                                               HVServerAction::localizedTitle(action).get());
    item->setTag(int64_t(m_actions->indexOfObject(action)));
    // The rows live in this controller's stack, so the controller outlives every row.
    item->setAction([this](HVControl* sender) { itemAction(YCastPtr<HVAPItem>(sender)); });
    return item;
}

void HVActionsPaneController::itemAction(HVAPItem* item)
{
    if (m_listController && item) m_listController->performItemAction(item->tag());
}

void HVActionsPaneController::removeFocus()
{
    if (!m_stackView) return;
    for (HVView* view : m_stackView->views())
        if (HVAPItem* item = YCastPtr<HVAPItem>(view)) item->setHovered(false);
}

void HVActionsPaneController::controlTextDidChange(HVTextField* field)
{
    if (!m_listController || !field) return;
    YSmartPtr<YString> text = field->stringValue() ? YSmartPtr<YString>(field->stringValue()->stringByTrimmingWhitespace().get())
                                                   : YStr("");
    m_listController->setSearchString(text);
}

bool HVActionsPaneController::controlTextViewDoCommandBySelector(HVTextField*, std::string_view selector)
{
    if (selector == "cancelOperation:" && m_listController) m_listController->setSearchString(YStr("").get());
    return false;
}
