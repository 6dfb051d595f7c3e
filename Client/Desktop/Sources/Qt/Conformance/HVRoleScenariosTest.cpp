// Each scenario runs the same controller code on the recording fake and on Qt offscreen.

#include "Client/Desktop/Sources/Models/Controls/HVStringRequester.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/Conformance/HVRoleScenario.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A null string and one without UTF-8 text both read as "", so a comparison with "" does not tell
// null from empty. CommandRecorder below lies outside the fixture and cannot reach the protected
// helper of the same name there, so it uses this one.
std::string utf8(const YString* value) { return value && value->UTF8String() ? value->UTF8String() : ""; }

class RoleScenario : public HVRoleScenario {
protected:
    // A parent window with the requester as its sheet; codes collects the sheet's answers.
    YSmartPtr<HVStringRequester> showRequester(std::vector<int64_t>* codes)
    {
        // Held by the fixture, not by this method: the parent has to outlive the return, because
        // the tests look at its attached sheet and show the requester on it again.
        parent = YMake<HVUIWindow>(YRect{100, 300, 640, 400});
        parent->setTitle(text("Parent"));
        parent->makeKeyAndOrderFront();
        YSmartPtr<HVStringRequester> requester = YMake<HVStringRequester>();
        requester->setLabelText(text("Group name:"));
        // The names are compared trimmed and by case: the tests expect " Work " to be refused and
        // "work" to pass.
        YSmartPtr<YArray> refused = YArray::arrayWithObjects({text("Work").get(), text("Home").get()});
        requester->setUnallowedStrings(refused.get());
        // The handler keeps the bare pointer codes, so the vector must live as long as the sheet
        // can answer. The tests declare it before the requester, which makes it the last of the
        // two to be destroyed.
        requester->beginSheetForWindow(parent.get(), [codes](int64_t code) { codes->push_back(code); });
        driver->settle();
        return requester;
    }

    YSmartPtr<HVUIWindow> parent;
};

} // namespace

// Takes one sheet through three values: empty and " Work ", which leave it open without an answer
// by Return or by OK, then "work", which ends it with code 1.
TEST_P(RoleScenario, RequesterRefusesTrimmedNamesInUseAndReturnWaitsForAGoodValue)
{
    std::vector<int64_t> codes;
    YSmartPtr<HVStringRequester> requester = showRequester(&codes);
    HVTextField* field = requester->textField();
    EXPECT_FALSE(requester->okButton()->isEnabled());
    // Return on an empty value neither closes nor answers.
    driver->pressKey(field, 36);
    EXPECT_TRUE(codes.empty());
    EXPECT_TRUE(driver->isShown(requester->window()));

    driver->type(field, " Work ");
    // The blanks stay in the field; trimming serves the check against the refused names and does
    // not rewrite what the user typed.
    EXPECT_EQ(utf8(field->stringValue()), " Work ");
    EXPECT_FALSE(requester->okButton()->isEnabled());
    driver->pressKey(field, 36);
    EXPECT_TRUE(codes.empty());
    // The disabled button is a second way to answer besides Return, so it is tried on its own.
    driver->click(requester->okButton());
    EXPECT_TRUE(codes.empty());

    // A paste replaces the whole content: the value becomes "work", not " Work work".
    driver->paste(field, "work");
    EXPECT_TRUE(requester->okButton()->isEnabled());
    EXPECT_EQ(utf8(requester->categoryName().get()), "work");
    driver->pressKey(field, 36);
    EXPECT_EQ(codes, std::vector<int64_t>{1});
    EXPECT_FALSE(driver->isShown(requester->window()));
    // Hiding the sheet is not enough: the parent must also let go of it, or it would still count
    // as having a sheet.
    EXPECT_EQ(parent->attachedSheet(), nullptr);
}

// Escape is pressed while OK is enabled, so the cancel code 0 shows that a valid value does not
// turn Escape into an answer of 1.
TEST_P(RoleScenario, RequesterEscapeAlwaysCancelsAndAPasteIsCutTo255)
{
    std::vector<int64_t> codes;
    YSmartPtr<HVStringRequester> requester = showRequester(&codes);
    HVTextField* field = requester->textField();
    std::string pasted;
    // The letters run through the alphabet instead of repeating one, so the comparison shows which
    // 255 characters were kept (the first ones) and not just how many.
    for (int i = 0; i < 300; ++i) pasted += static_cast<char>('a' + i % 26);
    driver->paste(field, pasted);
    EXPECT_EQ(utf8(field->stringValue()), pasted.substr(0, 255));
    EXPECT_TRUE(requester->okButton()->isEnabled());
    driver->pressKey(field, 53);
    EXPECT_EQ(codes, std::vector<int64_t>{0});

    // Shown again and ended with the Cancel button.
    requester->beginSheetForWindow(parent.get(), [&](int64_t code) { codes.push_back(code + 10); });
    driver->settle();
    driver->click(requester->cancelButton());
    // The second handler adds 10, so Cancel's code 0 arrives as 10. A late answer through the
    // first handler would show up as another plain 0.
    EXPECT_EQ(codes, (std::vector<int64_t>{0, 10}));
}

// The lock message's kind of the same requester: any text, an empty one too, not cut, and the
// codes the other way round (0 OK, 1 Cancel).
TEST_P(RoleScenario, LockMessageRequesterTakesAnyTextWithItsOwnCodes)
{
    std::vector<int64_t> codes;
    // The parent is built here because showRequester would make the ordinary requester with its
    // refused names.
    parent = YMake<HVUIWindow>(YRect{100, 300, 640, 400});
    parent->makeKeyAndOrderFront();
    YSmartPtr<HVStringRequester> requester = HVStringRequester::lockMessageRequester();
    EXPECT_EQ(requester->window()->frame().width, 420);
    requester->beginSheetForWindow(parent.get(), [&](int64_t code) { codes.push_back(code); });
    driver->settle();
    HVTextField* field = requester->textField();
    field->setStringValue(text(""));
    EXPECT_TRUE(requester->okButton()->isEnabled());
    // The same length as the paste that the ordinary requester cuts to 255; here all 300
    // characters must stay.
    std::string pasted(300, 'x');
    driver->paste(field, pasted);
    EXPECT_EQ(utf8(field->stringValue()), pasted);
    field->setStringValue(text(""));
    driver->pressKey(field, 36);
    // The field was emptied again just before, so this Return also shows that an empty value is
    // answered with OK. The next line pins the code itself to 0, which means Cancel in the
    // ordinary requester.
    EXPECT_EQ(codes, std::vector<int64_t>{requester->okCode()});
    EXPECT_EQ(requester->okCode(), 0);
    requester->beginSheetForWindow(parent.get(), [&](int64_t code) { codes.push_back(code); });
    driver->settle();
    driver->click(requester->cancelButton());
    EXPECT_EQ(codes, (std::vector<int64_t>{0, 1}));
}

namespace {

// Keeps what a field's delegate is told and takes only the commands it is asked to.
class CommandRecorder : public HVTextFieldDelegate {
public:
    // The command is recorded whether or not it is taken. Returning true ends its way here; false
    // passes it on to the field editor and the standard editing.
    bool controlTextViewDoCommandBySelector(HVTextField*, std::string_view selector) override
    {
        commands.emplace_back(selector);
        return take;
    }
    // Keeps the whole text after each change, not the character added: typing "ab" gives "a", then
    // "ab".
    void controlTextDidChange(HVTextField* field) override { changes.push_back(utf8(field->stringValue())); }
    std::vector<std::string> commands;
    std::vector<std::string> changes;
    bool take = false;
};

} // namespace

TEST_P(RoleScenario, FieldCommandsReachTheDelegateFirst)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 300, 300, 100});
    YSmartPtr<HVTextField> field = YMake<HVTextField>(YRect{10, 40, 280, 22});
    window->contentView()->addSubview(field.get());
    CommandRecorder recorder;
    field->setDelegate(&recorder);
    window->makeFirstResponder(field.get());
    window->makeKeyAndOrderFront();
    driver->settle();
    driver->type(field.get(), "ab");
    // Each row pairs a key and its modifiers with the selector the delegate must be told. Both
    // back ends have to translate keys into the same names, in the order pressed.
    struct Key {
        int32_t code;
        uint32_t flags;
        const char* selector;
    } keys[] = {{123, 0, "moveLeft:"},
                {123, kHVEventModifierShift, "moveLeftAndModifySelection:"},
                {123, kHVEventModifierOption, "moveWordLeft:"},
                {124, kHVEventModifierOption | kHVEventModifierShift, "moveWordRightAndModifySelection:"},
                {51, 0, "deleteBackward:"},
                {117, 0, "deleteForward:"},
                {36, 0, "insertNewline:"},
                {53, 0, "cancelOperation:"}};
    // Taken by the delegate, a command leaves the text alone.
    recorder.take = true;
    for (const Key& key : keys) driver->pressKey(field.get(), key.code, key.flags);
    std::vector<std::string> expected;
    for (const Key& key : keys) expected.push_back(key.selector);
    EXPECT_EQ(recorder.commands, expected);
    EXPECT_EQ(utf8(field->stringValue()), "ab");
    // Both entries come from the typing. The taken commands add none, though deleteBackward: and
    // insertNewline: are among them.
    EXPECT_EQ(recorder.changes, (std::vector<std::string>{"a", "ab"}));
    // recorder is declared after field and so is destroyed first; the delegate is cleared while
    // both still exist.
    field->setDelegate(nullptr);
    window->orderOut();
}

namespace {

// A window's own field editor: turns deleteBackward: into clearing the field, leaves the rest.
class ClearingEditor : public HVFieldEditor, public HVWindowDelegate {
public:
    // Returning false leaves the command to the standard editing. For deleteBackward: the editor
    // clears the whole field and returns true, so no single character is deleted on top of that.
    bool doCommandBySelector(HVTextField* field, std::string_view selector) override
    {
        commands.emplace_back(selector);
        if (selector != "deleteBackward:") return false;
        field->setStringValue(YString::string().get());
        return true;
    }
    // The window asks for each field; nullptr means the standard editor. Answering for editedField
    // alone lets two fields of one window behave differently.
    HVFieldEditor* fieldEditorForField(HVUIWindow*, HVTextField* field) override { return field == editedField ? this : nullptr; }
    HVTextField* editedField = nullptr;
    std::vector<std::string> commands;
};

} // namespace

// A command goes to the field's delegate, then to the editor the window supplies, then to the
// standard editing, and stops at the first that takes it. Switching recorder.take moves the
// stopping point between the key presses.
TEST_P(RoleScenario, WindowSuppliedFieldEditorGetsTheCommandsTheDelegateLeaves)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 300, 300, 100});
    YSmartPtr<HVTextField> edited = YMake<HVTextField>(YRect{10, 60, 280, 22});
    YSmartPtr<HVTextField> plain = YMake<HVTextField>(YRect{10, 20, 280, 22});
    window->contentView()->addSubview(edited.get());
    window->contentView()->addSubview(plain.get());
    ClearingEditor editor;
    editor.editedField = edited.get();
    window->setDelegate(&editor);
    CommandRecorder recorder;
    edited->setDelegate(&recorder);
    window->makeFirstResponder(edited.get());
    window->makeKeyAndOrderFront();
    driver->settle();

    driver->type(edited.get(), "abc");
    // The delegate takes moveLeft: (the editor never sees it); the editor takes deleteBackward:.
    recorder.take = true;
    driver->pressKey(edited.get(), 123);
    recorder.take = false;
    driver->pressKey(edited.get(), 51);
    EXPECT_EQ(recorder.commands, (std::vector<std::string>{"moveLeft:", "deleteBackward:"}));
    EXPECT_EQ(editor.commands, std::vector<std::string>{"deleteBackward:"});
    EXPECT_EQ(utf8(edited->stringValue()), "");

    // What the editor leaves goes to the standard editing: typed text, then one character deleted.
    driver->type(edited.get(), "xy");
    // Key 117 deletes forward. After typing, nothing follows the caret, so the text stays "xy";
    // what counts is that the editor saw the command and left it.
    driver->pressKey(edited.get(), 117);
    EXPECT_EQ(editor.commands, (std::vector<std::string>{"deleteBackward:", "deleteForward:"}));
    EXPECT_EQ(utf8(edited->stringValue()), "xy");

    // The other field has the standard editor: Delete deletes one character.
    window->makeFirstResponder(plain.get());
    driver->type(plain.get(), "abc");
    driver->pressKey(plain.get(), 51);
    EXPECT_EQ(utf8(plain->stringValue()), "ab");
    // Still the two commands of the first field: Delete in the plain field went past this editor.
    EXPECT_EQ(editor.commands.size(), 2u);
    edited->setDelegate(nullptr);
    window->setDelegate(nullptr);
    window->orderOut();
}

namespace {

class WindowRecorder : public HVWindowDelegate {
public:
    bool windowShouldClose(HVUIWindow*) override
    {
        calls.push_back("windowShouldClose:");
        return allowClose;
    }
    void windowWillClose(HVUIWindow*) override { calls.push_back("windowWillClose:"); }
    // The returned size replaces the proposed one: 300 x 250 becomes 400 x 250. The literal is
    // 400.0 because std::max needs both arguments to be of one type.
    YSize windowWillResizeToSize(HVUIWindow*, YSize proposed) override
    {
        calls.push_back("windowWillResize:toSize:");
        return YSize{std::max(proposed.width, 400.0), proposed.height};
    }
    void windowDidResize(HVUIWindow*) override { calls.push_back("windowDidResize:"); }
    std::vector<std::string> calls;
    bool allowClose = false;
};

} // namespace

TEST_P(RoleScenario, WindowAsksItsDelegateBeforeClosingAndResizing)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 300, 500, 300});
    WindowRecorder recorder;
    window->setDelegate(&recorder);
    window->makeKeyAndOrderFront();
    driver->settle();
    driver->clickCloseBox(window.get());
    // The model's state and what the back end shows are checked separately, since a refusal has to
    // hold in both.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(driver->isShown(window.get()));
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"windowShouldClose:"});

    recorder.calls.clear();
    driver->resizeByUser(window.get(), YSize{300, 250});
    // The delegate keeps the width at 400 at least.
    EXPECT_EQ(window->frame().width, 400);
    EXPECT_EQ(window->frame().height, 250);
    EXPECT_EQ(window->contentView()->frame().width, 400);
    // An assertion that stops the test, because front() and back() are undefined on an empty
    // vector. Only the first and last calls are compared, so a back end may report several steps
    // in between.
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.front(), "windowWillResize:toSize:");
    EXPECT_EQ(recorder.calls.back(), "windowDidResize:");

    recorder.calls.clear();
    recorder.allowClose = true;
    driver->clickCloseBox(window.get());
    // Once allowed, the question still comes first and the notice follows; after the earlier
    // refusal there was no notice.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"windowShouldClose:", "windowWillClose:"}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(driver->isShown(window.get()));
    window->setDelegate(nullptr);
}

// The parameters are factories, called anew for each test. The instantiation covers the whole
// fixture, including the menu scenario defined further down.
INSTANTIATE_TEST_SUITE_P(Backends, RoleScenario, testing::Values(&makeFakeRoleDriver, &makeQtRoleDriver), HVRoleScenarioName);

namespace {

// A view that performs "delete:" while it may.
class DeletingView : public HVView {
public:
    using HVView::HVView;
    bool performAction(std::string_view selector, YObject*) override
    {
        if (selector != "delete:") return false;
        ++deletes;
        return true;
    }
    // Two answers in one: the return value says whether this view knows the action, and *enabled
    // whether it may run now. For an unknown selector *enabled is left untouched and the search
    // goes on along the chain.
    bool validateAction(std::string_view selector, bool* enabled) const override
    {
        if (selector != "delete:") return false;
        *enabled = true;
        return true;
    }
    int deletes = 0;
};

} // namespace

TEST_P(RoleScenario, OneMenuModelRendersIntoEveryWindowAndValidatesAlongTheChain)
{
    YSmartPtr<HVMenu> main = YMake<HVMenu>(text("Main").get());
    YSmartPtr<HVMenu> file = YMake<HVMenu>(text("File").get());
    YSmartPtr<HVMenuItem> fileItem = YMake<HVMenuItem>(text("File").get(), "", "");
    fileItem->setSubmenu(file.get());
    main->addItem(fileItem.get());
    YSmartPtr<HVMenuItem> newItem = YMake<HVMenuItem>(text("New").get(), "newDocument:", "n");
    // The tag finds the item again after its title has changed.
    newItem->setTag(1);
    YSmartPtr<HVMenuItem> deleteItem = YMake<HVMenuItem>(text("Delete").get(), "delete:", "");
    YSmartPtr<HVMenuItem> closeItem = YMake<HVMenuItem>(text("Close").get(), "performClose:", "w");
    file->addItem(newItem.get());
    file->addItem(HVMenuItem::separatorItem().get());
    file->addItem(deleteItem.get());
    file->addItem(closeItem.get());
    HVApplication::shared()->setMainMenu(main.get());

    YSmartPtr<HVUIWindow> first = YMake<HVUIWindow>(YRect{100, 300, 400, 300});
    YSmartPtr<HVUIWindow> second = YMake<HVUIWindow>(YRect{600, 300, 400, 300});
    YSmartPtr<DeletingView> view = YMake<DeletingView>(YRect{0, 0, 100, 100});
    first->contentView()->addSubview(view.get());
    // Validation starts at the window's first responder, so this is what makes delete: available
    // in the first window.
    first->makeFirstResponder(view.get());
    second->makeKeyAndOrderFront();
    // Ordered front last, so the first window ends up as the key one.
    first->makeKeyAndOrderFront();
    driver->settle();

    // Nobody knows newDocument:, the view knows delete:, the window performClose:.
    driver->chooseMenuItem(first.get(), "File", deleteItem.get());
    EXPECT_EQ(view->deletes, 1);
    EXPECT_EQ(driver->menuBar(first.get()),
              (std::vector<std::string>{"File", "  New (disabled)", "  -", "  Delete", "  Close"}));

    // A changed title shows in every bar; a new item too once the loop has run.
    newItem->setTitle(text("New Window").get());
    file->addItem(YMake<HVMenuItem>(text("Print").get(), "print:", "p").get());
    driver->settle();
    for (HVUIWindow* window : {first.get(), second.get()}) {
        std::vector<std::string> bar = driver->menuBar(window);
        // File plus its five items. The assertion guards the indexing of bar[1] and bar[5] below.
        ASSERT_EQ(bar.size(), 6u) << driver->name();
        // Compares just the 12 characters of indent and title, so a suffix such as " (disabled)"
        // plays no part.
        EXPECT_EQ(bar[1].substr(0, 12), "  New Window");
        EXPECT_EQ(bar[5].substr(0, 7), "  Print");
    }
    EXPECT_EQ(file->itemWithTag(1), newItem.get());

    // The second window has no deleting view: Delete is disabled there and does nothing.
    driver->chooseMenuItem(second.get(), "File", deleteItem.get());
    EXPECT_EQ(view->deletes, 1);
    // performClose: closes the window whose bar was used, although the first window was made key
    // last.
    driver->chooseMenuItem(second.get(), "File", closeItem.get());
    EXPECT_FALSE(second->isVisible());
    // The application object is shared and outlives this test, so the menu is taken off it before
    // the next one runs.
    HVApplication::shared()->setMainMenu(nullptr);
    first->orderOut();
}
