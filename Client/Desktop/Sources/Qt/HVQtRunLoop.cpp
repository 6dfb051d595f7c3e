#include "Client/Desktop/Sources/Qt/HVQtRunLoop.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YResult.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <vector>

const YClassName HVQtRunLoop::kClassName = "HVQtRunLoop";

// The Qt side: the notifier on the poller's descriptor, the timer for due timers and polled
// sources, and the Qt loops that run and runWithTimeout started (quit when the loop stops).
class HVQtRunLoop::Host {
public:
    explicit Host(HVQtRunLoop* loop) : loop_(loop)
    {
        int descriptor = loop->pollDescriptor();
        if (descriptor >= 0) {
            notifier_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { serve(); });
        }
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { serve(); });
        rearm();
    }

    void serve()
    {
        if (!loop_->isStopped()) loop_->runOnce(0);
        if (loop_->isStopped()) {
            // A stopped loop is never served again; its wake-up would keep the notifier firing.
            if (notifier_) notifier_->setEnabled(false);
            timer_.stop();
            quitAll();
            return;
        }
        rearm();
    }

    // Runs a Qt event loop until the run loop stops or, when seconds > 0, that much real time
    // has passed.
    void exec(double seconds)
    {
        QEventLoop eventLoop;
        QTimer limit;
        if (seconds > 0) {
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, &eventLoop, &QEventLoop::quit);
            limit.start(static_cast<int>(std::min(seconds * 1000.0, 2.0e9)));
        }
        running_.push_back(&eventLoop);
        // Whatever is queued already runs first.
        QTimer::singleShot(0, &eventLoop, [this] { serve(); });
        eventLoop.exec();
        running_.erase(std::find(running_.begin(), running_.end(), &eventLoop));
    }

    void quitAll()
    {
        for (QEventLoop* eventLoop : running_) eventLoop->quit();
    }

private:
    void rearm()
    {
        int64_t wait = loop_->hostWaitMicroseconds();
        // Whole milliseconds, rounded up so a timer is never served a little early.
        timer_.start(static_cast<int>(std::min<int64_t>((wait + 999) / 1000, 60000)));
    }

    HVQtRunLoop* loop_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer timer_;
    std::vector<QEventLoop*> running_;
};

HVQtRunLoop::HVQtRunLoop() = default;
HVQtRunLoop::~HVQtRunLoop() = default;

YObject* HVQtRunLoop::create() { return new HVQtRunLoop; }

void HVQtRunLoop::registerClasses()
{
    // Priority 0 puts it before the plain loop (1).
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YRunLoop::kClassName, &HVQtRunLoop::create, 0);
}

void* HVQtRunLoop::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YIOLoop::cast(name);
}

void HVQtRunLoop::hostInQtEventLoop()
{
    if (host_ || !QCoreApplication::instance()) return;
    host_ = std::make_unique<Host>(this);
}

YSmartPtr<HVQtRunLoop> HVQtRunLoop::hostMainRunLoop()
{
    YSmartPtr<HVQtRunLoop> loop = YCast<HVQtRunLoop>(YRunLoop::mainRunLoop().get());
    if (loop) loop->hostInQtEventLoop();
    return loop;
}

YResult HVQtRunLoop::runWithTimeout(double seconds)
{
    if (!host_) return YIOLoop::runWithTimeout(seconds);
    if (isStopped()) return kYResultOK;
    host_->exec(seconds);
    return kYResultOK;
}

YResult HVQtRunLoop::run()
{
    if (!host_) return YIOLoop::run();
    YResult result = runWithTimeout(-1.0);
    stop();
    return result;
}
