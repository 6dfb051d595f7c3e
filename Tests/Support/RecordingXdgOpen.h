#pragma once
// An xdg-open first on PATH while it lives, which appends each call's arguments to a file (one
// line a call) instead of opening anything; and the whole-file read the callers check it with.

#include <cstddef>
#include <string>
#include <vector>

namespace halvane::test {

class RecordingXdgOpen {
public:
    RecordingXdgOpen();
    // The same with a stand-in program run as "python3 <script> <log> <arguments>" in place of
    // the plain record, which appends each address to the log itself.
    explicit RecordingXdgOpen(const std::string& script);
    ~RecordingXdgOpen();
    RecordingXdgOpen(const RecordingXdgOpen&) = delete;
    RecordingXdgOpen& operator=(const RecordingXdgOpen&) = delete;

    // Every call so far.
    std::string calls() const;
    // The calls, sorted, once at least `count` came or the bound passed (serving the main run
    // loop meanwhile). xdg-open is not waited for by its caller, so calls made one after the
    // other may end in any order.
    std::vector<std::string> waitForCalls(size_t count, double seconds = 30.0) const;
    const std::string& log() const { return log_; }

private:
    std::string log_;
    std::string saved_;
};

// The file's bytes; empty when it cannot be read.
std::string readWholeFile(const std::string& path);

} // namespace halvane::test
