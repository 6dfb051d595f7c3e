/*
 * Decides whether the client of an accepted TCP connection is this same process. Both ends of the
 * accepted socket are written in the notation of the kernel's table, the row holding them swapped
 * gives the client socket's inode, and that inode is looked for among the links in /proc/self/fd.
 * A step that fails yields an empty string, 0 or false, so doubt ends in the answer no.
 */
#include "ZoduDideruz/SSH/Platform/Linux/YSSHLocalPeer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// How the kernel's tables write an address with its port: each 32-bit word of the address as it
// lies in memory, printed as a number, then the port in host order.
std::string tableEnd(const YSocketEndpoint* endpoint, bool* isIPv6)
{
    if (!endpoint) return {};
    YSmartPtr<YData> data = endpoint->sockaddrData();
    if (!data) return {};
    char text[64];
    if (data->length() >= sizeof(sockaddr_in6) &&
        reinterpret_cast<const sockaddr*>(data->bytes())->sa_family == AF_INET6) {
        sockaddr_in6 address;
        memcpy(&address, data->bytes(), sizeof address);
        uint32_t words[4];
        memcpy(words, &address.sin6_addr, sizeof words);
        snprintf(text, sizeof text, "%08X%08X%08X%08X:%04X", words[0], words[1], words[2], words[3],
                 ntohs(address.sin6_port));
        *isIPv6 = true;
        return text;
    }
    if (data->length() >= sizeof(sockaddr_in) &&
        reinterpret_cast<const sockaddr*>(data->bytes())->sa_family == AF_INET) {
        sockaddr_in address;
        memcpy(&address, data->bytes(), sizeof address);
        snprintf(text, sizeof text, "%08X:%04X", address.sin_addr.s_addr, ntohs(address.sin_port));
        *isIPv6 = false;
        return text;
    }
    return {};
}

std::string readSmallFile(const char* path)
{
    std::string text;
    int descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return text;
    char buffer[16384];
    ssize_t count;
    // The tables of a busy machine are large; a hard cap keeps the read bounded.
    while ((count = ::read(descriptor, buffer, sizeof buffer)) > 0 && text.size() < (64u << 20))
        text.append(buffer, static_cast<size_t>(count));
    ::close(descriptor);
    return text;
}

bool processHoldsSocketInode(uint64_t inode)
{
    DIR* directory = opendir("/proc/self/fd");
    if (!directory) return false;
    char wanted[64];
    // A socket's entry in /proc/self/fd is a link whose target names its inode, so inode 12345 is
    // found as "socket:[12345]".
    snprintf(wanted, sizeof wanted, "socket:[%llu]", static_cast<unsigned long long>(inode));
    bool found = false;
    while (dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        // readlinkat writes no terminator, so the buffer starts zeroed and its last byte is held
        // back. A target cut at 63 characters is longer than any wanted text and cannot match by
        // mistake.
        char link[64] = {};
        ssize_t length = readlinkat(dirfd(directory), entry->d_name, link, sizeof link - 1);
        if (length > 0 && strcmp(link, wanted) == 0) {
            found = true;
            break;
        }
    }
    closedir(directory);
    return found;
}

} // namespace

uint64_t YSSHLocalPeerInodeInTable(const std::string& table, const std::string& localEnd,
                                   const std::string& remoteEnd)
{
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        std::string part;
        // Counting from 0, field 1 is the row's local end, 2 its remote end and 9 its inode; later
        // fields are not needed.
        while (parts.size() < 10 && fields >> part)
            parts.push_back(part);
        if (parts.size() < 10) continue;
        if (strcasecmp(parts[1].c_str(), localEnd.c_str()) != 0 ||
            strcasecmp(parts[2].c_str(), remoteEnd.c_str()) != 0)
            continue;
        const std::string& inodeText = parts[9];
        // Nineteen digits always fit in 64 bits while twenty may not, so std::stoull cannot throw
        // on text that passes here.
        if (inodeText.empty() || inodeText.size() > 19 ||
            inodeText.find_first_not_of("0123456789") != std::string::npos)
            return 0;
        return std::stoull(inodeText);
    }
    return 0;
}

bool YSSHLocalPeerIsThisProcess(const YSocket* accepted)
{
    if (!accepted) return false;
    bool localIsIPv6 = false, peerIsIPv6 = false;
    YSmartPtr<YSocketEndpoint> local = accepted->localEndpoint();
    YSmartPtr<YSocketEndpoint> peer = accepted->peerEndpoint();
    std::string serverEnd = tableEnd(local.get(), &localIsIPv6);
    std::string clientEnd = tableEnd(peer.get(), &peerIsIPv6);
    if (serverEnd.empty() || clientEnd.empty() || localIsIPv6 != peerIsIPv6) return false;
    std::string table = readSmallFile(localIsIPv6 ? "/proc/net/tcp6" : "/proc/net/tcp");
    // The ends go in swapped because the client's row lists the client as local. In the accepted
    // socket's own order the lookup would find the accepted socket, which this process holds
    // itself, and foreign clients would count as its own.
    uint64_t inode = YSSHLocalPeerInodeInTable(table, clientEnd, serverEnd);
    return inode != 0 && processHoldsSocketInode(inode);
}
