// Promised files dragged through Qt's X11 drag onto a drop target of another program on a real X
// server (Tests/DirectSaveTarget, written from the protocols' description): xdotool presses the
// button in a view that drags promised files and lets go over the target's window. A direct-save
// target reads the suggested name, names a file of its folder, and the source puts the file there
// ("S"); a source that cannot answers "E" and the target does not accept the drop; a target of file URIs
// gets the file fetched into the private folder first and then listed; a target that goes away
// in the middle of the drag leaves nothing written and the drag ends without an operation.

#include "Client/Desktop/Sources/Models/UI/HVPromisedFiles.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/TestHome.h"

#include <QDrag>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A view that drags one promised file; the drop's folder gets it at once (as a finished
// download), unless the view refuses the folder.
class PromisingSourceView : public HVView, public HVDraggingSource {
public:
    using HVView::HVView;
    void mouseDragged(const HVEvent&) override
    {
        if (dragging_) return;
        dragging_ = true;
        {
            std::lock_guard<std::mutex> lock(mutex);
            started = true;
        }
        changed.notify_all();
        beginPromisedFilesDrag(this, YStr(name.c_str()).get(), nullptr);
    }
    uint64_t draggingSourceOperationMask(bool) override { return kHVDragOperationCopy; }
    void draggingEnded(uint64_t operation) override
    {
        dragging_ = false;
        ended.push_back(operation);
    }
    YSmartPtr<YArray> namesOfPromisedFilesDroppedAtDestination(const YString* folder) override
    {
        folders.push_back(folder->UTF8String());
        if (refuse) return nullptr;
        std::ofstream(fs::path(folder->UTF8String()) / name) << "promised";
        return YArray::arrayWithObject(YStr(name.c_str()).get());
    }
    bool waitUntilStarted()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return started; });
    }

    std::string name = "R\u00e9sum\u00e9 1.pdf";
    bool refuse = false;
    std::vector<std::string> folders;
    std::vector<uint64_t> ended;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;

private:
    bool dragging_ = false;
};

std::string at(QPoint point) { return std::to_string(point.x()) + " " + std::to_string(point.y()); }

std::string hexOf(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += std::string(1, digits[c >> 4]) + digits[c & 15];
    return out;
}

// "key=value" of the target's line that starts with the prefix.
int fieldOf(const std::string& output, const std::string& prefix, const std::string& key)
{
    const size_t line = output.find(prefix);
    if (line == std::string::npos) return -1;
    const size_t value = output.find(" " + key + "=", line);
    return value == std::string::npos ? -1 : std::atoi(output.c_str() + value + key.size() + 2);
}

// The rest of the target's line that starts with the prefix, or "<none>".
std::string lineAfter(const std::string& output, const std::string& prefix)
{
    const size_t line = output.find("\n" + prefix);
    if (line == std::string::npos) return "<none>";
    const size_t from = line + 1 + prefix.size();
    return output.substr(from, output.find('\n', from) - from);
}

// What Qt's drag says of the target's answers: set on the main thread, waited for on another.
class Acceptance {
public:
    void accepted()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            accepted_ = true;
        }
        changed_.notify_all();
    }
    bool waitUntilAccepted()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return accepted_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool accepted_ = false;
};

// Moves the pointer onto the target in one step and waits until Qt has heard the target accept
// the copy there (a hand lets go once it saw the drop accepted): released while Qt still waits
// for the answer to a position, the drop is lost. For a target that goes, until it has gone.
bool handOver(halvane::test::TestDaemon& target, Acceptance& acceptance, QPoint over, bool vanishes,
              std::string* failure)
{
    std::string out;
    if (halvane::test::qtX11Display()->run("xdotool mousemove " + at(over), 10, &out) != 0) {
        *failure = "move: " + out;
        return false;
    }
    if (vanishes ? target.waitForText("output.log", "VANISHED", 30.0) : acceptance.waitUntilAccepted()) return true;
    *failure = "the target did not " + std::string(vanishes ? "go: " : "accept the drag: ") + target.output();
    return false;
}

struct DropCase {
    const char* name;
    const char* mode;
    bool refuse;
    uint64_t operation;
};

} // namespace

TEST(QtPromisedFilesX11, DropsOntoADirectSaveTargetAFileTargetAndOneThatVanishes)
{
    HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("xdotool");
    HALVANE_REQUIRE(std::system("/usr/bin/python3 -c 'import Xlib' 2>/dev/null") == 0, "Debian's python3-xlib");
    const std::string script = halvane::test::sourcePath("Tests/DirectSaveTarget/direct_save_target.py").string();
    ASSERT_TRUE(fs::exists(script)) << script;
    const DropCase cases[] = {
        {"direct save", "direct-save", false, kHVDragOperationCopy},
        // The drag ends with the operation the target accepted before the drop; the refusal
        // comes after it, in the answer to the conversion and the unaccepted finish.
        {"direct save refused by the source", "direct-save", true, kHVDragOperationCopy},
        {"file URIs", "uri-list", false, kHVDragOperationCopy},
        {"a target that vanishes", "vanish", false, kHVDragOperationNone},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = fs::path(halvane::test::testHome()) / "drops" / c.name;
        fs::create_directories(folder);
        halvane::test::TestDaemon target("direct-save-target");
        ASSERT_EQ(target.start({"/usr/bin/python3", script, c.mode, folder.string()}, 0, 60.0), "");
        const std::string ready = target.output();
        const int x = fieldOf(ready, "READY", "x"), y = fieldOf(ready, "READY", "y");
        ASSERT_GE(x, 0) << ready;

        YSmartPtr<HVUIWindow> from = YMake<HVUIWindow>(YRect{20, 300, 200, 200});
        auto source = YMake<PromisingSourceView>(YRect{0, 0, 200, 200});
        source->refuse = c.refuse;
        from->contentView()->addSubview(source.get());
        from->makeKeyAndOrderFront();
        QWidget* sourceWidget = HVQtBackend::widgetOf(source.get());
        ASSERT_TRUE(halvane::test::processQtUntil([&] { return sourceWidget->window()->windowHandle()->isExposed(); }, 90.0))
            << halvane::test::qtX11WindowManagerReport();

        // Qt's drag runs its own loop; a timer there hears the drag's accepted action change.
        Acceptance acceptance;
        QTimer look;
        QPointer<QDrag> watched;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* drag = sourceWidget->findChild<QDrag*>();
            if (!drag || drag == watched) return;
            watched = drag;
            QObject::connect(drag, &QDrag::actionChanged, [&](Qt::DropAction action) {
                if (action == Qt::CopyAction) acceptance.accepted();
            });
        });
        look.start(5);
        const QPoint press = sourceWidget->mapToGlobal(QPoint(100, 100));
        const QPoint over(x + 100, y + 100);
        std::atomic<bool> moved{false};
        std::string failure;
        std::thread user([&] {
            std::string out;
            if (halvane::test::qtX11Display()->run("xdotool mousemove " + at(press) + " mousedown 1 mousemove " +
                                                       at(press + QPoint(12, 12)),
                                                   10, &out) != 0)
                failure = "press: " + out;
            else if (!source->waitUntilStarted())
                failure = "the drag did not start";
            else if (!handOver(target, acceptance, over, std::string(c.mode) == "vanish", &failure))
                ;
            else if (halvane::test::qtX11Display()->run("xdotool mouseup 1", 10, &out) != 0)
                failure = "drop: " + out;
            // Whatever went wrong, the button goes up, so that the drag ends.
            if (!failure.empty()) halvane::test::qtX11Display()->run("xdotool mouseup 1", 10, &out);
            moved = true;
        });
        const bool ended = halvane::test::processQtUntil([&] { return moved && !source->ended.empty(); }, 90.0);
        user.join();
        ASSERT_EQ(failure, "");
        ASSERT_TRUE(ended) << "the drag did not end: " << target.output();
        EXPECT_EQ(source->ended, (std::vector<uint64_t>{c.operation})) << target.output();
        const std::string mode = c.mode;
        // The target asks for the files once the drag's loop is over: the loop runs on for it.
        if (mode != "vanish") {
            ASSERT_TRUE(halvane::test::processQtUntil(
                [&] { return target.output().find("FINISHED") != std::string::npos; }, 60.0))
                << target.output();
        }
        const std::string output = target.output();
        if (mode == "direct-save") {
            EXPECT_NE(lineAfter(output, "ENTER ").find("XdndDirectSave0"), std::string::npos) << output;
            EXPECT_EQ(lineAfter(output, "NAME "), hexOf(source->name)) << output;
            EXPECT_EQ(source->folders, (std::vector<std::string>{folder.string()}));
            EXPECT_EQ(lineAfter(output, "RESULT "), hexOf(c.refuse ? "E" : "S")) << output;
            EXPECT_EQ(lineAfter(output, "FINISHED "), c.refuse ? "accepted=0" : "accepted=1") << output;
            EXPECT_EQ(fs::exists(folder / source->name), !c.refuse);
        } else if (mode == "uri-list") {
            ASSERT_EQ(source->folders.size(), 1u);
            const std::string privateFolder = source->folders[0];
            EXPECT_EQ(privateFolder.rfind(HVPromisedFiles::defaultPrivateRoot() + "/drag-", 0), 0u) << privateFolder;
            EXPECT_EQ(lineAfter(output, "RESULT "),
                      hexOf(HVPromisedFiles::fileURIOfPath(privateFolder + "/" + source->name) + "\r\n"))
                << output;
            EXPECT_TRUE(fs::exists(fs::path(privateFolder) / source->name));
            EXPECT_TRUE(fs::is_empty(folder));
        } else {
            EXPECT_NE(output.find("VANISHED"), std::string::npos) << output;
            EXPECT_TRUE(source->folders.empty());
            EXPECT_TRUE(fs::is_empty(folder));
        }
        from->close();
    }
}
