#pragma once
// A CUPS daemon of the test's own: configuration, spool, logs and queues in a temporary folder,
// reached through CUPS_SERVER on a free loopback port, with the client's configuration
// (CUPS_SERVERROOT) there too. Queues are raw; their device is a backend in the folder that
// keeps each job's bytes in "<queue>.out" (this system's CUPS has no filters, and without one
// a raw job to a plain file: device is dropped unprinted). lpadmin, lpstat, lpoptions and
// ipptool give the second opinion.

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/TestDaemon.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace halvane::test::printers {

// Writes the job (the file CUPS names, or standard input) to the path after "testfile:".
inline constexpr const char* kQueueBackend = "#!/bin/sh\n"
                                             "[ $# -eq 0 ] && exit 0\n"
                                             "out=\"${DEVICE_URI#testfile:}\"\n"
                                             "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n";

class CupsTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"cupsd", "lpadmin", "lpstat", "lpoptions", "ipptool"}) HALVANE_REQUIRE_TOOL(tool);
        cups_ = std::make_unique<TestDaemon>("cups");
        const std::string dir = cups_->dir();
        chmod(dir.c_str(), 0755);
        std::filesystem::create_directories(dir + "/bin/backend");
        for (const char* part : {"daemon", "notifier", "monitor", "cgi-bin"})
            if (std::filesystem::exists(std::string("/usr/lib/cups/") + part))
                std::filesystem::create_symlink(std::string("/usr/lib/cups/") + part, dir + "/bin/" + part);
        cups_->writeFile("bin/backend/testfile", kQueueBackend);
        chmod((dir + "/bin/backend/testfile").c_str(), 0700);
        chmod((dir + "/bin/backend").c_str(), 0755);
        chmod((dir + "/bin").c_str(), 0755);
        std::string files = "FileDevice Yes\nSystemGroup root\nServerRoot " + dir + "\nServerBin " + dir + "/bin\n";
        for (const char* entry : {"RequestRoot spool", "TempDir tmp", "CacheDir cache", "StateDir state",
                                  "ErrorLog error_log", "AccessLog access_log", "PageLog page_log"}) {
            std::string line = entry;
            const size_t space = line.find(' ');
            files += line.substr(0, space) + " " + dir + "/" + line.substr(space + 1) + "\n";
        }
        cups_->writeFile("cups-files.conf", files);
        port_ = freeLoopbackPort();
        cups_->writeFile("cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) +
                                           "\nLogLevel debug\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                                           "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                           "<Policy default>\n<Limit All>\nOrder deny,allow\nAllow all\n</Limit>\n"
                                           "</Policy>\n");
        for (const char* sub : {"spool", "tmp", "cache", "state", "ppd"})
            std::filesystem::create_directories(dir + "/" + sub);
        ASSERT_EQ(cups_->start({"cupsd", "-f", "-c", cups_->path("cupsd.conf"), "-s", cups_->path("cups-files.conf")},
                               port_),
                  "");
        server_ = "127.0.0.1:" + std::to_string(port_);
        useServer(server_);
        setenv("CUPS_SERVERROOT", dir.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("CUPS_SERVER");
        unsetenv("CUPS_SERVERROOT");
        cupsSetServer(nullptr);
        cups_.reset();
    }

    // libcups keeps the server it read first; it reads the variable again after a reset.
    static void useServer(const std::string& server)
    {
        setenv("CUPS_SERVER", server.c_str(), 1);
        cupsSetServer(nullptr);
    }

    std::string tool(const std::string& command) const
    {
        return commandOutput("CUPS_SERVER=" + server_ + " CUPS_SERVERROOT=" + cups_->dir() + " " + command + " 2>&1");
    }
    void addQueue(const std::string& queue) const
    {
        tool("lpadmin -p " + queue + " -E -v testfile:" + cups_->path(queue + ".out") + " -m raw");
    }
    // Lines of a tool's output.
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) result.push_back(line);
        return result;
    }
    // An attribute of a job as ipptool reads it ("" when it has none).
    std::string jobAttribute(const std::string& queue, int job, const std::string& attribute) const
    {
        cups_->writeFile("job.test", "{\nOPERATION Get-Job-Attributes\nGROUP operation-attributes-tag\n"
                                     "ATTR charset attributes-charset utf-8\n"
                                     "ATTR naturalLanguage attributes-natural-language en\n"
                                     "ATTR uri printer-uri $uri\nATTR integer job-id " +
                                         std::to_string(job) + "\nATTR name requesting-user-name $user\n"
                                     "DISPLAY " + attribute + "\n}\n");
        for (const std::string& line :
             lines(tool("ipptool -t ipp://" + server_ + "/printers/" + queue + " " + cups_->path("job.test")))) {
            const std::string prefix = attribute + " (";
            const size_t at = line.find(prefix);
            const size_t equals = line.find(" = ");
            if (at != std::string::npos && equals != std::string::npos) return line.substr(equals + 3);
        }
        return "";
    }

    std::unique_ptr<TestDaemon> cups_;
    std::string server_;
    int port_ = 0;
};

} // namespace halvane::test::printers
