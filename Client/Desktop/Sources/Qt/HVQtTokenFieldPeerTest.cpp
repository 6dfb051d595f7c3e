// The token field on Qt: typing asks the field's delegate for the names of the last token and
// shows them in the completer's list; a chosen name replaces that token and reaches the role.

#include "Client/Desktop/Sources/Models/UI/HVTokenField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/HVQtTokenFieldPeer.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

// Offers the names that begin with the typed text.
class PrefixTokenDelegate : public HVTokenFieldDelegate {
public:
    // Stands in for an application's delegate with a fixed list, so the test knows which names
    // each typed token must produce.
    YSmartPtr<YArray> tokenFieldCompletionsForSubstring(HVTokenField*, const YString* substring, int64_t,
                                                        int64_t* selectedIndex) override
    {
        *selectedIndex = -1;
        YSmartPtr<YMutableArray> offered = YMutableArray::array();
        for (const char* name : {"Office", "Offsite", "Home"}) {
            YSmartPtr<YString> candidate = YString::stringWithUTF8String(name);
            // "Of" offers Office and Offsite in that order; an empty substring offers nothing,
            // which leaves the popup hidden.
            if (substring->length() > 0 && candidate->hasPrefix(substring)) offered->addObject(candidate.get());
        }
        return offered;
    }
};

} // namespace

TEST(QtTokenField, TypingOffersTheDelegatesNamesAndAChoiceReplacesTheLastToken)
{
    halvane::test::ensureQtApplication();
    HVUIBackend::setShared(nullptr);
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 200, 300, 100});
    YSmartPtr<HVTokenField> field = YMake<HVTokenField>(YRect{10, 40, 250, 25});
    // The no-break space in UTF-8, two bytes but one character, is the only separator, so the
    // conversions between the strings are tested as well.
    const std::string noBreak = "\xC2\xA0";
    field->setTokenizingCharacterSet(YString::stringWithUTF8String(noBreak.c_str()).get());
    PrefixTokenDelegate delegate;
    field->setTokenDelegate(&delegate);
    window->contentView()->addSubview(field.get());
    window->makeKeyAndOrderFront();
    window->makeFirstResponder(field.get());
    halvane::test::processQtPending();
    // The cast also checks that the backend gave the token field its own kind of peer and not a
    // plain text field's.
    auto* peer = dynamic_cast<HVQtTokenFieldPeer*>(field->peer());
    ASSERT_TRUE(peer);
    QLineEdit* edit = peer->lineEdit();
    edit->setFocus();
    // Key clicks emit textEdited for each character, which setText would not, so the completions
    // are asked for as in real typing.
    QTest::keyClicks(edit, QString::fromUtf8(("Home" + noBreak + "Of").c_str()));
    EXPECT_EQ(std::string(field->stringValue()->UTF8String()), "Home" + noBreak + "Of");
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return peer->completer()->popup()->isVisible(); }, 30));
    // Only the last token counts: "Of" matches two names, and Home, already typed before the
    // separator, is not among them.
    EXPECT_EQ(peer->completer()->model()->rowCount(), 2);
    EXPECT_EQ(peer->completer()->model()->index(1, 0).data().toString(), QString("Offsite"));
    // Emitting the completer's signal runs the peer's handler just as a choice in the popup would,
    // without depending on the popup's geometry.
    emit peer->completer()->activated(QString("Offsite"));
    // The role and the line edit are checked separately because the peer updates each with a call
    // of its own.
    EXPECT_EQ(std::string(field->stringValue()->UTF8String()), "Home" + noBreak + "Offsite");
    EXPECT_EQ(edit->text(), QString::fromUtf8(("Home" + noBreak + "Offsite").c_str()));
    window->close();
    HVUIBackend::setShared(nullptr);
}
