/*
 * Writes an executable script named xdg-open into the test home's bin folder and puts that folder
 * first on PATH, so that a lookup by name finds it; the destructor puts the old PATH back. The
 * script's calls reach the test only through the log file, which is read afresh each time.
 */
#include "Tests/Support/RecordingXdgOpen.h"

#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace halvane::test {

RecordingXdgOpen::RecordingXdgOpen() : RecordingXdgOpen(std::string()) {}

RecordingXdgOpen::RecordingXdgOpen(const std::string& standIn)
{
    const std::string bin = testHome() + "/bin";
    mkdir(bin.c_str(), 0700);
    log_ = testHome() + "/xdg-open.log";
    std::ofstream script(bin + "/xdg-open");
    if (standIn.empty())
        script << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << log_ << "'\n";
    else
        script << "#!/bin/sh\nexec python3 '" << standIn << "' '" << log_ << "' \"$@\"\n";
    // Closed before use, since the text must be flushed and Linux can refuse to execute a file
    // still open for writing.
    script.close();
    chmod((bin + "/xdg-open").c_str(), 0700);
    const char* path = std::getenv("PATH");
    saved_ = path ? path : "";
    setenv("PATH", (bin + ":" + saved_).c_str(), 1);
}

RecordingXdgOpen::~RecordingXdgOpen()
{
    setenv("PATH", saved_.c_str(), 1);
}

std::string RecordingXdgOpen::calls() const
{
    return readWholeFile(log_);
}

std::vector<std::string> RecordingXdgOpen::waitForCalls(size_t count, double seconds) const
{
    std::vector<std::string> lines;
    auto read = [&] {
        // Every round rereads the whole log, so without this earlier calls would be counted again.
        lines.clear();
        std::istringstream made(calls());
        for (std::string line; std::getline(made, line);) lines.push_back(line);
        return lines.size() >= count;
    };
    // The result is not needed: after a time-out the lines found so far are returned, and the
    // caller sees that some are absent.
    pumpUntil(read, seconds);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace halvane::test
