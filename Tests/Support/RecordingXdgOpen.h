#pragma once
// An xdg-open first on PATH while it lives, which appends each call's arguments to a file (one
// line a call) instead of opening anything; and the whole-file read the callers check it with.

#include <string>

namespace halvane::test {

class RecordingXdgOpen {
public:
    RecordingXdgOpen();
    ~RecordingXdgOpen();
    RecordingXdgOpen(const RecordingXdgOpen&) = delete;
    RecordingXdgOpen& operator=(const RecordingXdgOpen&) = delete;

    // Every call so far.
    std::string calls() const;

private:
    std::string log_;
    std::string saved_;
};

// The file's bytes; empty when it cannot be read.
std::string readWholeFile(const std::string& path);

} // namespace halvane::test
