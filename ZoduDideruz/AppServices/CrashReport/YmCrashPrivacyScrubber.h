#pragma once
// Removes from a report, inside the fatal signal's handler, what names the user and this machine:
// the home folder becomes "~", other accounts' home folders "/home/<user>", the user's name and the
// machine's name, as whole words, "<user>" and "<host>". The values are taken at set-up into storage
// of its own; the scrubbing copies into another report buffer, without allocating or locking.
// (The log lines' hosts, addresses and logins are removed earlier, as the lines are kept.)

#include "ZoduDideruz/AppServices/CrashReport/YmCrashText.h"

struct YmCrashReportPrivacy;

class YmCrashPrivacyScrubber {
public:
    // Longer values are not kept (a home folder, user or host name is far shorter).
    static constexpr size_t kValueCapacity = 512;

    void prepare(const YmCrashReportPrivacy& privacy);
    // Appends the scrubbed bytes to `out`, cut where its storage ends.
    void scrub(const char* bytes, size_t length, YmCrashText& out) const;

private:
    struct Value {
        char text[kValueCapacity] = {};
        size_t length = 0;
    };
    static void keep(Value& value, const char* text, size_t length, size_t shortest);
    // The length of the home-folder part at `at` (0 when there is none).
    size_t homeAt(const char* bytes, size_t length, size_t at) const;
    size_t otherHomeAt(const char* bytes, size_t length, size_t at) const;
    static bool wordAt(const Value& word, const char* bytes, size_t length, size_t at);

    Value home_;
    Value userName_;
    Value hostName_;
};
