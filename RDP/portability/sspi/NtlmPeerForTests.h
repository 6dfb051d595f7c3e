#pragma once
// The NTLM peer of the tests (Tests/NtlmPeer/ntlm_peer.py: gss-ntlmssp through python-gssapi) as
// a child process spoken to one line at a time, every answer awaited with a time-out.

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ntlm_test {

inline const char* kSystemPython = "/usr/bin/python3";

// Whether python-gssapi and the gss-ntlmssp mechanism are installed.
inline bool peerAvailable()
{
    return std::system("/usr/bin/python3 -c 'import gssapi' >/dev/null 2>&1") == 0 &&
           std::filesystem::exists("/usr/lib/x86_64-linux-gnu/gssntlmssp/gssntlmssp.so");
}

class NtlmPeer {
public:
    // Users are "DOMAIN:USER:PASSWORD" lines of a file the peer is given.
    NtlmPeer(const std::vector<std::string>& arguments, const std::string& users)
    {
        char folder[] = "/tmp/halvane-ntlm.XXXXXX";
        if (!mkdtemp(folder)) return;
        dir_ = folder;
        std::ofstream(dir_ + "/users") << users;
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        const std::string script = (halvane::test::sourceFolder(__FILE__) / "../../../Tests/NtlmPeer/ntlm_peer.py").string();
        const std::string userFile = "NTLM_USER_FILE=" + dir_ + "/users";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            putenv(const_cast<char*>(userFile.c_str()));
            std::vector<char*> argv{const_cast<char*>(kSystemPython), const_cast<char*>(script.c_str())};
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(kSystemPython, argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toPeer_ = in[1];
        fromPeer_ = out[0];
    }
    ~NtlmPeer()
    {
        if (toPeer_ >= 0) close(toPeer_);
        if (fromPeer_ >= 0) close(fromPeer_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    NtlmPeer(const NtlmPeer&) = delete;
    NtlmPeer& operator=(const NtlmPeer&) = delete;

    // The answer line to one request, or "ERROR time-out" after 30 s.
    std::string ask(const std::string& request)
    {
        const std::string line = request + "\n";
        if (write(toPeer_, line.data(), line.size()) != ssize_t(line.size())) return "ERROR write";
        while (true) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string answer = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return answer;
            }
            pollfd wait{fromPeer_, POLLIN, 0};
            if (poll(&wait, 1, 30000) <= 0) return "ERROR time-out";
            char chunk[65536];
            const ssize_t got = read(fromPeer_, chunk, sizeof chunk);
            if (got <= 0) return "ERROR peer ended";
            buffer_.append(chunk, size_t(got));
        }
    }

    // A request whose answer is "<verb> <hex>": the bytes (empty on any other answer, which is
    // kept in last()).
    std::vector<uint8_t> bytes(const std::string& request, std::string* verb = nullptr)
    {
        last_ = ask(request);
        const size_t space = last_.find(' ');
        const std::string head = last_.substr(0, space);
        if (verb) *verb = head;
        if (head == "ERROR" || space == std::string::npos) return {};
        return halvane::test::fromHex(last_.substr(space + 1));
    }
    const std::string& last() const { return last_; }

private:
    std::string dir_;
    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
    std::string buffer_;
    std::string last_;
};

inline std::string hexOf(const std::vector<uint8_t>& bytes)
{
    return halvane::test::hex(bytes.data(), bytes.size());
}

} // namespace ntlm_test
