// The list rows: their geometry in a 100-point row, what a record puts into them (editable name,
// cloud mark, badges, star, spinner and overlay), the badge bar's blocks, the actions they pass
// on, and the list mode of the table with its 100-point rows and selection colours.

#include "Client/Desktop/Sources/Models/Controls/HVStackView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerImageView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListAddressView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListStarButton.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListStatusAndProtocolsView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableItemView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableItemViewNameTextField.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableRowView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Windows/MainWindow/ServerListRecordSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Models/UI/HVProgressIndicator.h"

using namespace halvane::test::mainwindow;
using halvane::test::serverlist::record;
using halvane::test::serverlist::RecordFields;

namespace {

class RecordingItemDelegate : public HVServerTableItemViewDelegate {
public:
    void itemViewMatchedAction(HVServerTableItemView* view) override { matched.push_back(view); }
    void itemViewNameEdited(HVServerTableItemView*, const YString* name) override { names.push_back(utf8(name)); }
    bool isContextMenuShown() const override { return menuShown; }
    std::vector<HVServerTableItemView*> matched;
    std::vector<std::string> names;
    bool menuShown = false;
};

class ServerTableItemViewTest : public MainWindowTest {
protected:
    YSmartPtr<HVServerTableItemView> row(const RecordFields& fields, double width = 600)
    {
        YSmartPtr<HVServerTableItemView> view = YMake<HVServerTableItemView>();
        view->setDelegate(&delegate_);
        view->setFrame(YRect{0, 0, width, 100});
        view->setServerItem(record(fields));
        view->setupForServerItem();
        view->layoutSubtreeIfNeeded();
        return view;
    }
    static std::vector<std::string> badges(HVServerTableItemView* view)
    {
        std::vector<std::string> names;
        for (HVView* badge : view->statusAndProtocolsInfoView()->views()) {
            if (HVTextField* label = YCastPtr<HVTextField>(badge))
                names.push_back(utf8(label->stringValue()));
            else if (HVPictureView* picture = YCastPtr<HVPictureView>(badge))
                names.push_back(picture->image() ? utf8(picture->image()->name()) : "<no image>");
        }
        return names;
    }
    RecordingItemDelegate delegate_;
};

TEST_F(ServerTableItemViewTest, TheRowLaysOutThumbnailContentAndStarInItsHundredPoints)
{
    RecordFields fields;
    YSmartPtr<HVServerTableItemView> plain = row(fields);
    const YRect thumb = plain->imageView()->frame();
    EXPECT_DOUBLE_EQ(thumb.x, 16);
    EXPECT_DOUBLE_EQ(thumb.y, 8);
    EXPECT_DOUBLE_EQ(thumb.height, 84);
    EXPECT_DOUBLE_EQ(thumb.width, 1.33 * 84);
    // Without the star the buttons collapse: 16, content, 16, nothing, 16.
    const YRect content = plain->contentView()->frame();
    EXPECT_DOUBLE_EQ(content.x, 16 + 1.33 * 84 + 16);
    EXPECT_DOUBLE_EQ(content.x + content.width, 600 - 32);
    EXPECT_EQ(plain->buttonsView()->frame().width, 0);
    // The fake's lines are 16 high: name, 8, address, 11, badge bar of 18, centred.
    EXPECT_DOUBLE_EQ(content.height, 16 + 8 + 16 + 11 + 18);
    EXPECT_DOUBLE_EQ(content.y, (100 - content.height) / 2);
    EXPECT_EQ(plain->statusAndProtocolsInfoView()->frame().y, 0);
    EXPECT_EQ(plain->statusAndProtocolsInfoView()->frame().height, 18);
    EXPECT_EQ(plain->addressTextField()->frame().y, 18 + 11);
    EXPECT_EQ(plain->nameTextField()->frame().y, 18 + 11 + 16 + 8);
    EXPECT_EQ(plain->nameTextField()->frame().width, content.width);

    fields.matched = true;
    YSmartPtr<HVServerTableItemView> starred = row(fields);
    const YRect buttons = starred->buttonsView()->frame();
    EXPECT_EQ(buttons.width, 18);
    EXPECT_EQ(buttons.height, 50);
    EXPECT_EQ(buttons.y, 25);
    EXPECT_EQ(buttons.x + buttons.width, 600 - 16);
    EXPECT_DOUBLE_EQ(starred->contentView()->frame().x + starred->contentView()->frame().width, buttons.x - 16);
}

TEST_F(ServerTableItemViewTest, TheRecordFillsNameAddressBadgesAndStar)
{
    RecordFields fields;
    fields.protocols = {"VNC", "SSH"};
    fields.online = true;
    YSmartPtr<HVServerTableItemView> view = row(fields);
    EXPECT_EQ(utf8(view->nameTextField()->stringValue()), "Design Mac");
    EXPECT_TRUE(view->nameTextField()->isEditable());
    EXPECT_EQ(utf8(view->addressTextField()->address()), "10.0.0.15");
    EXPECT_FALSE(view->addressTextField()->isCloud());
    EXPECT_EQ(badges(view), (std::vector<std::string>{"SLOnlineLarge", "VNC", "SSH"}));
    EXPECT_EQ(view->matchedButton(), nullptr);
    EXPECT_TRUE(view->buttonsView()->views().empty());

    // A found computer of the cloud, offline, with a stored twin, refilled into the same row:
    // nothing of the first record survives.
    RecordFields found;
    found.stored = false;
    found.cloud = true;
    found.matched = true;
    found.protocols = {};
    view->setServerItem(record(found));
    view->setupForServerItem();
    EXPECT_FALSE(view->nameTextField()->isEditable());
    EXPECT_FALSE(view->nameTextField()->acceptsFirstResponder());
    EXPECT_TRUE(view->addressTextField()->isCloud());
    EXPECT_TRUE(badges(view).empty());
    ASSERT_TRUE(view->matchedButton());
    EXPECT_EQ(view->buttonsView()->trailingViews(), (std::vector<HVView*>{view->matchedButton()}));
    EXPECT_TRUE(HVFakeUser::click(view->matchedButton()));
    EXPECT_EQ(delegate_.matched, (std::vector<HVServerTableItemView*>{view.get()}));
}

TEST_F(ServerTableItemViewTest, TheCloudMarkIsBlueTwelveByEightBeforeTheAddress)
{
    RecordFields fields;
    fields.cloud = true;
    YSmartPtr<HVServerTableItemView> view = row(fields);
    HVServerListAddressView* address = view->addressTextField();
    std::vector<HVFakeDrawing> drawn = HVFakeBackend::draw(address);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].op, "image");
    EXPECT_EQ(drawn[0].rect.width, 12);
    EXPECT_EQ(drawn[0].rect.height, 8);
    EXPECT_EQ(utf8(drawn[0].image->name()), "SLCloudTemplate");
    // The mark's pixels are the system blue.
    YBitmap* bitmap = drawn[0].image->bitmap();
    const uint8_t* pixel = bitmap->pixelsOfRow(4) + 6 * 4;
    EXPECT_EQ(pixel[2], HVColorValue::component(HVColor::systemSystemBlue().blue));
    EXPECT_EQ(drawn[1].op, "text");
    EXPECT_EQ(drawn[1].text, "10.0.0.15");
    // 12 points of mark and two blanks of the fake's 7 points each.
    EXPECT_EQ(drawn[1].rect.x, 12 + 14);
    EXPECT_EQ(drawn[1].style.fontSize, 9);
}

TEST_F(ServerTableItemViewTest, SpinnerAndOverlayFollowTheConnectionState)
{
    for (int state : {0, 1, 2, 3, 4}) {
        for (auto thumb : {RecordFields::Thumb::none, RecordFields::Thumb::png, RecordFields::Thumb::garbage}) {
            RecordFields fields;
            fields.state = state;
            fields.thumbnail = thumb;
            YSmartPtr<HVServerTableItemView> view = row(fields);
            const bool busy = state >= 1 && state <= 3;
            HVServerImageView* image = view->imageView();
            EXPECT_EQ(image->drawOverlay(), busy) << state;
            EXPECT_EQ(image->progressIndicator()->isAnimating(), busy) << state;
            EXPECT_EQ(image->progressIndicator()->isHidden(), !busy) << state;
            if (thumb == RecordFields::Thumb::garbage) {
                // No picture: no border and no overlay are drawn, whatever the state.
                EXPECT_FALSE(image->image());
                EXPECT_EQ(HVFakeBackend::draw(image).size(), 1u);
            } else if (thumb == RecordFields::Thumb::png) {
                EXPECT_TRUE(image->drawBorder());
                EXPECT_EQ(image->image()->size().width, 64);
            } else {
                // The system's picture, without a border.
                EXPECT_FALSE(image->drawBorder());
                EXPECT_EQ(utf8(image->image()->name()), "SLPreviewMac");
            }
        }
    }
}

TEST_F(ServerTableItemViewTest, TheBadgeBarFillsEachBadgesBlockClippedWithRadiusTwo)
{
    RecordFields fields;
    fields.protocols = {"VNC", "RDP"};
    fields.online = true;
    YSmartPtr<HVServerTableItemView> view = row(fields);
    HVServerListStatusAndProtocolsView* bar = view->statusAndProtocolsInfoView();
    EXPECT_EQ(bar->edgeInsets().left, 7);
    EXPECT_EQ(bar->edgeInsets().right, 7);
    EXPECT_EQ(bar->spacing(), 15);
    // Dot 10, labels of 3 letters: 21 + 4 each; 7 + 10 + 15 + 25 + 15 + 25 + 7.
    EXPECT_EQ(bar->frame().width, 104);
    std::vector<HVFakeDrawing> drawn = HVFakeBackend::draw(bar);
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0].op, "clip");
    EXPECT_EQ(drawn[0].lineWidth, 2);
    EXPECT_EQ(drawn[0].rect.width, 104);
    const std::vector<HVView*> views = bar->views();
    const double widenings[] = {7, 5, 5};
    for (size_t i = 0; i < 3; ++i) {
        const HVFakeDrawing& block = drawn[1 + i];
        EXPECT_EQ(block.op, "fill");
        EXPECT_EQ(block.color, HVColor::serversListProtocolsBadgeColor());
        EXPECT_EQ(block.rect.x, views[i]->frame().x - widenings[i]) << i;
        EXPECT_EQ(block.rect.width, views[i]->frame().width + 2 * widenings[i]) << i;
        EXPECT_EQ(block.rect.height, 18);
    }
    EXPECT_EQ(drawn[4].op, "unclip");
}

TEST_F(ServerTableItemViewTest, EditingTheNamePassesTheTextOnAndTheMenuKeepsTheKeyboard)
{
    YSmartPtr<HVServerTableItemView> view = row(RecordFields{});
    EXPECT_TRUE(view->nameTextField()->acceptsFirstResponder());
    delegate_.menuShown = true;
    EXPECT_FALSE(view->nameTextField()->acceptsFirstResponder());
    delegate_.menuShown = false;
    view->nameTextField()->setStringValue(YStr("Design Mac Pro").get());
    view->controlTextDidEndEditing(view->nameTextField());
    EXPECT_EQ(delegate_.names, (std::vector<std::string>{"Design Mac Pro"}));
}

TEST_F(ServerTableItemViewTest, ListModeShowsHundredPointRowsOfItemViewsAndRenamesAndSelectsTwins)
{
    storedEntry("Design Mac");
    storedEntry("Office PC");
    ASSERT_TRUE(window());
    HVServerListViewController* shown = serverList();
    shown->setViewMode(1);
    HVServerTableViewController* table = shown->tableViewController();
    EXPECT_FALSE(table->isShownAsTable());
    EXPECT_EQ(table->tableView()->rowHeight(), 100);
    // The height comes back when something changed it.
    table->tableView()->setRowHeight(17);
    table->resizeIfNeeded();
    EXPECT_EQ(table->tableView()->rowHeight(), 100);
    ASSERT_EQ(table->tableView()->tableColumns().size(), 1u);
    auto* first = YCastPtr<HVServerTableItemView>(table->tableView()->viewAtColumnRow(0, 0, true));
    ASSERT_TRUE(first);
    EXPECT_EQ(utf8(first->identifier()), "list_cell");
    // The row shows its record, whatever order the stored sort gives.
    YSmartPtr<YString> uid = first->serverItem()->objectForKeyAs<YString>(YStr("serveruid").get());
    ASSERT_TRUE(uid);
    EXPECT_EQ(utf8(first->nameTextField()->stringValue()), utf8(list()->storedServerWithUID(uid)->name()));
    EXPECT_EQ(first->delegate(), static_cast<HVServerTableItemViewDelegate*>(table));
    table->itemViewNameEdited(first, YStr("Renamed").get());
    EXPECT_EQ(utf8(list()->storedServerWithUID(uid)->name()), "Renamed");

    // A selected row is emphasised while the list has the focus and dimmed otherwise.
    YSmartPtr<HVServerTableRowView> rowView = YMake<HVServerTableRowView>();
    rowView->setFrame(YRect{0, 0, 600, 100});
    rowView->setDrawSeparatorLine(true);
    rowView->setSelected(true);
    for (bool focused : {true, false}) {
        rowView->setEmphasized(focused);
        std::vector<HVFakeDrawing> drawn = HVFakeBackend::draw(rowView);
        bool filled = false;
        for (const HVFakeDrawing& d : drawn)
            if (d.op == "fill")
                filled = filled || d.color == (focused ? HVColor::serversListRowColorNormal() : HVColor::serversListRowColorDimmed());
        EXPECT_TRUE(filled) << focused;
    }
    shown->setViewMode(0);
    EXPECT_TRUE(table->isShownAsTable());
    EXPECT_EQ(table->tableView()->rowHeight(), 17);
}

} // namespace
