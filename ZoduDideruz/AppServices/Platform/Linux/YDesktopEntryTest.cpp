// Reading the program of a desktop entry, the Exec quoting, and setting one key in place.

#include "ZoduDideruz/AppServices/Platform/Linux/YDesktopEntry.h"

#include "RizuDuvadudova/YResult.h"

#include <gtest/gtest.h>

namespace {

// Runs whole entry texts through programOfEntry and checks the result for each, and the program
// too where the reading succeeds. The cases separate a text that isn't an entry (Fail), an entry
// without Exec in its main group (NotFound) and an Exec value that breaks the quoting rules
// (InvalidArguments).
TEST(YDesktopEntry, ReadsTheFirstWordOfExecOrSaysWhyNot)
{
    struct Case {
        std::string text;
        YResult result;
        std::string program;
    };
    // A value is unescaped twice: the file holds two backslashes before $, the first pass leaves
    // one, and the quoting pass takes that one away. In the same way \s turns into a blank first,
    // which is then skipped before /lead. The zero-byte case needs its explicit length: 15 + 1 + 5
    // + 2 characters come before the zero, so 24 keeps it as the last byte.
    const Case cases[] = {
        {"[Desktop Entry]\nExec=/usr/bin/app --flag %U\n", kYResultOK, "/usr/bin/app"},
        {"# lead\n\n[Desktop Entry]\nName=A\nExec = \"/a b/c\" x\n[Other]\nExec=/no\n", kYResultOK, "/a b/c"},
        {"[Desktop Entry]\nExec=\"/q\\\\\\\\\\\\\"x\\\\$y\"\n", kYResultOK, "/q\\\"x$y"},
        {"[Desktop Entry]\nExec=/a%%b\n", kYResultOK, "/a%b"},
        {"[Desktop Entry]\nExec=\\s/lead\n", kYResultOK, "/lead"},
        {"[Desktop Entry]\nExec[de]=/localised\nExec=/plain\n", kYResultOK, "/plain"},
        {"[Desktop Entry]\nExec=/first\nExec=/second\n", kYResultOK, "/first"},
        {"[Desktop Entry]\nName=A\n", kYResultNotFound, ""},
        {"[Desktop Entry]\nName=A\n[Other]\nExec=/elsewhere\n", kYResultNotFound, ""},
        {"[Desktop Entry]\nExec=\n", kYResultInvalidArguments, ""},
        {"[Desktop Entry]\nExec=\"\"\n", kYResultInvalidArguments, ""},
        {"[Desktop Entry]\nExec=\"/open\n", kYResultInvalidArguments, ""},
        {"[Desktop Entry]\nExec=\"/a\"b\n", kYResultInvalidArguments, ""},
        {"[Desktop Entry]\nExec=/a\"b\"\n", kYResultInvalidArguments, ""},
        {"[Desktop Entry]\nExec=%f\n", kYResultInvalidArguments, ""},
        {"[Desktop Entry]\nExec=\"/a%f\"\n", kYResultInvalidArguments, ""},
        {"[Desktop Entry]\nExec=/trailing\\\n", kYResultInvalidArguments, ""},
        {"[Desktop Entry]\nExec=\"/a\\\\q\"\n", kYResultInvalidArguments, ""},
        {"Exec=/before-group\n", kYResultFail, ""},
        {"[Other]\n[Desktop Entry]\nExec=/late\n", kYResultFail, ""},
        {"[Desktop Entry]\nno equals sign\n", kYResultFail, ""},
        {"[Desktop Entry]\nKey[]=x\nExec=/a\n", kYResultFail, ""},
        {"[Desktop Entry\nExec=/a\n", kYResultFail, ""},
        {std::string("[Desktop Entry]\nExec=/a\0b\n", 24), kYResultFail, ""},
        {"", kYResultFail, ""},
        {"[Desktop Entry]\nExec=/a\n" + std::string(YDesktopEntry::kLongestEntry, '#'), kYResultOverflow, ""},
    };
    // The trace is cut to 80 characters because the overflow case is longer than kLongestEntry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        std::string program = "untouched";
        EXPECT_EQ(YDesktopEntry::programOfEntry(c.text, program), c.result);
        if (c.result == kYResultOK) {
            EXPECT_EQ(program, c.program);
        }
    }
}

TEST(YDesktopEntry, WrittenEntriesReadBackTheirProgram)
{
    // These programs hold characters that need quoting or escaping, among them blanks, quotes,
    // percent signs, backslashes, a dollar and a newline, so a rule applied on one side only shows
    // up here.
    const std::string programs[] = {"/plain", "/with blank/x", "/q\"uote/'s", "/p%ct/%f%%", "/b\\s/$v/`c`",
                                    "/tab\there/new\nline", " /leading", "/Üñï/код"};
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        std::string text = YDesktopEntry::entryForProgram(program, "X-Key", "true");
        std::string read;
        ASSERT_EQ(YDesktopEntry::programOfEntry(text, read), kYResultOK);
        EXPECT_EQ(read, program);
        // "[Desktop Entry]" is 15 characters long, so the group header must be the first line.
        EXPECT_EQ(text.find('\n'), 15u);
        // The count stays at five even for the program with a newline in it, which therefore has
        // to be written escaped; a raw one would make six.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    }
}

TEST(YDesktopEntry, SetKeyReplacesOrAddsInTheMainGroupOnly)
{
    struct Case {
        std::string before;
        std::string after;
    };
    // A new key goes after the last entry of the main group, ahead of the blank line and comment
    // that lead to the next group. A text without a final newline stays without one, and X-K[de]
    // counts as a different key from X-K.
    const Case cases[] = {
        {"[Desktop Entry]\nExec=/a\nX-K=true\nName=n\n", "[Desktop Entry]\nExec=/a\nX-K=false\nName=n\n"},
        {"[Desktop Entry]\nExec=/a\n\n# c\n[G]\nX-K=true\n", "[Desktop Entry]\nExec=/a\nX-K=false\n\n# c\n[G]\nX-K=true\n"},
        {"[Desktop Entry]\nExec=/a", "[Desktop Entry]\nExec=/a\nX-K=false"},
        {"[Desktop Entry]\n", "[Desktop Entry]\nX-K=false\n"},
        {"[Desktop Entry]\nX-K[de]=true\n", "[Desktop Entry]\nX-K[de]=true\nX-K=false\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        std::string text = c.before;
        ASSERT_EQ(YDesktopEntry::setKey(text, "X-K", "false"), kYResultOK);
        EXPECT_EQ(text, c.after);
    }
    // A refused text must come back unchanged, as the caller's string is edited in place.
    for (std::string bad : {"", "X-K=true\n", "[Other]\nX-K=true\n", "[Desktop Entry]\nstray\n"}) {
        std::string text = bad;
        EXPECT_EQ(YDesktopEntry::setKey(text, "X-K", "false"), kYResultFail);
        EXPECT_EQ(text, bad);
    }
}

} // namespace
