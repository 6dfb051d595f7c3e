/*
 * Gives a test one plugin whose callbacks append to vectors under a mutex and signal a condition
 * variable. The test thread blocks in waitForMessages or waitForNote until the expected entry is
 * there or the time runs out, so it works the same whichever thread delivers the callbacks.
 */
#pragma once
// Test support: a plugin that records what reaches it (messages as text with the thread they came
// on, events by class and type), with or without a thread of its own, and waits for them.

#include "RDP/channels/RDPChanMan.h"
#include "RDP/channels/RDPSVCPlugin.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace halvane::test::rdp {

class RecordingSVCPlugin : public RDPSVCPlugin {
public:
    RecordingSVCPlugin(const char* name, bool threaded, uint32_t options = 0xC0000000)
        : name_(name), threaded_(threaded), options_(options)
    {
    }
    YSmartPtr<YString> channelName() const override { return YStr(name_.c_str()); }
    uint32_t channelOptions() const override { return options_; }
    bool wantsThread() const override { return threaded_; }

    void onConnected() override { note("connected on " + std::string(YThread::currentThreadName())); }
    void onDataReceived(wStream* stream) override
    {
        // Copies from the start of the data, not from the read position, and before taking the
        // lock.
        const std::string bytes(reinterpret_cast<const char*>(stream->data), ws_length(stream));
        std::lock_guard<std::mutex> lock(mutex_);
        // Both vectors grow under one lock, so entry i of messageThreads belongs to entry i of
        // messages.
        messages.push_back(bytes);
        messageThreads.push_back(YThread::currentThreadName());
        changed_.notify_all();
    }
    void onEvent(RDP_EVENT* event) override
    {
        note("event " + std::to_string(event->eventClass) + "/" + std::to_string(event->eventType));
        // The event belongs to this handler once delivered, so it is freed after its numbers are
        // noted.
        hrdp_event_free(event);
    }
    void onTerminated() override { note("terminated"); }

    bool waitForMessages(size_t count, double seconds = 10.0)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The condition is tested before sleeping, so messages that came earlier count; false
        // means the time ran out.
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return messages.size() >= count; });
    }
    bool waitForNote(const std::string& text, double seconds = 10.0)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
            // Matches the whole text, for example "event 2/1" for class 2 and type 1.
            for (const std::string& n : notes)
                if (n == text) return true;
            return false;
        });
    }
    std::vector<std::string> notesSoFar()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return notes;
    }

    std::vector<std::string> messages;
    std::vector<std::string> messageThreads;

private:
    void note(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        notes.push_back(text);
        changed_.notify_all();
    }

    std::string name_;
    bool threaded_;
    uint32_t options_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> notes;
};

} // namespace halvane::test::rdp
