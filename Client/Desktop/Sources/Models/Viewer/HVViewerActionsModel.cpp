/*
 * Turns the state of a viewer or a playback into nested dictionaries that describe toolbars, menus
 * and the player panel. The add functions each build a dictionary and append it to the caller's
 * array, and menuItem() makes the entry that menus and menu forms share. playerToolbarModel()
 * fills the inner button and menu arrays first, wraps them into groups, and puts the finished list
 * into the model. playerState() and recordingLabel() bring times to whole seconds before
 * formatDuration() turns them into text.
 */
#include "Client/Desktop/Sources/Models/Viewer/HVViewerActionsModel.h"

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/RemoteConnection/MHVPlaybackControl.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cmath>

const YClassName HVViewerActionsModel::kClassName = "HVViewerActionsModel";

void* HVViewerActionsModel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

namespace {

// Seconds as a whole number within the 32 bits formatDuration takes; NaN and the infinities as 0.
int32_t viewerModelWholeSeconds(double seconds)
{
    // NaN, the infinities, zero and negative times all end here, so the next line sees only
    // positive finite values.
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    // Converting a double beyond the range of int32_t is undefined in C++, so large values are
    // capped before the cast. Fractions are cut off, not rounded: 59.9 becomes 59.
    return seconds >= 2147483647.0 ? 2147483647 : int32_t(seconds);
}

} // namespace

void HVViewerActionsModel::addItem(YMutableArray* items, const char* type, YDictionary* menuForm)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(YStr(type).get(), YStr("type").get());
    item->setOptionalObjectForKey(menuForm, YStr("menuForm").get());
    items->addObject(item.get());
}

void HVViewerActionsModel::addGroup(YMutableArray* items, const char* type, YArray* buttons, YDictionary* menuForm)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(YStr(type).get(), YStr("type").get());
    item->setObjectForKey(buttons, YStr("items").get());
    item->setOptionalObjectForKey(menuForm, YStr("menuForm").get());
    items->addObject(item.get());
}

void HVViewerActionsModel::addSelector(YMutableArray* items, const char* type, const YString* title, YArray* children)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(YStr(type).get(), YStr("type").get());
    // The setter takes a non-const object, hence the cast; the title is not modified here.
    item->setObjectForKey(const_cast<YString*>(title), YStr("title").get());
    item->setObjectForKey(children, YStr("children").get());
    // The same children go into the selector and into its menu form, so both offer the same
    // choices. The form has no action of its own.
    item->setObjectForKey(menuItem(title, false, false, nullptr, nullptr, children).get(), YStr("menuForm").get());
    items->addObject(item.get());
}

void HVViewerActionsModel::addSlider(YMutableArray* items, const char* type, const YString* title, YArray* menuItems)
{
    YSmartPtr<YMutableArray> values = YMutableArray::array();
    int64_t selected = 0;
    int64_t index = 0;
    // Every entry counts as one step whatever its "type", so a separator or submenu passed in here
    // would become a slider position too.
    for (YSmartPtr<YDictionary> source : YForEach<YDictionary>(menuItems)) {
        YSmartPtr<YMutableDictionary> value = YMutableDictionary::dictionary();
        // An entry that yields no dictionary still adds an empty value and advances the index,
        // which keeps positions in "values" equal to positions in menuItems.
        if (source) {
            value->setOptionalObjectForKey(source->objectForKey(YStr("action").get()).get(), YStr("action").get());
            value->setOptionalObjectForKey(source->objectForKey(YStr("title").get()).get(), YStr("title").get());
            value->setOptionalObjectForKey(source->objectForKey(YStr("param").get()).get(), YStr("param").get());
            if (source->boolForKey(YStr("isActive").get())) selected = index;
        }
        values->addObject(value.get());
        ++index;
    }
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(YStr(type).get(), YStr("type").get());
    item->setObjectForKey(const_cast<YString*>(title), YStr("title").get());
    item->setObjectForKey(values.get(), YStr("values").get());
    item->setObjectForKey(YNumber::numberWithLongLong(0).get(), YStr("valueMin").get());
    // The index has counted all entries by now, so the last position is one less. Three entries
    // with the second one active give valueMin 0, valueMax 2 and valueSelected 1; an empty list
    // gives a valueMax of -1.
    item->setObjectForKey(YNumber::numberWithLongLong(index - 1).get(), YStr("valueMax").get());
    item->setObjectForKey(YNumber::numberWithLongLong(selected).get(), YStr("valueSelected").get());
    item->setObjectForKey(menuItem(title, false, false, nullptr, nullptr, menuItems).get(), YStr("menuForm").get());
    items->addObject(item.get());
}

// Unlike in menuItem(), the action is not optional here: it is stored without a check, so a caller
// must pass one.
void HVViewerActionsModel::addButton(YMutableArray* items, const YString* title, bool isActive, bool isDisabled,
                                     const char* action, YObject* param)
{
    YSmartPtr<YMutableDictionary> button = YMutableDictionary::dictionary();
    button->setObjectForKey(YStr("button").get(), YStr("type").get());
    button->setObjectForKey(const_cast<YString*>(title), YStr("title").get());
    button->setBoolForKey(isActive, YStr("isActive").get());
    button->setBoolForKey(isDisabled, YStr("isDisabled").get());
    button->setObjectForKey(YStr(action).get(), YStr("action").get());
    button->setOptionalObjectForKey(param, YStr("param").get());
    items->addObject(button.get());
}

void HVViewerActionsModel::addMenuItem(YMutableArray* items, const YString* title, bool isActive, bool isDisabled,
                                       const char* action, YObject* param)
{
    items->addObject(menuItem(title, isActive, isDisabled, action, param).get());
}

void HVViewerActionsModel::addSubmenu(YMutableArray* items, const YString* title, YArray* children)
{
    YSmartPtr<YMutableDictionary> submenu = YMutableDictionary::dictionary();
    submenu->setObjectForKey(YStr("submenu").get(), YStr("type").get());
    submenu->setObjectForKey(const_cast<YString*>(title), YStr("title").get());
    submenu->setObjectForKey(children, YStr("children").get());
    items->addObject(submenu.get());
}

void HVViewerActionsModel::addSeparator(YMutableArray* items)
{
    // Keeps count() - 1 from being used as an index when the array is empty.
    if (items->count() > 0) {
        YDictionary* last = YCastPtr<YDictionary>(items->objectAtIndex(items->count() - 1));
        YSmartPtr<YString> type = last ? last->stringForKey(YStr("type").get()) : nullptr;
        // Lets callers add a separator after each optional section without checking whether the
        // section added anything. Only the last entry is looked at, so a separator at the very end
        // of a menu stays.
        if (type && type->isEqualToString(YStr("separator").get())) return;
    }
    YSmartPtr<YMutableDictionary> separator = YMutableDictionary::dictionary();
    separator->setObjectForKey(YStr("separator").get(), YStr("type").get());
    items->addObject(separator.get());
}

YSmartPtr<YMutableDictionary> HVViewerActionsModel::menuItem(const YString* title, bool isActive, bool isDisabled,
                                                             const char* action, YObject* param, YArray* children)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(YStr("menuitem").get(), YStr("type").get());
    item->setObjectForKey(const_cast<YString*>(title), YStr("title").get());
    item->setBoolForKey(isActive, YStr("isActive").get());
    item->setBoolForKey(isDisabled, YStr("isDisabled").get());
    // Entries that only open their children pass no action, and then the key is absent. The two
    // flags above are always stored, even when false.
    if (action) item->setObjectForKey(YStr(action).get(), YStr("action").get());
    item->setOptionalObjectForKey(param, YStr("param").get());
    item->setOptionalObjectForKey(children, YStr("children").get());
    return item;
}

YSmartPtr<YString> HVViewerActionsModel::formatDuration(int32_t seconds, bool withHours)
{
    // A negative time counts as none.
    const uint32_t total = seconds < 0 ? 0 : uint32_t(seconds);
    // For 3725 seconds this gives 1 hour, 2 minutes and 5 seconds: "1:02:05" with hours, but
    // "02:05" without. The hour is dropped silently, so the caller must ask for hours once a time
    // reaches 3600.
    const uint32_t hours = total / 3600;
    const uint32_t minutes = total / 60 % 60;
    const uint32_t rest = total % 60;
    if (withHours) return YString::stringWithFormat("%u:%02u:%02u", hours, minutes, rest);
    return YString::stringWithFormat("%02u:%02u", minutes, rest);
}

YSmartPtr<YMutableDictionary> HVViewerActionsModel::playerState(MHVPlaybackControl* playback, bool isFinished,
                                                                const YString* speedText)
{
    YSmartPtr<YMutableDictionary> state = YMutableDictionary::dictionary();
    // Without a playback all times and the volume are 0 and isPlaying is false, so the panel still
    // gets a complete state.
    const double position = playback ? playback->position() : 0;
    const double duration = playback ? playback->duration() : 0;
    const int32_t wholePosition = viewerModelWholeSeconds(position);
    const int32_t wholeDuration = viewerModelWholeSeconds(duration);
    // One decision serves both texts, so that they have the same form. At 65 seconds into a
    // recording of 4000 seconds they read "0:01:05" and "1:06:40". 3599 seconds, "59:59", is the
    // longest time that fits without hours.
    const bool withHours = wholePosition > 3599 || wholeDuration > 3599;
    // A recording without a length is at its start.
    const double fraction = duration > 0 && std::isfinite(position / duration) ? position / duration : 0;
    state->setBoolForKey(playback && playback->isPlaying(), YStr("isPlaying").get());
    state->setBoolForKey(isFinished, YStr("isFinished").get());
    state->setObjectForKey(YNumber::numberWithFloat(float(playback ? playback->volume() : 0)).get(), YStr("volume").get());
    state->setOptionalObjectForKey(const_cast<YString*>(speedText), YStr("speedString").get());
    // The fraction comes from the exact times, not the whole seconds: 30 of 120 seconds gives
    // 0.25. It is not capped, so a position past the duration gives more than 1.
    state->setObjectForKey(YNumber::numberWithFloat(float(fraction)).get(), YStr("position").get());
    state->setObjectForKey(formatDuration(wholePosition, withHours).get(), YStr("positionString").get());
    state->setObjectForKey(formatDuration(wholeDuration, withHours).get(), YStr("durationString").get());
    return state;
}

YSmartPtr<YString> HVViewerActionsModel::recordingLabel(HVViewerWithActions* viewer)
{
    // The label also works without a viewer and then reads "REC: 0:00:00"; 75.8 seconds read "REC:
    // 0:01:15".
    const int32_t seconds = viewerModelWholeSeconds(viewer ? viewer->recordingDuration() : 0);
    return YString::stringWithFormat("REC: %s", formatDuration(seconds, true)->UTF8String());
}

YSmartPtr<YMutableDictionary> HVViewerActionsModel::playerToolbarModel(HVViewerWithActions* viewer) const
{
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    // The context passed along with each title to be localized; buttons and menu entries use
    // different ones for the same words.
    const char* const button = "[Desktop] Player Toolbar - button";
    const char* const form = "[Desktop] Player Toolbar - menuForm item";
    // Without a viewer both zoom actions count as not enabled, and their buttons and menu entries
    // are disabled.
    const bool actualEnabled = viewer && viewer->isZoomActualEnabled();
    const bool fitEnabled = viewer && viewer->isZoomFitEnabled();
    YSmartPtr<YMutableArray> zoom = YMutableArray::array();
    addButton(zoom, YLocalizedString("Zoom Actual", button).get(), false, !actualEnabled, "zoomActual");
    addButton(zoom, YLocalizedString("Zoom Fit", button).get(), false, !fitEnabled, "zoomFit");
    // Repeats the zoom buttons as menu entries with the same actions and flags. A change to one
    // list has to be made in the other, or the toolbar and its menu form will differ.
    YSmartPtr<YMutableArray> zoomForm = YMutableArray::array();
    addMenuItem(zoomForm, YLocalizedString("Zoom Actual", form).get(), false, !actualEnabled, "zoomActual");
    addMenuItem(zoomForm, YLocalizedString("Zoom Fit", form).get(), false, !fitEnabled, "zoomFit");
    addGroup(items, "zoomButtons", zoom,
             menuItem(YLocalizedString("Zoom", form).get(), false, false, nullptr, nullptr, zoomForm).get());
    addItem(items, "flex");

    const bool shown = viewer && viewer->isConnectionInfoShown();
    // The button is a toggle: its action is always the opposite of what is shown now, so the model
    // has to be built again after the panel opens or closes.
    const char* action = shown ? "connectionInfoHide" : "connectionInfoShow";
    YSmartPtr<YMutableArray> info = YMutableArray::array();
    addButton(info, YLocalizedString("Connection Info", button).get(), shown, false, action);
    // With a single button there is nothing to list, so the menu form carries the action and the
    // active mark itself instead of children.
    addGroup(items, "connectionInfoButton", info,
             menuItem(YLocalizedString("Connection Info", "[Desktop] Viewer Toolbar - menuForm item").get(), shown,
                      false, action)
                 .get());

    YSmartPtr<YMutableDictionary> model = YMutableDictionary::dictionary();
    model->setObjectForKey(items.get(), YStr("items").get());
    // The toolbar as a whole stays enabled even without a viewer; only the zoom entries are
    // disabled one by one.
    model->setBoolForKey(false, YStr("isDisabled").get());
    return model;
}
