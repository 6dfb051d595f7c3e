// Drops as Qt delivers them to a view's widget: the MIME data reaches the drag pasteboard as the
// roles' types, a valid payload is carried out with the operation the view answered, and the
// drops the layer refuses (no valid payload, cut off at the reader's limit) never reach the view.

#include "Client/Desktop/Sources/Models/UI/HVDragTestViews.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtDragData.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/Clipboard/HVPasteboardHelper.h"
#include "Tests/Support/LogCapture.h"

#include "RizuDuvadudova/YLog.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using halvane::test::ServerDropView;
using Calls = std::vector<std::string>;

namespace {

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

// A well-formed archive with the given category and an empty server list. The QByteArray copies
// the bytes, so it outlives the archive.
QByteArray serversPayload(const char* category)
{
    YSmartPtr<YData> archive = HVDragPayloads::archiveServers(text(category).get(), YArray::array().get());
    return QByteArray(static_cast<const char*>(archive->bytes()), static_cast<qsizetype>(archive->length()));
}

// The defaults describe a refusal, which is what a drag turned away on entering returns.
struct DropResult {
    bool enterAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Enter, one move and the drop at the middle of the widget, as Qt sends them to it.
DropResult dropOn(QWidget* widget, const QMimeData* mime)
{
    DropResult result;
    // For the fixture's 300 x 200 view this is (150, 100).
    QPointF middle(widget->width() / 2.0, widget->height() / 2.0);
    // Copy and move are both offered, so a copy in the result reflects the view's choice and not
    // the only option.
    QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the event on the stack can be read as soon as it returns.
    QApplication::sendEvent(widget, &enter);
    result.enterAccepted = enter.isAccepted();
    // A widget that refuses the enter event gets neither moves nor a drop from Qt, and the helper
    // keeps to that.
    if (!result.enterAccepted) return result;
    QDragMoveEvent move(middle.toPoint() + QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(middle, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    result.dropAccepted = drop.isAccepted();
    result.action = drop.dropAction();
    return result;
}

// Shows a window whose content is filled by one drop view that answers copy, so a drop at the
// middle of the widget lands on that view.
class QtDropTarget : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::ensureQtApplication();
        // The backend is reset before the window is made and again only after it is closed, so the
        // window's whole life falls between the two.
        HVUIBackend::setShared(nullptr);
        window_ = YMake<HVUIWindow>(YRect{100, 100, 300, 200});
        target_ = YMake<ServerDropView>(YRect{0, 0, 300, 200}, kHVDragOperationCopy);
        window_->contentView()->addSubview(target_.get());
        window_->makeKeyAndOrderFront();
        // Events are sent straight to this widget, which skips the platform's own drag and any
        // search for the widget under the pointer.
        widget_ = HVQtBackend::widgetOf(target_.get());
    }
    void TearDown() override
    {
        window_->close();
        HVUIBackend::setShared(nullptr);
    }

    YSmartPtr<HVUIWindow> window_;
    YSmartPtr<ServerDropView> target_;
    QWidget* widget_ = nullptr;
};

} // namespace

TEST_F(QtDropTarget, AValidPayloadIsCarriedOutAsTheCopyTheViewAnswered)
{
    // The view registered its types when it was made, which turned drops on for the widget; the
    // next test checks the reverse.
    ASSERT_TRUE(widget_->acceptDrops());
    QMimeData mime;
    mime.setData("application/hvservers", serversPayload("G-Q"));
    DropResult result = dropOn(widget_, &mime);
    EXPECT_TRUE(result.enterAccepted);
    EXPECT_TRUE(result.dropAccepted);
    // The action is the view's answer from the move, carried over to the drop.
    EXPECT_EQ(result.action, Qt::CopyAction);
    // From another application: no source view.
    EXPECT_EQ(target_->calls, (Calls{"entered", "updated", "prepare", "perform G-Q", "conclude"}));
}

TEST_F(QtDropTarget, DropsTheLayerRefusesNeverReachTheView)
{
    // The capture has to exist before the drops, since their messages are checked after the loop.
    halvane::test::LogCapture log;
    QMimeData invalid;
    // The type is one the view accepts, but the bytes do not decode, so the payload is refused for
    // its content.
    invalid.setData("application/hvservers", "not an archive");
    QMimeData pastTheLimit;
    // The picture comes first in the formats and uses up the whole limit, so the valid payload
    // after it no longer fits.
    pastTheLimit.setData("image/png", QByteArray(static_cast<qsizetype>(HVPasteboardHelper::kMaximumDataLength), 'p'));
    pastTheLimit.setData("application/hvservers", serversPayload("G"));
    QMimeData otherTypes;
    // Plain text is readable, but the view is not registered for it.
    otherTypes.setText("S-1");
    for (const QMimeData* mime : {&invalid, &pastTheLimit, &otherTypes}) {
        // Cleared for each drag, so an empty list speaks for this one alone.
        target_->calls.clear();
        DropResult result = dropOn(widget_, mime);
        // The formats are printed on failure to tell which of the three drags went wrong.
        EXPECT_FALSE(result.enterAccepted) << mime->formats().join(",").toStdString();
        EXPECT_TRUE(target_->calls.empty()) << mime->formats().join(",").toStdString();
    }
    EXPECT_TRUE(log.contains("DragPasteboard", kYLogLevelWarn, "refused drop of application/hvservers"));
    EXPECT_TRUE(log.contains("PBHelper", kYLogLevelDebug, "data length limit exceeded: now 7340032 overall"));
    // Unregistered, the widget takes no drops at all.
    target_->unregisterDraggedTypes();
    // Dropping the registration reaches the widget that already exists, with no need to make it
    // again.
    EXPECT_FALSE(widget_->acceptDrops());
}

TEST(QtDragData, FlavoursTravelAsMimeTypesAndComeBackAsTheSameTypes)
{
    // Four kinds of name: text, a type with a known MIME counterpart, one of the application's own
    // types and one with no MIME form. The text is six bytes because its last two letters take two
    // each in UTF-8.
    std::vector<HVDragPasteboard::Flavor> flavors = {
        {text(HVClipboard::kUTF8TextType), YData::dataWithBytes("gr\xC3\xBC\xC3\x9F", 6)},
        {text("public.png"), YData::dataWithBytes("\x89PNG", 4)},
        {text(HVDragPayloads::kScannersType), YData::dataWithBytes("row", 3)},
        {text("com.example.no-mime-type"), YData::dataWithBytes("x", 1)},
    };
    // mimeDataOf hands over a new object, which the pointer frees.
    std::unique_ptr<QMimeData> mime(HVQtDragData::mimeDataOf(flavors));
    EXPECT_EQ(mime->formats(), (QStringList{"text/plain", "image/png", "application/hvscanners"}));
    EXPECT_EQ(mime->text(), QString::fromUtf8("grüß"));
    std::vector<HVDragPasteboard::Flavor> back = HVQtDragData::flavorsOf(mime.get());
    // Three of the four return; the one without a MIME type was never written.
    ASSERT_EQ(back.size(), 3u);
    // Order is kept and the dropped flavour was the last, so equal indexes name the same flavour.
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_TRUE(back[i].type->isEqual(flavors[i].type.get())) << back[i].type->UTF8String();
        EXPECT_TRUE(back[i].data->isEqual(flavors[i].data.get())) << back[i].type->UTF8String();
    }

    // AppKit's operations and Qt's actions: generic travels as Qt's move.
    EXPECT_EQ(HVQtDragData::actionsFor(kHVDragOperationCopy | kHVDragOperationGeneric), Qt::CopyAction | Qt::MoveAction);
    // Link has one counterpart on each side, unlike Qt's move, which would come back as move and
    // generic together.
    EXPECT_EQ(HVQtDragData::operationsFor(Qt::LinkAction), kHVDragOperationLink);
    EXPECT_EQ(HVQtDragData::actionFor(kHVDragOperationGeneric), Qt::MoveAction);
    // No operation becomes Qt's ignore action, which stands for no drop.
    EXPECT_EQ(HVQtDragData::actionFor(kHVDragOperationNone), Qt::IgnoreAction);
}
