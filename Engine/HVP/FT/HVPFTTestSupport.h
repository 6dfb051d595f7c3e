#pragma once
// Helpers of the file-transfer tests: trees made in the test's temporary home, Python's os.walk
// and os.lstat as a second opinion.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/TestHome.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hvpft_test {

inline YSmartPtr<YString> str(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}

inline YSmartPtr<YArray> stringArray(const std::vector<std::string>& texts)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (const std::string& text : texts) array->addObject(str(text).get());
    return array;
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder under the test's home.
inline std::string folder(const std::string& name)
{
    std::string path = halvane::test::testHome() + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

// A listening Unix socket's file at the path (the socket itself is closed again).
inline bool makeSocketFile(const std::string& path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return made;
}

// Files, folders, relative, absolute and dangling links, a FIFO, a socket, an empty and a sparse
// file; everything a listing or a count must tell apart.
inline void makeMixedTree(const std::string& top)
{
    std::filesystem::create_directories(top + "/sub/deeper");
    std::filesystem::create_directories(top + "/empty");
    writeFile(top + "/a.txt", "0123456789");
    writeFile(top + "/sub/b.bin", std::string(1000, 'b'));
    writeFile(top + "/sub/deeper/c", "c");
    writeFile(top + "/zero", "");
    int sparse = ::open((top + "/sparse").c_str(), O_CREAT | O_WRONLY, 0644);
    if (sparse >= 0) {
        ::ftruncate(sparse, 5 * 1024 * 1024);
        ::close(sparse);
    }
    ::symlink("sub", (top + "/link-to-sub").c_str());
    ::symlink((top + "/a.txt").c_str(), (top + "/link-absolute").c_str());
    ::symlink("nowhere", (top + "/link-dangling").c_str());
    ::mkfifo((top + "/fifo").c_str(), 0644);
    makeSocketFile(top + "/sock");
}

// "files folders links bytes" as os.walk (links not followed) and os.lstat count the tree.
inline std::string walkCounts(const std::string& top)
{
    return halvane::test::trimmed(halvane::test::commandOutput(
        "python3 -c '\n"
        "import os, sys\n"
        "files = folders = links = size = 0\n"
        "for root, dirs, names in os.walk(sys.argv[1], followlinks=False):\n"
        "    folders += 1\n"
        "    for name in dirs + names:\n"
        "        path = os.path.join(root, name)\n"
        "        if os.path.islink(path):\n"
        "            links += 1\n"
        "        elif not os.path.isdir(path):\n"
        "            files += 1\n"
        "            size += os.lstat(path).st_size\n"
        "print(files, folders, links, size)\n"
        "' '" + top + "'"));
}

} // namespace hvpft_test
