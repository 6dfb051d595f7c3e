#pragma once
// The wall's scaling thread: runs the passes of the tiles' pictures (HVGLMultiViewerThumbnail)
// one after another, in the order they were found due, so that no tile's scaling runs on the
// drawing thread. Made with the scene, stopped by its cleanup (or its end), which lets the pass
// under way finish and drops the others.

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerThumbnail.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class HVGLMultiViewerScaler : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVGLMultiViewerScaler();
    ~HVGLMultiViewerScaler() override;

    // Queues a pass; nothing once stopped.
    void add(HVGLMultiViewerThumbnail* thumbnail);
    void stop();
    // Until every queued pass has run, at most the seconds given; true when they have.
    bool waitUntilIdle(double seconds);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<YSmartPtr<HVGLMultiViewerThumbnail>> queue_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
