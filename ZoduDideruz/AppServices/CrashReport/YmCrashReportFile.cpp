#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <regex>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* bytes, size_t length)
{
    while (length) {
        ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// Whole words only: a short user name must not eat parts of other words.
void replaceWord(std::string& text, const std::string& word, const std::string& with)
{
    if (word.empty())
        return;
    auto isWordCharacter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at == 0 || !isWordCharacter(text[at - 1]);
        const bool after = at + word.size() >= text.size() || !isWordCharacter(text[at + word.size()]);
        if (!before || !after)
            continue;
        text.replace(at, word.size(), with);
        at += with.size() - 1;
    }
}

// One word of a log line: what names a remote computer or its login in it.
std::string scrubLogWord(std::string text)
{
    static const std::regex patterns[] = {
        // The authority of a URL, user information included.
        std::regex(R"(([A-Za-z][A-Za-z0-9+.-]*://)[^\s/?#]+)"),
        // user@host
        std::regex(R"([^\s@:/<>"'=]+@[^\s/:<>"']+)"),
        // [IPv6] and bare IPv6 with "::" or all eight groups
        std::regex(R"(\[[0-9A-Fa-f:.%]+\])"),
        std::regex(R"((^|[^\w:])((?:[0-9A-Fa-f]{1,4})?::(?:[0-9A-Fa-f]{1,4}:?)*|(?:[0-9A-Fa-f]{1,4}:){7}[0-9A-Fa-f]{1,4})(?=$|[^\w:]))"),
        // IPv4
        std::regex(R"(\b\d{1,3}(?:\.\d{1,3}){3}\b)"),
        // name:port, the name holding a letter (a time of day is no host)
        std::regex(R"(\b(?=[A-Za-z0-9.-]*[A-Za-z])[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*:\d{1,5}\b)"),
        // names of three labels or more, and the local network's
        std::regex(R"(\b(?=[A-Za-z0-9.-]*[A-Za-z])[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+){2,}\b)"),
        std::regex(R"(\b[A-Za-z0-9-]+\.(?:local|lan|home|internal)\b)"),
    };
    static const char* const replacements[] = {"$1<host>", "<user>@<host>", "<host>", "$1<host>",
                                               "<host>",   "<host>",        "<host>", "<host>"};
    for (size_t i = 0; i < std::size(patterns); ++i)
        text = std::regex_replace(text, patterns[i], replacements[i]);
    return text;
}

} // namespace

std::string ymScrubCrashLogText(std::string text)
{
    // Word by word: std::regex recurses once per character it matches, so a long run of text would
    // overflow a thread's stack; a word longer than any address or URL of a log line is dropped.
    static const char* const kSpaces = " \t\r\n";
    std::string scrubbed;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find_first_of(kSpaces, at), text.size());
        if (end > at)
            scrubbed += end - at > kYmCrashReportLongestWord ? std::string("<long text>") : scrubLogWord(text.substr(at, end - at));
        const size_t next = std::min(text.find_first_not_of(kSpaces, end), text.size());
        scrubbed.append(text, end, next - end);
        at = next;
    }
    return scrubbed;
}

std::string ymNewCrashReportID()
{
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::string();
        got += static_cast<size_t>(n);
    }
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (unsigned char byte : bytes) {
        id += digits[byte >> 4];
        id += digits[byte & 15];
    }
    return id;
}

bool ymWriteCrashReportFile(const char* path, const char* report, size_t length, int folder)
{
    if (!path || !path[0])
        return false;
    int fd = openat(folder, path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    bool written = writeAll(fd, kYmCrashReportFileHeader, strlen(kYmCrashReportFileHeader))
                && writeAll(fd, report, length)
                && writeAll(fd, kYmCrashReportFileTrailer, strlen(kYmCrashReportFileTrailer));
    if (written)
        written = fsync(fd) == 0;
    close(fd);
    return written;
}

bool ymReadCrashReportFile(const std::string& path, std::string* report)
{
    return ymReadCrashReportFileAt(AT_FDCWD, path, report);
}

bool ymReadCrashReportFileAt(int folder, const std::string& name, std::string* report)
{
    // The file itself, never what a link put there names; its kind and size from the descriptor
    // that is read, so nothing can be swapped in between. Non-blocking: a FIFO does not hold the start.
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status{};
    std::string text;
    bool readable = fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
                 && static_cast<uint64_t>(status.st_size) <= kYmCrashReportFileLimit;
    char block[65536];
    while (readable) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || text.size() + static_cast<size_t>(got) > kYmCrashReportFileLimit)
            readable = false;
        if (got <= 0)
            break;
        text.append(block, static_cast<size_t>(got));
    }
    close(fd);
    const std::string header = kYmCrashReportFileHeader;
    const std::string trailer = kYmCrashReportFileTrailer;
    if (!readable || text.size() < header.size() + trailer.size()
        || text.compare(0, header.size(), header) != 0 || !endsWith(text, trailer))
        return false;
    *report = text.substr(header.size(), text.size() - header.size() - trailer.size());
    // A report of ours is text: a NUL means the file is something else or was damaged.
    if (report->find('\0') != std::string::npos || report->rfind("Process:", 0) != 0) {
        report->clear();
        return false;
    }
    return true;
}

std::vector<std::string> ymCrashReportFiles(const std::string& folder)
{
    std::vector<std::string> files;
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return files;
    while (dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name[0] != '.' && endsWith(name, kYmCrashReportFileExtension))
            files.push_back(folder + "/" + name);
    }
    closedir(directory);
    std::sort(files.begin(), files.end());
    return files;
}

std::string ymScrubCrashReport(const std::string& report, const YmCrashReportPrivacy& privacy)
{
    // Line by line, each cut to a length a report of ours never exceeds: the patterns then never
    // run over more than a line, however the file was damaged.
    static const std::regex otherHomes(R"(/home/[^/\s]+)");
    const std::string heading = kYmCrashReportLogHeading;
    const size_t logStart = report.find(heading);
    const size_t logBody = logStart == std::string::npos ? std::string::npos : logStart + heading.size();
    std::string text;
    for (size_t start = 0; start < report.size();) {
        const size_t end = std::min(report.find('\n', start), report.size());
        std::string line = report.substr(start, std::min(end - start, kYmCrashReportLineLimit));
        // The log lines, and an exception's reason, may name the computers reached.
        if ((logBody != std::string::npos && start >= logBody) || line.rfind(kYmCrashReportReasonPrefix, 0) == 0)
            line = ymScrubCrashLogText(line);
        if (privacy.home.size() > 1) replaceAll(line, privacy.home, "~");
        // Other users' home folders too, as other accounts' paths name their owners.
        text += std::regex_replace(line, otherHomes, "/home/<user>");
        if (end < report.size()) text += '\n';
        start = end + 1;
    }
    replaceWord(text, privacy.userName, "<user>");
    if (privacy.hostName.size() > 1)
        replaceWord(text, privacy.hostName, "<host>");
    return text;
}

YmCrashReportPrivacy ymCurrentCrashReportPrivacy()
{
    YmCrashReportPrivacy privacy;
    if (const char* home = getenv("HOME"))
        privacy.home = home;
    if (passwd* account = getpwuid(getuid())) {
        privacy.userName = account->pw_name ? account->pw_name : "";
        if (privacy.home.empty() && account->pw_dir)
            privacy.home = account->pw_dir;
    }
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        privacy.hostName = host;
    return privacy;
}
