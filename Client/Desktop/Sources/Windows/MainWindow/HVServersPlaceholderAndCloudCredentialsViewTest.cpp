// The empty list's placeholder: the three texts by form, the bold and link mark-up (and mark-up
// left as written), the link clicks through a recording xdg-open, the 400-point block centred,
// and a new form replacing the block while the picture stays.

#include "Client/Desktop/Sources/Windows/MainWindow/HVServersPlaceholderAndCloudCredentialsView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Engine/ServerList/Sidebar/HVNetScannerForm.h"
#include "Tests/Support/RunLoopPump.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace halvane::test::mainwindow;

namespace {

// Gives each test its own placeholder of 900 by 600, whose centre is 450, 300. It is not put into
// a window here, so show() sets a form and then asks for the layout itself; shown() and marked()
// read the result back from the message view.
class ServersPlaceholderTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        placeholder_ = YMake<HVServersPlaceholderAndCloudCredentialsView>();
        placeholder_->setFrame(YRect{0, 0, 900, 600});
    }
    void show(const char* key, const char* message = nullptr)
    {
        // Without a message the form gets a key and no value, which is how the tests reach the
        // empty text.
        YSmartPtr<HVNetScannerForm> form =
            message ? HVNetScannerForm::formWithKeyAndValue(YStr(key).get(), YStr(message).get())
                    : HVNetScannerForm::formWithKey(YStr(key).get());
        placeholder_->setHeaderStringAndScannerForm(YStr("All Computers").get(), form);
        // Laid out at once, so a test can read frames right after show().
        placeholder_->layoutSubtreeIfNeeded();
    }
    std::string shown() const { return placeholder_->messageView()->textStorage().string(); }
    // The runs of the text that carry a link, bold or an underline, as "text|b|u|link".
    std::vector<std::string> marked() const
    {
        std::vector<std::string> runs;
        // Plain runs are skipped, so an empty result means that no mark-up was applied. A bold
        // word reads "word|b||", and a link has "u" and its target in the last two places.
        for (const HVAttributedRun& run : placeholder_->messageView()->textStorage().runs()) {
            const HVTextAttributes& a = run.attributes;
            if (!a.bold && !a.underline && a.link.empty()) continue;
            runs.push_back(run.text + "|" + (a.bold ? "b" : "") + "|" + (a.underline ? "u" : "") + "|" + a.link);
        }
        return runs;
    }
    YSmartPtr<HVServersPlaceholderAndCloudCredentialsView> placeholder_;
};

// Counts matches that do not overlap: four line breaks hold "\n\n" twice, three hold it once. The
// part must not be empty, because the search moves on by its size.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST_F(ServersPlaceholderTest, TheTwoFixedTextsAndTheFormsOwnMessage)
{
    show(HVNetScannerForm::kStoredMainNoComputers);
    std::string text = shown();
    // Two gaps separate the three paragraphs.
    EXPECT_EQ(CountOf(text, "\n\n"), 2u);
    // Position 0 also shows that this text has no leading line break, unlike the signed-in one
    // below.
    EXPECT_EQ(text.find("Want easy access to all your computers from anywhere? Create account on www.halvane.org and sign in."), 0u);
    EXPECT_NE(text.find("\n\nFor a guide on how to find nearby computers and connect over RDP and VNC, take a look at Finding computers.\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("click the New Connection button at the top-left."), std::string::npos);
    // A single "<" left over would already show that a pass missed a tag.
    for (const char* tag : {"<", "h=", "</b>"}) EXPECT_EQ(text.find(tag), std::string::npos) << tag;
    // Runs come in text order, so the list checks their order too. The first link shows the site
    // without its scheme while its target keeps it.
    EXPECT_EQ(marked(), (std::vector<std::string>{"www.halvane.org||u|https://www.halvane.org",
                                                  "Finding computers||u|halvane-help://scanners.html",
                                                  "New Connection|b||"}));
    // Looks at plain, bold and linked runs alike: the size is the same throughout and only a link
    // changes the colour.
    for (const HVAttributedRun& run : placeholder_->messageView()->textStorage().runs()) {
        EXPECT_EQ(run.attributes.fontSize, 13);
        EXPECT_EQ(run.attributes.color,
                  run.attributes.link.empty() ? HVColor::serversPlaceholderTextColor() : HVColor::linkColor());
    }

    show(HVNetScannerForm::kStoredMainLoggedNoComputers);
    text = shown();
    // The text opens with the one line break that stringForMessageView() puts in front. Being
    // single, it adds nothing to the count of paragraph gaps, which stays at 1.
    EXPECT_EQ(text.find("\nGo to https://www.halvane.org/downloads on the target computer and install Halvane Agent."), 0u);
    EXPECT_EQ(CountOf(text, "\n\n"), 1u);
    // Here the address is both the visible text and the target.
    EXPECT_EQ(marked().front(), "https://www.halvane.org/downloads||u|https://www.halvane.org/downloads");

    show(HVNetScannerForm::kMessage, "Nothing was found on this network.");
    EXPECT_EQ(shown(), "Nothing was found on this network.");
    // A form of another kind without a message, and no form at all: an empty block.
    show("kSomethingElse");
    EXPECT_EQ(shown(), "");
    // The message view is kept between rebuilds, so an earlier text must not linger when the form
    // goes away.
    placeholder_->setHeaderStringAndScannerForm(nullptr, nullptr);
    EXPECT_EQ(shown(), "");
}

TEST_F(ServersPlaceholderTest, MarkUpBoldInCapitalsLinksHoldingBoldAndPairsLeftAsWritten)
{
    // A source with the text and the marked runs expected from it. In the third case the bold tags
    // go first and the link then replaces the whole stretch, so one run without "b" is left. In
    // the last two a closing tag is missing or a line break splits the pair, nothing matches, and
    // the source comes back unchanged.
    struct Case {
        const char* source;
        const char* text;
        std::vector<std::string> marked;
    } cases[] = {
        {"Two <h=https://a.test>links</h> and <h=halvane-help://x.html>more</h>, one <b>bold</b>.",
         "Two links and more, one bold.",
         {"links||u|https://a.test", "more||u|halvane-help://x.html", "bold|b||"}},
        {"<B>Capital</B> tags", "Capital tags", {"Capital|b||"}},
        {"<h=https://a.test>a <b>strong</b> link</h>", "a strong link", {"a strong link||u|https://a.test"}},
        {"<b>unclosed and <h=https://a.test>open", "<b>unclosed and <h=https://a.test>open", {}},
        {"<b>broken\nline</b> <h=https://a.test>split\nlink</h>", "<b>broken\nline</b> <h=https://a.test>split\nlink</h>", {}},
    };
    // The cases share one placeholder, so each also checks that nothing of the case before it
    // remains.
    for (const Case& c : cases) {
        show(HVNetScannerForm::kMessage, c.source);
        EXPECT_EQ(shown(), c.text) << c.source;
        EXPECT_EQ(marked(), c.marked) << c.source;
    }
}

TEST_F(ServersPlaceholderTest, HelpLinksGoToTheHelpAndOthersToTheBrowser)
{
    // A recording xdg-open first on the path: it writes its argument where the test reads it.
    const std::string folder = std::string(getenv("HOME")) + "/xdg-bin";
    mkdir(folder.c_str(), 0700);
    const std::string record = folder + "/opened.txt";
    {
        // The inner block closes the stream, so the script is fully written before it is made
        // executable and run.
        std::ofstream script(folder + "/xdg-open");
        // Appends one line a call, so several calls gather in the same file.
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record << "'\n";
    }
    chmod((folder + "/xdg-open").c_str(), 0700);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    // In front of the old path the script is found before any installed xdg-open, while other
    // commands, such as the printf or sh it may need, stay reachable.
    setenv("PATH", (folder + ":" + path).c_str(), 1);
    show(HVNetScannerForm::kStoredMainNoComputers);
    HVTextViewWithoutQuickLook* view = placeholder_->messageView();
    EXPECT_EQ(view->delegate(), static_cast<HVTextViewDelegate*>(placeholder_.get()));
    EXPECT_EQ(view->quickLookPreviewableItemsInRanges(), nullptr);
    auto clickOn = [&](const std::string& link) {
        // Clicks one point inside the first fragment carrying the link, and answers false when the
        // link is not on view.
        for (const HVTextViewWithoutQuickLook::Fragment& f : view->fragments())
            if (f.attributes.link == link) return view->clickAt(YPoint{f.rect.x + 1, f.rect.y + 1}), true;
        return false;
    };
    // Asked directly, the delegate opens the help page and answers true. The two calls below
    // answer false and open nothing, so this makes the first of the three recorded calls.
    EXPECT_TRUE(placeholder_->textViewClickedOnLink(view, "halvane-help://scanners.html", 0));
    EXPECT_FALSE(placeholder_->textViewClickedOnLink(view, "https://www.halvane.org", 0));
    EXPECT_FALSE(placeholder_->textViewClickedOnLink(view, "", 0));
    ASSERT_TRUE(clickOn("halvane-help://scanners.html"));
    ASSERT_TRUE(clickOn("https://www.halvane.org"));
    // xdg-open is started and not waited for: its calls are recorded a moment later, in any order.
    std::vector<std::string> opened;
    // Reads the whole record again at each poll, hence the clear(). A file that does not exist yet
    // gives no lines. Three or more lines end the wait, and the exact number is checked
    // afterwards.
    const auto read = [&] {
        opened.clear();
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);) opened.push_back(line);
        return opened.size() >= 3;
    };
    const bool all = halvane::test::pumpUntil(read, 30);
    // Restored before the assertions, since a failing ASSERT leaves the test at once.
    setenv("PATH", path.c_str(), 1);
    // The direct answer and the click on the help link, and the click on the site's link.
    ASSERT_TRUE(all);
    ASSERT_EQ(opened.size(), 3u);
    // The order of the lines is not fixed, so the site's line is looked up and taken out; the two
    // that remain must be the help calls.
    const auto site = std::find(opened.begin(), opened.end(), "https://www.halvane.org");
    ASSERT_NE(site, opened.end());
    opened.erase(site);
    for (const std::string& help : opened) {
        // The help page gets the page name; the custom address itself never reaches the system.
        EXPECT_NE(help.find("scanners.html"), std::string::npos) << help;
        EXPECT_EQ(help.find("halvane-help://"), std::string::npos) << help;
    }
}

TEST_F(ServersPlaceholderTest, TheBlockWrapsAtFourHundredPointsStaysCentredAndANewFormReplacesIt)
{
    const std::string words = "A long message that the scanner gives when nothing came back from the network "
                              "in the time it waited, written out at length so that it has to wrap.";
    show(HVNetScannerForm::kMessage, words.c_str());
    // Holding the first container keeps it alive after the rebuild drops it. Its superview can
    // then still be read, and the new container cannot turn up at the same address.
    YSmartPtr<HVView> first = placeholder_->container();
    ASSERT_TRUE(first);
    const YRect block = first->frame();
    EXPECT_LE(block.width, 400);
    // The fake's 7 points a character: more than one line of 16 points.
    EXPECT_GT(block.height, 16);
    // The height is a whole number of 16-point lines.
    EXPECT_EQ(std::fmod(block.height, 16), 0);
    // The middle of 900 by 600, whatever size the text wrapped to.
    EXPECT_DOUBLE_EQ(block.x + block.width / 2, 450);
    EXPECT_DOUBLE_EQ(block.y + block.height / 2, 300);
    // A fragment that begins with a space may reach past the edge, so only its start has to lie
    // within the 400 points.
    for (const HVTextViewWithoutQuickLook::Fragment& f : placeholder_->messageView()->fragments())
        EXPECT_LE(f.rect.x + (f.text[0] == ' ' ? 0 : f.rect.width), 400) << f.text;
    // No new form is set here: the layout alone has to move the same container to the new centre,
    // 650, 400.
    placeholder_->setFrame(YRect{0, 0, 1300, 800});
    placeholder_->layoutSubtreeIfNeeded();
    EXPECT_DOUBLE_EQ(first->frame().x + first->frame().width / 2, 650);
    EXPECT_DOUBLE_EQ(first->frame().y + first->frame().height / 2, 400);
    // The picture in the bottom-right corner.
    const YRect picture = placeholder_->backgroundImageView()->frame();
    EXPECT_EQ(picture.x + picture.width, 1300);
    // y 0 is the bottom edge.
    EXPECT_EQ(picture.y, 0);

    HVTextViewWithoutQuickLook* messageView = placeholder_->messageView();
    show(HVNetScannerForm::kStoredMainLoggedNoComputers);
    // A rebuild makes a new container and detaches the old one, but moves the same message view
    // across.
    EXPECT_NE(placeholder_->container(), first.get());
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(placeholder_->messageView(), messageView);
    // The picture and the new container; a leftover from the first form would make three.
    ASSERT_EQ(placeholder_->subviews().size(), 2u);
    // The picture has to stay first, below the text.
    EXPECT_EQ(placeholder_->subviews()[0].get(), static_cast<HVView*>(placeholder_->backgroundImageView()));
    EXPECT_EQ(utf8(placeholder_->backgroundImageView()->image()->name()), "welcome_splash");
    placeholder_->cleanup();
    EXPECT_EQ(placeholder_->scannerForm(), nullptr);
}

TEST_F(ServersPlaceholderTest, AnEmptyAllComputersGroupShowsThePlaceholderInsteadOfTheList)
{
    // Uses the window and server list of the base class instead of the fixture's own placeholder,
    // so it checks that the list itself picks the form and puts the placeholder on view.
    ASSERT_TRUE(window());
    EXPECT_FALSE(serverList()->isServerListShown());
    HVServersPlaceholderAndCloudCredentialsView* shownPlaceholder = serverList()->placeholderView();
    // An ASSERT, because the form's key is read through this pointer below.
    ASSERT_TRUE(shownPlaceholder->scannerForm());
    EXPECT_TRUE(shownPlaceholder->superview());
    EXPECT_EQ(utf8(shownPlaceholder->scannerForm()->key()), HVNetScannerForm::kStoredMainNoComputers);
}

} // namespace
