// The table's key rule fed Mac key codes, with recording delegates with and without the remove
// action: what reaches the table's own handling, and how many remove requests are made.

#include "ZoduDideruz/AppServices/YmTableView.h"

#include "ZoduDideruz/AppServices/MYmTableViewRemoveAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RemovingDelegate : public YObject, public MYmTableViewRemoveAction {
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == MYmTableViewRemoveAction::kClassName)
            return static_cast<MYmTableViewRemoveAction*>(const_cast<RemovingDelegate*>(this));
        return YObject::cast(name);
    }
    void tableViewRemoveAction(YmTableView* table) override
    {
        ++requests;
        from = table;
    }
    int requests = 0;
    YmTableView* from = nullptr;
};

// A delegate of the table for other things, without the remove action.
class PlainDelegate : public YObject {};

struct Key {
    char phase; // 'd' down, 'u' up
    uint16_t code;
    bool repeat;
};

// "D" or "U" per event that reached the table's own handling, "." per held-back one.
std::string feed(YmTableView* table, const std::vector<Key>& keys)
{
    std::string seen;
    for (const Key& key : keys) {
        YmKeyEvent event{key.code, key.repeat};
        bool passed = key.phase == 'd' ? table->keyDown(event) : table->keyUp(event);
        seen += passed ? (key.phase == 'd' ? 'D' : 'U') : '.';
    }
    return seen;
}

TEST(YmTableView, DeleteKeysBecomeOneRemoveRequestOnRelease)
{
    struct Case {
        const char* name;
        std::vector<Key> keys;
        const char* withAction;
        int requests;
        const char* withoutAction;
    };
    const Case cases[] = {
        {"delete", {{'d', 51, false}, {'u', 51, false}}, "..", 1, ".U"},
        {"forward delete", {{'d', 117, false}, {'u', 117, false}}, "..", 1, ".U"},
        {"delete held", {{'d', 51, false}, {'d', 51, true}, {'d', 51, true}, {'u', 51, false}}, "....", 1, "...U"},
        {"other key", {{'d', 0, false}, {'u', 0, false}}, "DU", 0, "DU"},
        {"return", {{'d', 36, false}, {'d', 36, true}, {'u', 36, false}}, "DDU", 0, "DDU"},
        {"release without press", {{'u', 51, false}}, "U", 0, "U"},
        {"other key between", {{'d', 51, false}, {'d', 0, false}, {'u', 51, false}, {'u', 0, false}}, ".DUU", 0,
         ".DUU"},
        {"two presses", {{'d', 51, false}, {'u', 51, false}, {'d', 117, false}, {'u', 117, false}}, "....", 2,
         ".U.U"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<YmTableView> table = YMake<YmTableView>();
        YSmartPtr<RemovingDelegate> removing = YMake<RemovingDelegate>();
        table->setDelegate(removing.get());
        EXPECT_EQ(feed(table.get(), c.keys), c.withAction);
        EXPECT_EQ(removing->requests, c.requests);
        if (c.requests) {
            EXPECT_EQ(removing->from, table.get());
        }

        YSmartPtr<YmTableView> plainTable = YMake<YmTableView>();
        YSmartPtr<PlainDelegate> plain = YMake<PlainDelegate>();
        plainTable->setDelegate(plain.get());
        EXPECT_EQ(feed(plainTable.get(), c.keys), c.withoutAction);
        YSmartPtr<YmTableView> noDelegate = YMake<YmTableView>();
        EXPECT_EQ(feed(noDelegate.get(), c.keys), c.withoutAction);
    }
}

} // namespace
