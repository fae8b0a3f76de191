/*
 * Runs a private redis-server process for a test. The constructor finds the program, picks a port
 * once and starts the server; kill() and start() may then alternate, and url() stays the same
 * across restarts because the port is kept. The process id is the shared state: above zero means a
 * server was started and not yet killed, and the destructor ends it.
 */
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace hm::test {

// A real redis-server of the test's own on a free loopback port, stopped when the test ends.
// ok() is false (and why() says so) when no redis-server is installed.
class RedisServer {
  public:
    explicit RedisServer(std::vector<std::string> extra = {}) : extra_(std::move(extra)) {
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
            const auto candidate = std::filesystem::path(dir) / "redis-server";
            // The search does not stop at the first hit, so the last directory that has the
            // program wins.
            if (std::filesystem::exists(candidate)) binary_ = candidate.string();
        }
        if (binary_.empty()) {
            why_ = "redis-server is not installed (scripts/setup.sh installs it)";
            return;
        }
        port_ = freePort();
        start();
    }
    ~RedisServer() { kill(); }
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    int port() const { return port_; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        // Reaps the child, so the process is gone and its port closed before a start() that
        // follows.
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

    // Starts again on the same port, with nothing kept from before.
    bool start() {
        const std::string port = std::to_string(port_);
        // Saving and the append-only file are off, which is why a restart begins empty. Not
        // daemonizing keeps pid_ the server's own process, the one kill() must hit.
        std::vector<std::string> args = {
            binary_,        "--port", port,          "--bind", "127.0.0.1",  "--save", "",
            "--appendonly", "no",     "--daemonize", "no",     "--loglevel", "warning"};
        args.insert(args.end(), extra_.begin(), extra_.end());
        // argv points into the strings of args, so args must not change between here and the
        // spawn.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid_, binary_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = 0;
            why_ = "redis-server could not be started";
            return false;
        }
        // Ready when it answers; a bounded wait.
        for (int i = 0; i < 200; ++i) {
            // Up to 200 tries of at most 100 ms plus a 25 ms pause: about 5 s when connections are
            // refused at once, 25 s at worst.
            timeval tv{0, 100000};
            redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, tv);
            const bool up = c && !c->err;
            if (c) redisFree(c);
            if (up) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        why_ = "redis-server did not answer on port " + port;
        kill();
        return false;
    }

  private:
    static int freePort() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system to pick a free port, which getsockname then reads back.
        addr.sin_port = 0;
        bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        close(s);
        return ntohs(addr.sin_port);
    }

    std::vector<std::string> extra_;
    std::string binary_;
    std::string why_;
    int port_ = 0;
    pid_t pid_ = 0;
};

}  // namespace hm::test
