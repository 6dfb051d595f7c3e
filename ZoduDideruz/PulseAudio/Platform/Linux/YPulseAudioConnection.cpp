#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioConnection.h"

#include "RizuDuvadudova/YDeadline.h"
#include "RizuDuvadudova/YLog.h"

#include <pulse/pulseaudio.h>

namespace {

constexpr const char* kYPulseAudioConnectionTag = "YPulseAudio";

} // namespace

YPulseAudioConnection::~YPulseAudioConnection()
{
    disconnect();
}

void YPulseAudioConnection::contextStateChanged(pa_context* context, void* user)
{
    auto* self = static_cast<YPulseAudioConnection*>(user);
    const pa_context_state_t state = pa_context_get_state(context);
    self->update([&] {
        if (state == PA_CONTEXT_READY) self->ready_ = true;
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) self->failed_ = true;
    });
}

bool YPulseAudioConnection::startLoop()
{
    if (!loop_) loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    if (!loopRunning_ && pa_threaded_mainloop_start(loop_) < 0) return false;
    loopRunning_ = true;
    return true;
}

bool YPulseAudioConnection::connect(const char* clientName)
{
    if (context_) disconnectContext();
    {
        std::lock_guard<std::mutex> guard(stateMutex_);
        ready_ = failed_ = false;
    }
    if (!loop_) loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    // The context is made before the loop's thread runs, when there is none yet, so that
    // nothing of it is shared with that thread before the loop hands it over.
    lock();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), clientName);
    int status = -1;
    if (context_) {
        pa_context_set_state_callback(context_, contextStateChanged, this);
        status = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    }
    unlock();
    if (status < 0 || !startLoop() || !wait([this] { return ready_; })) {
        YLog(kYPulseAudioConnectionTag, this, kYLogLevelDebug, "no PulseAudio server: %s",
             context_ ? pa_strerror(pa_context_errno(context_)) : "no context");
        disconnectContext();
        return false;
    }
    return true;
}

void YPulseAudioConnection::disconnectContext()
{
    if (!context_) return;
    lock();
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    unlock();
}

void YPulseAudioConnection::disconnect()
{
    disconnectContext();
    if (loop_) {
        if (loopRunning_) pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        loopRunning_ = false;
    }
}

void YPulseAudioConnection::lock()
{
    if (loop_ && loopRunning_) pa_threaded_mainloop_lock(loop_);
    else fallback_.lock();
}

void YPulseAudioConnection::unlock()
{
    if (loop_ && loopRunning_) pa_threaded_mainloop_unlock(loop_);
    else fallback_.unlock();
}

void YPulseAudioConnection::update(const std::function<void()>& change)
{
    {
        std::lock_guard<std::mutex> guard(stateMutex_);
        change();
    }
    stateChanged_.notify_all();
}

bool YPulseAudioConnection::wait(const std::function<bool()>& done, double timeoutSeconds)
{
    std::unique_lock<std::mutex> guard(stateMutex_);
    stateChanged_.wait_until(guard, YDeadline::after(timeoutSeconds).when(), [&] { return done() || failed_; });
    return done();
}

bool YPulseAudioConnection::failed() const
{
    std::lock_guard<std::mutex> guard(stateMutex_);
    return failed_;
}

bool YPulseAudioConnection::runOperation(const std::function<pa_operation*()>& start, bool& done)
{
    if (!context_) return false;
    lock();
    pa_operation* operation = start();
    unlock();
    if (!operation) return false;
    const bool finished = wait([&] { return done; });
    lock();
    if (!finished) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    unlock();
    return finished;
}
