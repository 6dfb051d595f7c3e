/*
 * Turns the updater's calls into text lines that a test can compare. Each notice builds its line
 * and passes it to add, which appends to calls, so the vector keeps the order of arrival; only and
 * has then search it. The skipped build is the one value handed back to the updater.
 */
#pragma once
// A UI controller that records every call of the updater as a line ("checking", "upToDate 2.0
// (1200)", "error 2003", "progress 10 20", ...) and keeps a skipped build of its own.

#include "ZoduDideruz/AppServices/Updater/YUpdaterUIController.h"

#include <string>
#include <vector>

namespace halvane::test::updater {

class RecordingController : public YUpdaterUIController {
public:
    void show() override { add("show"); }
    void appcastURLChanged() override { add("appcastURLChanged"); }
    void showError(int32_t code) override { add("error " + std::to_string(code)); }
    void showChecking() override { add("checking"); }
    void showUpToDate(const YString* version) override { add("upToDate " + text(version)); }
    void showDownloading() override { add("downloading"); }
    void setProgress(uint64_t received, uint64_t total) override
    {
        add("progress " + std::to_string(received) + " " + std::to_string(total));
    }
    void showReadyToInstall() override { add("ready"); }
    void showNewUpdate(const YString* newVersion, const YString* currentVersion) override
    {
        add("newUpdate " + text(newVersion) + " / " + text(currentVersion));
    }
    void setChangelog(const YString* changelog) override { add("changelog " + text(changelog)); }
    // Stores the build as well as recording it, so a later skippedVersion returns it.
    void setSkippedVersion(int32_t build) override
    {
        skipped = build;
        add("setSkipped " + std::to_string(build));
    }
    // Reading leaves no line in calls.
    int32_t skippedVersion() override { return skipped; }

    // The calls of the given kind ("progress"), or all.
    std::vector<std::string> only(const std::string& kind) const
    {
        std::vector<std::string> kept;
        // Matches by prefix: "error 20" also keeps "error 2003", and an empty kind keeps
        // everything.
        for (const std::string& call : calls)
            if (call.rfind(kind, 0) == 0) kept.push_back(call);
        return kept;
    }
    bool has(const std::string& call) const
    {
        // Needs the whole line, so "progress" alone does not match "progress 10 20".
        for (const std::string& each : calls)
            if (each == call) return true;
        return false;
    }

    std::vector<std::string> calls;
    int32_t skipped = 0;

private:
    void add(const std::string& call) { calls.push_back(call); }
    static std::string text(const YString* value)
    {
        return value && value->UTF8String() ? value->UTF8String() : "<none>";
    }
};

} // namespace halvane::test::updater
