// The dying process's own scrubbing: whole names only, the home folder before other homes, and a
// result that is cut at the end of its storage, never past it.

#include "ZoduDideruz/AppServices/CrashReport/YmCrashPrivacyScrubber.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string scrubbed(const YmCrashPrivacyScrubber& scrubber, const std::string& text, size_t room = 4096)
{
    std::string storage(room + 1, '\0');
    YmCrashText out(storage.data(), storage.size());
    scrubber.scrub(text.data(), text.size(), out);
    return std::string(out.data(), out.length());
}

} // namespace

TEST(YmCrashPrivacyScrubber, ReplacesHomeOtherHomesUserAndHostAsWholeNames)
{
    YmCrashPrivacyScrubber scrubber;
    scrubber.prepare({"/home/al/", "al", "desk-7"});
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Path: /home/al/bin/halvane\n", "Path: ~/bin/halvane\n"},
        {"home /home/al", "home ~"},
        {"/home/alice/x and /home/al2/y", "/home/<user>/x and /home/<user>/y"},
        {"al on desk-7: also almond, desk-70", "<user> on <host>: also almond, desk-70"},
        {"0x1 - 0x2 /usr/lib/libal.so\n", "0x1 - 0x2 /usr/lib/libal.so\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scrubbed(scrubber, c.text), c.expected);
    }
    // Longer replacements than the names: cut where the storage ends.
    EXPECT_EQ(scrubbed(scrubber, "al al al", 10), "<user> <us");
    // No values: nothing changes but other accounts' homes; "/" as home changes nothing.
    YmCrashPrivacyScrubber empty;
    empty.prepare({"/", "", ""});
    EXPECT_EQ(scrubbed(empty, "/usr/lib /home/bo/x"), "/usr/lib /home/<user>/x");
}
