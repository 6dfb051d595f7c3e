#pragma once
// What the settings sheet's tests share: the shared dispatcher initialised over the test's own
// data folder (its server list on disk), a fresh recording toolkit, a parent window shown, and a
// delegate that records each result with whether the sheet was still on screen. Entries of every
// kind are made by the dispatcher's factories, as the main window makes them.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsController.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/Keychain/RecordingKeychain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvane::test::serversettings {

inline std::string utf8(const YString* value) { return value ? std::string(value->UTF8String()) : std::string("<null>"); }

// Records every result, and whether the sheet was still shown when it came.
class RecordingDelegate : public YObject, public HVServerSettingsControllerDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (void* found = YInterfaceCast<HVServerSettingsControllerDelegate>(this, name)) return found;
        return YObject::cast(name);
    }
    void serverSettingsControllerDidFinish(HVServerSettingsController* controller, bool saved) override
    {
        results.push_back(saved);
        last = controller;
        sheetWasShown = parent && parent->attachedSheet() != nullptr;
    }
    std::vector<bool> results;
    HVServerSettingsController* last = nullptr;
    HVUIWindow* parent = nullptr;
    bool sheetWasShown = false;
};

class ServerSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        shell::SwitchablePolicy::install();
        fake = HVFakeBackend::install();
        HVAppSettingsController::registerDefaults(YAppSettings::sharedSettings());
        dispatcher = HVDispatcher::instance();
        dispatcher->setKeychain(keychain);
        const char* argv[] = {"halvane"};
        dispatcher->init(1, argv);
        dispatcher->setDelayedArgumentsProcessed(true);
        parent = YMake<HVUIWindow>(YRect{100, 100, 900, 700});
        parent->makeKeyAndOrderFront();
        delegate = YMake<RecordingDelegate>();
        delegate->parent = parent.get();
    }
    void TearDown() override
    {
        // The delegate goes with the test: a result still to come finds none.
        if (controller) controller->setDelegate(nullptr);
        if (sheet()) sheet()->cancel();
        controller = nullptr;
        dispatcher->terminate();
        for (HVUIWindow* window : std::vector<HVUIWindow*>(HVApplication::shared()->windows())) window->close();
    }

    HVServerList* list() const { return dispatcher->serverList(); }
    YSmartPtr<RFBServerSettings> entry(const char* type, const char* name = "Desk", const char* address = "127.0.0.1")
    {
        return dispatcher->createServerSettings(YStr(type).get(), YStr(name).get(), YStr(address).get());
    }
    // Opens the sheet for the entry through a controller, as the main window does.
    HVServerSettingsSheet* open(HVCommonSettings* settings, bool isNew)
    {
        // A result of the controller before that is still to come is not this test's to hear.
        if (controller) controller->setDelegate(nullptr);
        controller = YMake<HVServerSettingsController>(settings, isNew, false, nullptr);
        controller->setDelegate(delegate.get());
        controller->showSheet(parent.get());
        return sheet();
    }
    HVServerSettingsSheet* sheet() const { return parent ? YCastPtr<HVServerSettingsSheet>(parent->attachedSheet()) : nullptr; }
    bool waitForResult(size_t count = 1)
    {
        return halvane::test::pumpUntil([&] { return delegate->results.size() >= count; }, 30);
    }

    // The item of the expanded model with this id (the last one), or null.
    YMutableDictionary* item(const char* identifier) const
    {
        YMutableDictionary* found = nullptr;
        YMutableArray* model = sheet()->form().items();
        for (uint64_t i = 0; i < model->count(); ++i) {
            YMutableDictionary* candidate = YCastPtr<YMutableDictionary>(model->objectAtIndex(i));
            YSmartPtr<YString> id = candidate->objectForKeyAs<YString>(YStr("id").get());
            if (id && utf8(id.get()) == identifier) found = candidate;
        }
        return found;
    }
    // The shown control of the item (the subview of the controls view with its tag), or null.
    HVView* control(const char* identifier) const
    {
        YMutableDictionary* found = item(identifier);
        if (!found) return nullptr;
        const int64_t tag = found->numberForKey(YStr("__itemIndex__").get())->longValue();
        for (const YSmartPtr<HVView>& view : sheet()->views().controlsView()->subviews())
            if (view->tag() == tag) return view.get();
        for (const HVServerSettingsSheet::Placement& placement : sheet()->controls().placements())
            for (const YSmartPtr<HVView>& inner : placement.control->subviews())
                if (inner->tag() == tag) return placement.control.get();
        return nullptr;
    }
    HVTextField* field(const char* identifier) const
    {
        HVTextFieldWithErrorSign* container = YCastPtr<HVTextFieldWithErrorSign>(control(identifier));
        return container ? container->textField() : nullptr;
    }
    // Shows the item's section and answers its control.
    HVView* show(const char* identifier)
    {
        sheet()->focusControlWithItemID(YStr(identifier).get());
        return control(identifier);
    }
    // The user types the whole text into the field.
    static void type(HVTextField* target, const char* text)
    {
        YSmartPtr<YString> filtered = target->filterProposedText(YStr(text).get());
        if (filtered) target->userDidEdit(filtered.get());
    }
    std::vector<std::string> sectionTitles() const
    {
        std::vector<std::string> titles;
        HVOutlineView* outline = sheet()->views().sectionsView();
        for (int64_t row = 0; row < outline->numberOfRows(); ++row) {
            YSmartPtr<HVView> cell = sheet()->outlineViewViewForTableColumnItem(
                outline, outline->tableColumns().front().get(), outline->itemAtRow(row));
            HVView* label = cell->subviews().back().get();
            titles.push_back(utf8(YCastPtr<HVTextField>(label)->stringValue()));
        }
        return titles;
    }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<halvane::test::RecordingKeychain> keychain = YMake<halvane::test::RecordingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher;
    YSmartPtr<HVUIWindow> parent;
    YSmartPtr<RecordingDelegate> delegate;
    YSmartPtr<HVServerSettingsController> controller;
};

} // namespace halvane::test::serversettings

namespace halvane::test::serversettings {

// An entry whose form and errors the test writes: "form" is what formItems answers (each call a
// fresh copy), "errors" the keys validate reports in error (each with the message key
// "errorTest").
class ScriptedSettings : public RFBServerSettings {
public:
    YSmartPtr<YMutableArray> formItems(const YString*, const YObject*) override
    {
        YSmartPtr<YMutableArray> copy = YMutableArray::array();
        for (uint64_t i = 0; i < form->count(); ++i) copy->addObject(form->objectAtIndex(i));
        return copy;
    }
    YSmartPtr<YMutableArray> validate() override
    {
        YSmartPtr<YMutableArray> found = YMutableArray::array();
        for (const std::string& key : errors)
            found->addObject(YMake<HVSettingsModelValidateError>(this, YStr(key.c_str()).get(), YStr("errorTest").get()).get());
        return found;
    }
    YSmartPtr<YObject> copy() const override { return YSmartPtr<YObject>(const_cast<ScriptedSettings*>(this)); }

    YSmartPtr<YMutableArray> form = YMutableArray::array();
    std::vector<std::string> errors;
};

// A form item of the keys and values given in pairs.
inline YSmartPtr<YMutableDictionary> formItem(std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> entries)
{
    YSmartPtr<YMutableDictionary> made = YMutableDictionary::dictionary();
    for (const auto& [key, value] : entries) made->setObjectForKey(value.get(), YStr(key).get());
    return made;
}
inline YSmartPtr<YObject> s(const char* text) { return YStr(text); }
inline YSmartPtr<YObject> n(int64_t value) { return YNumber::numberWithLongLong(value); }
inline YSmartPtr<YMutableDictionary> header(const char* title, int64_t level, YObject* submodel = nullptr)
{
    YSmartPtr<YMutableDictionary> made = formItem({{"type", s("sectionHeader")}, {"value", s(title)}, {"sectionLevel", n(level)}});
    if (submodel) made->setObjectForKey(submodel, YStr("sectionSubmodel").get());
    return made;
}
inline YSmartPtr<YMutableDictionary> itemOf(const char* type, const char* id)
{
    return formItem({{"type", s(type)}, {"id", s(id)}});
}

} // namespace halvane::test::serversettings
