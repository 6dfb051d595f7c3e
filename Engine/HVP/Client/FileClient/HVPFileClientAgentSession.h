#pragma once
// Test helper: the file client over a real HVP session whose agent (Tests/HVPAgent) serves its
// folder "served" on the "FILE" channel.

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/Client/HVPChannelTestSupport.h"
#include "Engine/HVP/FT/HVPFileJobRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace hvpft_test {

// A session whose agent serves its folder "served" (made here, with a.txt, sub/ and ten
// numbered files) through the file client.
struct ServedSession {
    explicit ServedSession(const std::string& extra = "")
        : session(R"({"FILE":{"result":0,"root":"served")" + extra + "}}")
    {
        served = session.agent.path("served");
        std::filesystem::create_directories(served + "/sub");
        std::ofstream(served + "/a.txt") << "hello world";
        for (int i = 0; i < 10; ++i) std::ofstream(served + "/sub/f" + std::to_string(i)) << std::string(i, 'x');
        client = YMake<HVPFileClient>();
        client->start(session.source(), session.destination());
        started = halvane::test::pumpUntil([&] { return client->capabilities() != 0; });
    }
    ~ServedSession() { client->stop(); }

    template <class Job> JobEvent run(YSmartPtr<Job> job)
    {
        const size_t before = recorder->eventCount();
        job->start();
        EXPECT_TRUE(recorder->waitFor(before + 1));
        return recorder->events.back();
    }
    JobEvent finish(YSmartPtr<MHVPFileJobWithResult> job)
    {
        job->onResult.add(recorder.get(), &HVPFileJobRecorder::finished);
        return run(job);
    }

    hvp_channel_test::LoggedInSession session;
    std::string served;
    YSmartPtr<HVPFileJobRecorder> recorder = YMake<HVPFileJobRecorder>();
    YSmartPtr<HVPFileClient> client;
    bool started = false;
};

} // namespace hvpft_test
