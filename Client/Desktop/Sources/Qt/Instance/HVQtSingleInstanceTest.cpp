// One instance per user on Qt's local sockets: a later start's arguments reach the running one,
// the socket is the user's alone, and a Python client written from the message format plays the
// later start, a malformed one and one of another user.

#include "Client/Desktop/Sources/Qt/Instance/HVQtSingleInstance.h"

#include "Client/Desktop/Sources/Models/UI/HVInstanceMessage.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace halvane::test;

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// Keeps each delivery as its own list, so a test can check how many messages came, in which order
// and with which words. An empty array still adds an entry, an empty list, and so counts as a
// message.
class Receiver : public YObject {
public:
    void received(HVSingleInstance*, YArray* arguments)
    {
        std::vector<std::string> words;
        for (uint64_t i = 0; i < arguments->count(); ++i)
            words.push_back(YCastPtr<YString>(arguments->objectAtIndex(i))->UTF8String());
        messages.push_back(words);
    }
    std::vector<std::vector<std::string>> messages;
};

// lstat does not follow a symbolic link, so the mode is that of the entry itself. The mask cuts
// off the file type and keeps the permission bits. A missing entry gives mode_t(-1), which no
// masked mode can equal, so a comparison with 0600 then fails.
mode_t modeOf(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

class QtSingleInstance : public testing::Test {
protected:
    void SetUp() override
    {
        ensureQtApplication();
        runtime_ = testHome() + "/runtime";
        // The result is not looked at, so a folder that already exists is used as it is.
        mkdir(runtime_.c_str(), 0700);
        // The socket's path comes from this variable, so it must be set before a test listens or
        // forwards.
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        instance_->onArgumentsReceived.add(receiver_.get(), &Receiver::received);
    }
    void TearDown() override
    {
        // Stopped while the variable still names the folder in which the socket was made.
        instance_->stop();
        unsetenv("XDG_RUNTIME_DIR");
    }

    // Runs the blocking work on a thread of its own while Qt's loop serves the socket.
    template <class Work> void whileServing(Work work)
    {
        // Written by the worker and read by this thread's loop, hence atomic.
        std::atomic<bool> done{false};
        std::thread thread([&] {
            work();
            done = true;
        });
        // This thread has to run Qt's loop here, or nobody would accept and read while the work
        // blocks on the same socket. It is an EXPECT so that join() is reached after a timeout
        // too: destroying a thread that was not joined ends the program.
        EXPECT_TRUE(processQtUntil([&] { return done.load(); }, 20.0));
        thread.join();
        processQtPending();
    }

    // What the Python client printed: "taken" or "dropped".
    std::string runClient(const std::string& arguments, const std::string& environment = "")
    {
        std::string output;
        // Capturing the local output by reference holds because whileServing() joins the thread
        // before it returns.
        whileServing([&] {
            // The path as written, not socketPath(), which narrows the folder again.
            const std::string command = environment + " /usr/bin/python3 " +
                                        sourcePath("Tests/SingleInstance/instance_client.py").string() +
                                        " '" + runtime_ + "/halvane/instance' " + arguments + " 2>&1";
            // If the shell cannot be started the output stays empty, which matches neither "taken"
            // nor "dropped". Python's own errors come in through 2>&1 and show up in the failed
            // comparison.
            if (FILE* pipe = popen(command.c_str(), "r")) {
                char buffer[256];
                while (fgets(buffer, sizeof buffer, pipe))
                    output += buffer;
                pclose(pipe);
            }
        });
        return trimmed(output);
    }

    std::string runtime_;
    // Made with the fixture, before SetUp() calls ensureQtApplication(), so the constructor cannot
    // count on an application.
    YSmartPtr<HVQtSingleInstance> instance_ = YMake<HVQtSingleInstance>();
    YSmartPtr<Receiver> receiver_ = YMake<Receiver>();
};

} // namespace

TEST_F(QtSingleInstance, ASecondStartHandsItsArgumentsToTheRunningOne)
{
    YSmartPtr<YMutableArray> arguments = YMutableArray::array();
    arguments->addObject(str("halvane://127.0.0.1:5900?type=vnc"));
    arguments->addObject(str("/home/user/Office.vncloc"));
    // Nobody listens yet: the start is the first.
    EXPECT_EQ(instance_->forwardToRunningInstance(arguments, 1.0), -1);

    ASSERT_EQ(instance_->listen(), 0);
    EXPECT_EQ(modeOf(runtime_ + "/halvane"), 0700u);
    EXPECT_EQ(modeOf(HVSingleInstance::socketPath()), 0600u);

    // A second object in this process plays the later start; the two meet only through the
    // socket's path.
    YSmartPtr<HVQtSingleInstance> later = YMake<HVQtSingleInstance>();
    // Starts at 1, which is neither success (0) nor "nobody listens" (-1), so a call that never
    // ran cannot pass.
    YResult handed = 1;
    whileServing([&] { handed = later->forwardToRunningInstance(arguments, 5.0); });
    EXPECT_EQ(handed, 0);
    // Without arguments a later start asks the running one to show itself.
    whileServing([&] { handed = later->forwardToRunningInstance(YMutableArray::array(), 5.0); });
    EXPECT_EQ(handed, 0);
    // The sender's success does not say that the receiver was already called, so both messages are
    // awaited before they are read by index.
    ASSERT_TRUE(processQtUntil([&] { return receiver_->messages.size() == 2; }));
    EXPECT_EQ(receiver_->messages[0],
              (std::vector<std::string>{"halvane://127.0.0.1:5900?type=vnc", "/home/user/Office.vncloc"}));
    EXPECT_TRUE(receiver_->messages[1].empty());
}

TEST_F(QtSingleInstance, ASocketLeftByAnEndedInstanceIsTakenOver)
{
    {
        YSmartPtr<HVQtSingleInstance> ended = YMake<HVQtSingleInstance>();
        ASSERT_EQ(ended->listen(), 0);
        // Ends without removing its socket file, as a crashed instance would.
        ASSERT_EQ(link(HVSingleInstance::socketPath().c_str(), (runtime_ + "/kept").c_str()), 0);
        // The second hard link keeps the socket's file alive through stop(); the rename then puts
        // it back at the usual path with nobody listening behind it.
        ended->stop();
        ASSERT_EQ(rename((runtime_ + "/kept").c_str(), HVSingleInstance::socketPath().c_str()), 0);
    }
    // A leftover file must count the same as no file: the connection is refused and the start is
    // the first.
    EXPECT_EQ(instance_->forwardToRunningInstance(YMutableArray::array(), 1.0), -1);
    // Binding to a path that exists fails, so listen() has to clear the leftover before it can
    // succeed.
    ASSERT_EQ(instance_->listen(), 0);
    // Asked for only here, so that the checks above do not depend on Python.
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    // Shows that the path leads to the new instance, which the result of listen() alone would not.
    EXPECT_EQ(runClient("strings one"), "taken");
}

TEST_F(QtSingleInstance, MalformedAndOversizedMessagesAreDroppedAndTheNextOneStillArrives)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    ASSERT_EQ(instance_->listen(), 0);
    // One listening instance gets the five bad messages in a row, so none of them may stop it from
    // serving the next client.
    for (const char* mode : {"oversize", "garbage", "dictionary", "numbers", "truncated"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(runClient(mode), "dropped");
    }
    EXPECT_TRUE(receiver_->messages.empty());
    // The inner quotes are for the shell that popen() starts: they keep the path with a space one
    // argument.
    EXPECT_EQ(runClient("strings 'vnc://host' '/tmp/a b.rdp'"), "taken");
    ASSERT_TRUE(processQtUntil([&] { return receiver_->messages.size() == 1; }));
    EXPECT_EQ(receiver_->messages[0], (std::vector<std::string>{"vnc://host", "/tmp/a b.rdp"}));
}

TEST_F(QtSingleInstance, AMessageFromAnotherUserIsDropped)
{
    HALVANE_REQUIRE_TOOL("/usr/bin/python3");
    HALVANE_REQUIRE(geteuid() == 0, "needs root to connect as another user");
    ASSERT_EQ(instance_->listen(), 0);
    // Opened only so that the other user can reach the socket at all: the check under test is
    // the one of the peer's credentials.
    chmod((runtime_ + "/halvane").c_str(), 0711);
    chmod((runtime_ + "/halvane/instance").c_str(), 0666);
    // The assignment stands before the command in the shell line and so holds for the client
    // alone. Other tests see this mode "taken", so the form of the message is no reason for the
    // drop.
    EXPECT_EQ(runClient("strings intruder", "INSTANCE_CLIENT_UID=65534"), "dropped");
    EXPECT_TRUE(receiver_->messages.empty());
}

TEST_F(QtSingleInstance, WithoutARuntimeFolderThereIsNoSocket)
{
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(HVSingleInstance::socketPath(), "");
    EXPECT_EQ(instance_->listen(), -1);
    EXPECT_EQ(instance_->forwardToRunningInstance(YMutableArray::array(), 1.0), -1);
}

TEST(InstanceMessage, RefusesWhatItCannotCarry)
{
    YSmartPtr<YMutableArray> mixed = YMutableArray::array();
    // One good string beside an array: a single element of the wrong kind refuses the whole
    // message instead of being left out.
    mixed->addObject(str("fine"));
    mixed->addObject(YMutableArray::array());
    EXPECT_FALSE(HVInstanceMessage::encode(mixed));
    EXPECT_FALSE(HVInstanceMessage::encode(nullptr));
    YSmartPtr<YMutableArray> huge = YMutableArray::array();
    // The text alone already fills kMaxLength, so whatever the format adds goes past the limit.
    huge->addObject(YString::stringWithUTF8String(std::string(HVInstanceMessage::kMaxLength, 'x').c_str()));
    EXPECT_FALSE(HVInstanceMessage::encode(huge));
    // The length is read with its highest byte first: 0x00010001 is 65537, one more than allowed.
    const uint8_t overLimit[4] = {0, 1, 0, 1};
    EXPECT_EQ(HVInstanceMessage::bodyLength(overLimit), -1);
    // 0x00010000 is 65536, the largest length still accepted.
    const uint8_t atLimit[4] = {0, 1, 0, 0};
    EXPECT_EQ(HVInstanceMessage::bodyLength(atLimit), 65536);
}
