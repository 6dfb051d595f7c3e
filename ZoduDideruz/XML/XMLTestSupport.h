#pragma once
// Helpers of the XML and property-list tests: texts, data, temporary files and outside tools.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace halvane::test::xml {

inline YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

inline std::string utf8(const YString* s)
{
    return s ? s->UTF8String() : "(null)";
}

inline YSmartPtr<YData> bytes(const std::string& text)
{
    return YData::dataWithBytes(text.data(), text.size());
}

inline std::string text(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : "(null)";
}

// A temporary file that is removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& contents = "")
    {
        char name[] = "/tmp/halvane-xml-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        if (fd >= 0) {
            if (!contents.empty() && write(fd, contents.data(), contents.size()) < 0) path_.clear();
            close(fd);
        }
    }
    ~TempFile() { unlink(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs a shell command; its exit status and its standard output and error together.
inline CommandResult run(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace halvane::test::xml
