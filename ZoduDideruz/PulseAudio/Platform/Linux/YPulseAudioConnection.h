#pragma once
// One connection to the PulseAudio server that libpulse finds (PULSE_SERVER, else the user's),
// on a threaded main loop of its own. Callbacks run on the loop's thread; they change shared
// state through update(), and callers wait for that state with a time-out, so no call hangs
// when the server is gone or does not answer.

#include <condition_variable>
#include <functional>
#include <mutex>

struct pa_context;
struct pa_operation;
struct pa_threaded_mainloop;

class YPulseAudioConnection {
public:
    static constexpr double kTimeoutSeconds = 5.0;

    YPulseAudioConnection() = default;
    ~YPulseAudioConnection();
    YPulseAudioConnection(const YPulseAudioConnection&) = delete;
    YPulseAudioConnection& operator=(const YPulseAudioConnection&) = delete;

    // Starts the loop (when not yet running) and connects (no server is spawned); false when
    // the server cannot be reached.
    bool connect(const char* clientName);
    // Starts the loop's thread (made by connect when there is none).
    bool startLoop();
    // Ends the connection; the loop keeps running.
    void disconnectContext();
    // Ends the connection and stops the loop.
    void disconnect();
    bool connected() const { return context_ != nullptr; }

    pa_context* context() const { return context_; }
    pa_threaded_mainloop* loop() const { return loop_; }
    // The loop's lock, held around every libpulse call outside the loop's thread.
    void lock();
    void unlock();

    // Runs the change under the state mutex and wakes the waiters (any thread).
    void update(const std::function<void()>& change);
    // Waits until done() holds (asked under the state mutex), the server fails or the time-out
    // passes; true only when done() held. Never call with the loop's lock held.
    bool wait(const std::function<bool()>& done, double timeoutSeconds = kTimeoutSeconds);
    // Whether the connection to the server has failed or ended.
    bool failed() const;
    std::mutex& stateMutex() { return stateMutex_; }
    std::condition_variable& stateChanged() { return stateChanged_; }

    // Runs one operation made under the loop's lock and waits for its callback to set done; the
    // operation's success comes back through what the callback stored.
    bool runOperation(const std::function<pa_operation*()>& start, bool& done);

private:
    static void contextStateChanged(pa_context* context, void* user);

    pa_threaded_mainloop* loop_ = nullptr;
    bool loopRunning_ = false;
    // Guards the owner's state while there is no running loop (before the first connection).
    std::recursive_mutex fallback_;
    pa_context* context_ = nullptr;
    mutable std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    bool ready_ = false;
    bool failed_ = false;
};
