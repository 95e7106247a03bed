// The stand-in service as a child process on loopback (POSIX): started on a free port, stopped
// politely or killed outright. No Qt, so that benchmarks and crash tests can use it too.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::reliability {

class ServiceChild {
public:
    // Starts `program` on 127.0.0.1, port 0, with `arguments` after --listen; waits for its
    // "listening on http://127.0.0.1:PORT" line.
    ServiceChild(const std::string& program, const std::vector<std::string>& arguments) {
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> all = {program, "--listen", "127.0.0.1:0"};
            all.insert(all.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        stdout_ = fdopen(out[0], "r");
        char line[512];
        while (stdout_ && fgets(line, sizeof line, stdout_)) {
            const std::string text = line;
            const auto at = text.find("listening on http://127.0.0.1:");
            if (at == std::string::npos) continue;
            port_ = std::stoi(text.substr(at + 30));
            return;
        }
        kill();
        throw std::runtime_error("the service did not start: " + program);
    }

    ~ServiceChild() {
        if (pid_ > 0) stop();
        if (stdout_) fclose(stdout_);
    }
    ServiceChild(const ServiceChild&) = delete;
    ServiceChild& operator=(const ServiceChild&) = delete;

    int port() const { return port_; }

    // SIGTERM and wait: the service ends its requests and closes the store.
    void stop() { end(SIGTERM); }
    // SIGKILL: the process is gone at once, mid-write or not.
    void kill() { end(SIGKILL); }

private:
    void end(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    FILE* stdout_ = nullptr;
    int port_ = 0;
};

}  // namespace quorvel::reliability
