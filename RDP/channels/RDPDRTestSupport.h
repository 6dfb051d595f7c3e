#pragma once
// Test support: the "rdpdr" plugin over a real channel manager, driven by the Python server of
// Tests/RDPPeer/rdpdr_peer.py (written from the protocol's description). The peer prints the
// server's PDUs as "S <hex>" lines; they go to the manager as received chunks, and every message
// the client writes goes back to the peer as a "C <hex>" line. The peer makes every check itself
// and ends with "END ok" or "END fail <why>".

#include "RDP/channels/rdpdrPlugin.h"
#include "RDP/channels/RDPChanMan.h"
#include "RDP/core/RdpChannels.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/update/RdpSettings.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace halvane::test::rdp {

class RDPDRPeerTest : public RdpConnectionTest {
protected:
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        current() = this;
        instance->channelSender = &RDPDRPeerTest::sender;
        manager = YMake<RDPChanMan>();
    }
    void TearDown() override
    {
        manager->close(instance.get());
        current() = nullptr;
        RdpConnectionTest::TearDown();
        for (const std::string& folder : folders_) std::filesystem::remove_all(folder);
    }

    // A new empty folder "/tmp/halvane-<name>.XXXXXX", removed with everything in it after the test.
    std::string temporaryFolder(const std::string& name)
    {
        std::string pattern = "/tmp/halvane-" + name + ".XXXXXX";
        if (!mkdtemp(pattern.data())) return "";
        folders_.push_back(pattern);
        return pattern;
    }

    void connect(const char* driveName, const std::string& drivePath, bool printers)
    {
        plugin = YMake<rdpdrPlugin>(YStr("Halvane 6").get(), driveName ? YStr(driveName).get() : nullptr,
                                    drivePath.empty() ? nullptr : YStr(drivePath.c_str()).get(), printers);
        ASSERT_EQ(manager->loadPlugin(settings, plugin.get()), 0);
        for (uint32_t i = 0; i < settings->staticChannelCount; ++i) settings->staticChannels[i].channelId = 1004 + i;
        manager->postConnect(instance.get());
    }

    // Runs the peer with the arguments until its END line (or the time-out); the line's text.
    std::string runPeer(const std::vector<std::string>& arguments, double timeoutSeconds = 120.0)
    {
        int toPeer[2], fromPeer[2];
        if (pipe2(toPeer, O_CLOEXEC) != 0 || pipe2(fromPeer, O_CLOEXEC) != 0) return "pipe failed";
        std::vector<std::string> argv{"/usr/bin/python3", halvane::test::sourcePath("Tests/RDPPeer/rdpdr_peer.py").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toPeer[0]);
        ::close(fromPeer[1]);
        peerInput_ = toPeer[1];
        std::string result = spawned == 0 ? pump(fromPeer[0], timeoutSeconds) : "spawn failed";
        ::close(fromPeer[0]);
        ::close(peerInput_);
        peerInput_ = -1;
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return result;
    }

    YSmartPtr<RDPChanMan> manager;
    YSmartPtr<rdpdrPlugin> plugin;

private:
    static RDPDRPeerTest*& current()
    {
        static RDPDRPeerTest* test = nullptr;
        return test;
    }

    static bool sender(rdpInstance*, uint16_t, const uint8_t* data, uint64_t length)
    {
        RDPDRPeerTest* test = current();
        if (!test || test->peerInput_ < 0) return true;
        // The line is made in one piece: a reply of a 16 MiB read is 32 MiB of hex.
        static const char digits[] = "0123456789abcdef";
        std::string line(2 + 2 * size_t(length) + 1, '\n');
        line[0] = 'C';
        line[1] = ' ';
        char* to = line.data() + 2;
        for (uint64_t i = 0; i < length; ++i) {
            to[2 * i] = digits[data[i] >> 4];
            to[2 * i + 1] = digits[data[i] & 15];
        }
        for (size_t done = 0; done < line.size();) {
            const ssize_t put = ::write(test->peerInput_, line.data() + done, line.size() - done);
            if (put <= 0) break;
            done += size_t(put);
        }
        return true;
    }

    // Forwards lines both ways; the client's writes are sent whenever the peer is quiet for a
    // moment and after each delivered PDU.
    std::string pump(int peerOutput, double timeoutSeconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        std::string buffer;
        while (std::chrono::steady_clock::now() < deadline) {
            manager->checkFileDescriptor(instance.get());
            pollfd fd{peerOutput, POLLIN, 0};
            if (poll(&fd, 1, 5) <= 0) continue;
            char chunk[65536];
            const ssize_t got = ::read(peerOutput, chunk, sizeof chunk);
            if (got <= 0) return "the peer ended without END: " + buffer;
            buffer.append(chunk, size_t(got));
            for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                if (line.rfind("END ", 0) == 0) return line.substr(4);
                if (line.rfind("S ", 0) == 0) deliver(halvane::test::fromHex(line.substr(2)));
            }
        }
        return "time-out";
    }

    void deliver(const std::vector<uint8_t>& pdu)
    {
        manager->receiveData(instance.get(), 1004, pdu.data(), pdu.size(), kChannelFlagFirst | kChannelFlagLast,
                             pdu.size());
    }

    int peerInput_ = -1;
    std::vector<std::string> folders_;
};

} // namespace halvane::test::rdp
