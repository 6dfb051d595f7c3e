#pragma once
// Peers of the SSH tests and benchmarks: an OpenSSH server started on a free loopback port with
// its own host key, configuration and test user (a mount namespace shows it passwd and shadow
// files with that user, so no account of the machine changes, and a /tmp the user may pass through
// to its home in the server's folder whatever the mode of the machine's), and a local echo server
// as the destination of channels.

#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/TmpForOtherUsers.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace halvane::test::ssh {

inline std::string shell(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    int result = pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

using halvane::test::freeLoopbackPort;
using halvane::test::tmpForOtherUsersCommand;

class SSHServer {
public:
    static constexpr const char* kUser = "halvtest";
    static constexpr const char* kPassword = "Tunnel-Pass 42";
    static constexpr const char* kPassphrase = "key phrase 7";

    ~SSHServer() { stop(); }

    // Makes the keys and starts sshd; an empty answer means it runs, else the failure.
    std::string start()
    {
        char pattern[] = "/tmp/halvane-ssh.XXXXXX";
        if (!mkdtemp(pattern)) return "no temporary folder";
        dir_ = pattern;
        chmod(dir_.c_str(), 0755);
        std::string home = dir_ + "/home";
        std::string script =
            "set -e; cd '" + dir_ +
            "'; mkdir -p home/.ssh; "
            "ssh-keygen -q -t ed25519 -N '' -C host -f host_ed25519; "
            "ssh-keygen -q -t rsa -b 2048 -m PEM -N '' -C rsa -f user_rsa; "
            "ssh-keygen -q -t ed25519 -N '' -C ed -f user_ed25519; "
            "ssh-keygen -q -t ed25519 -N '" +
            std::string(kPassphrase) +
            "' -C enc -f user_encrypted; "
            "cat user_rsa.pub user_ed25519.pub user_encrypted.pub > home/.ssh/authorized_keys; "
            "chown -R 4242:4242 home; chmod 700 home/.ssh; chmod 600 home/.ssh/authorized_keys; "
            "cp /etc/passwd passwd; cp /etc/shadow shadow; "
            "echo 'halvtest:x:4242:4242:Halvane test:" +
            home +
            ":/bin/sh' >> passwd; "
            "echo \"halvtest:$(openssl passwd -6 '" +
            std::string(kPassword) +
            "'):19000:0:99999:7:::\" >> shadow; "
            "mkdir -p /run/sshd; echo ok";
        int status = -1;
        std::string output =
            shell("sh -c \"$(cat <<'HALVANE_SH'\n" + script + "\nHALVANE_SH\n)\" 2>&1", &status);
        if (status != 0) return "setup failed: " + output;
        port_ = freeLoopbackPort();
        std::ofstream config(dir_ + "/sshd_config");
        config << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey " << dir_ << "/host_ed25519\n"
               << "PidFile none\nAuthorizedKeysFile " << home << "/.ssh/authorized_keys\n"
               << "UsePAM yes\nPasswordAuthentication yes\nKbdInteractiveAuthentication yes\n"
               << "PubkeyAuthentication yes\nAllowTcpForwarding local\nAllowUsers " << kUser << "\n"
               << "PermitRootLogin no\nPermitTTY no\nX11Forwarding no\nAllowAgentForwarding no\n"
               << "AllowStreamLocalForwarding no\nGatewayPorts no\nPermitTunnel no\nMaxStartups 50\n";
        config.close();
        return launch();
    }

    void stop()
    {
        stopServer();
        if (!dir_.empty()) shell("rm -rf '" + dir_ + "'");
        dir_.clear();
    }

    // Ends this sshd and starts a new one on the configuration file as it now stands; an empty
    // answer means the new one listens on every address the file names. (A reload by SIGHUP would
    // restart sshd in place, and a login arriving meanwhile could meet it half restarted.)
    std::string restart()
    {
        stopServer();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = false;
        }
        return launch();
    }

    // Kills sshd and every process it made (each connection has its own).
    void kill()
    {
        killTree(SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    int port() const { return port_; }
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string log() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }
    // Whether the text reaches sshd's log within the time-out (its lines arrive through a pipe,
    // possibly after the client already saw the outcome).
    bool waitForLog(const std::string& text, double timeoutSeconds = 5.0) const
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                 [&] { return log_.find(text) != std::string::npos || ended_; }) &&
               log_.find(text) != std::string::npos;
    }
    // Whether the log holds the text at least `count` times within the time-out.
    bool waitForLogCount(const std::string& text, size_t count, double timeoutSeconds = 20) const
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                          [&] { return countOf(log_, text) >= count || ended_; });
        return countOf(log_, text) >= count;
    }
    // The base64 field of the host key's .pub file.
    std::string hostKeyBase64() const
    {
        std::istringstream fields(readFile(path("host_ed25519.pub")));
        std::string type, blob;
        fields >> type >> blob;
        return blob;
    }
    // The OpenSSH client's arguments for the test user's ed25519 key.
    std::string clientOptions() const
    {
        return "-i '" + path("user_ed25519") +
               "' -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null "
               "-o BatchMode=yes -o LogLevel=ERROR -p " +
               std::to_string(port_);
    }

private:
    void stopServer()
    {
        if (pid_ > 0) {
            killTree(SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (drain_.joinable()) drain_.join();
        if (output_ >= 0) close(output_);
        output_ = -1;
    }

    // Starts sshd and waits until it has said it listens on each address of its configuration.
    std::string launch()
    {
        size_t addresses = 0;
        {
            std::istringstream config(readFile(dir_ + "/sshd_config"));
            for (std::string line; std::getline(config, line);)
                addresses += line.rfind("ListenAddress ", 0) == 0 ? 1 : 0;
        }
        const size_t before = countOf(log(), "Server listening on");
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) return "no pipe";
        std::string command = tmpForOtherUsersCommand() + "mount --bind '" + dir_ + "/passwd' /etc/passwd && mount --bind '" + dir_ +
                              "/shadow' /etc/shadow && exec /usr/sbin/sshd -D -e -f '" + dir_ +
                              "/sshd_config'";
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            // sshd goes with the test program, also when the program dies without its teardown.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(pipeEnds[1], 2);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            execl("/usr/bin/unshare", "unshare", "-m", "--propagation", "private", "sh", "-c",
                  command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
        drain_ = std::thread([this] { drainOutput(); });
        std::unique_lock<std::mutex> lock(mutex_);
        auto listening = [&] { return countOf(log_, "Server listening on") >= before + addresses; };
        bool up = changed_.wait_for(lock, std::chrono::seconds(20), [&] { return listening() || ended_; });
        if (!up || !listening()) return "sshd did not start: " + log_;
        return {};
    }

    void drainOutput()
    {
        char buffer[4096];
        for (;;) {
            ssize_t count = read(output_, buffer, sizeof buffer);
            std::lock_guard<std::mutex> lock(mutex_);
            if (count <= 0) {
                ended_ = true;
                changed_.notify_all();
                return;
            }
            log_.append(buffer, static_cast<size_t>(count));
            changed_.notify_all();
        }
    }

    // The listener and its descendants, found through the process table.
    void killTree(int signalNumber)
    {
        if (pid_ <= 0) return;
        std::vector<int> family{pid_};
        bool grew = true;
        while (grew) {
            grew = false;
            DIR* proc = opendir("/proc");
            if (!proc) break;
            while (dirent* entry = readdir(proc)) {
                int candidate = atoi(entry->d_name);
                if (candidate <= 0) continue;
                std::string stat = readFile("/proc/" + std::string(entry->d_name) + "/stat");
                size_t close = stat.rfind(')');
                if (close == std::string::npos) continue;
                char state;
                int parent = 0;
                if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
                bool known = false, parentKnown = false;
                for (int member : family) {
                    known = known || member == candidate;
                    parentKnown = parentKnown || member == parent;
                }
                if (parentKnown && !known) {
                    family.push_back(candidate);
                    grew = true;
                }
            }
            closedir(proc);
        }
        for (int member : family)
            ::kill(member, signalNumber);
    }

    std::string dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    int output_ = -1;
    std::thread drain_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string log_;
    bool ended_ = false;
};

// A loopback TCP server: echoes every connection's bytes back, or (greeting mode) writes
// "bye\n" and closes at once.
class EchoServer {
public:
    explicit EchoServer(bool greetAndClose = false) : greet_(greetAndClose)
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        pipe2(wake_, O_CLOEXEC);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~EchoServer()
    {
        stopping_ = true;
        (void)!write(wake_[1], "x", 1);
        acceptor_.join();
        for (auto& worker : workers_)
            worker.join();
        close(listener_);
        close(wake_[0]);
        close(wake_[1]);
    }
    int port() const { return port_; }
    int connections() const { return connections_; }
    // Waits until the connections together have received at least `count` bytes.
    bool waitForReceived(uint64_t count, double seconds)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return received_ >= count; });
    }

private:
    void acceptLoop()
    {
        for (;;) {
            pollfd entries[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(entries, 2, -1) < 0 || (entries[1].revents & POLLIN)) return;
            int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            ++connections_;
            workers_.emplace_back([this, connection] { serve(connection); });
        }
    }
    void serve(int connection)
    {
        if (greet_) {
            (void)!send(connection, "bye\n", 4, MSG_NOSIGNAL);
            close(connection);
            return;
        }
        char buffer[65536];
        for (;;) {
            pollfd entries[2] = {{connection, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(entries, 2, -1) < 0 || (entries[1].revents & POLLIN)) break;
            ssize_t count = recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0) break;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_ += static_cast<uint64_t>(count);
                changed_.notify_all();
            }
            for (ssize_t sent = 0; sent < count;) {
                ssize_t n = send(connection, buffer + sent, static_cast<size_t>(count - sent), MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += n;
            }
        }
        close(connection);
    }

    bool greet_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t received_ = 0;
};

} // namespace halvane::test::ssh
