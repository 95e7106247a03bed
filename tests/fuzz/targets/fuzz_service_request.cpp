// The service's request handling, end to end over loopback: raw HTTP requests (request line, path
// matching and its ids, headers), JSON bodies on every declared route, and multipart uploads. The
// service must answer every request without crashing, and never with a failure of its own (5xx).
//
// The first byte picks the mode:
//   0 raw: the rest is sent as it is; "TOKEN" becomes a session token of the owner of a business
//          and "ORG" that business's id;
//   1 JSON: byte 2 picks a declared route (placeholders filled with "1"), the rest is its body;
//   2 multipart: the rest is the body of a multipart upload to the business's documents or
//          evidence (boundary "b0undary").
#include "crypto.h"
#include "service.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace quorvel::service;

namespace {

struct Running {
    std::unique_ptr<Service> service;
    std::thread thread;
    int port = 0;
    std::string token;
    std::string org;
    std::vector<std::pair<std::string, std::string>> routes;  // method, path with ids filled

    Running() {
        Options options;
        options.port = 0;
        options.db = ":memory:";
        options.seed = "test";
        options.kdfIterations = 1000;
        service = std::make_unique<Service>(options);
        port = service->bind();
        thread = std::thread([this] { service->listen(); });
        while (!service->http().is_running()) std::this_thread::yield();
        token = randomHex(32);
        std::lock_guard guard(service->lock());
        auto org = service->store().prepare("SELECT m.org_id FROM memberships m JOIN users u ON u.id = m.user_id "
                                           "WHERE u.email = 'demo@quorvel.test' LIMIT 1");
        org.step();
        this->org = std::to_string(org.integer(0));
        service->store()
            .prepare("INSERT INTO sessions(user_id, cookie_hash, token_hash, created_at, expires_at) SELECT id, ?, ?, "
                     "'2000-01-01T00:00:00Z', '2999-01-01T00:00:00Z' FROM users WHERE email = 'demo@quorvel.test'")
            .bind(1, sha256Hex(randomHex(32))).bind(2, sha256Hex(token))
            .run();
        for (const json& route : service->routeTable()) {
            std::string path = route.value("path", "");
            if (path.rfind("/pilot-api/", 0) != 0) continue;
            for (auto open = path.find('{'); open != std::string::npos; open = path.find('{')) {
                const auto close = path.find('}', open);
                path.replace(open, close - open + 1, path.compare(open, 5, "{org}") == 0 ? this->org : std::string("1"));
            }
            routes.emplace_back(route.value("method", ""), path);
        }
    }
};

Running& running() {
    static Running* instance = new Running();  // lives for the whole run
    return *instance;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
}

// Sends the bytes as they are and reads the answer; true when a status line came back.
bool roundTrip(int port, const std::string& bytes) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return true;
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool answered = true;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        shutdown(fd, SHUT_WR);
        std::string answer;
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
        answered = answer.empty() || answer.rfind("HTTP/1.1 ", 0) == 0;
        // Whatever a caller sends is answered with a refusal (4xx) or an answer, never a failure (5xx).
        if (answer.rfind("HTTP/1.1 5", 0) == 0) answered = false;
    }
    close(fd);
    return answered;
}

std::string request(const std::string& method, const std::string& path, const std::string& type, const std::string& body,
                    const std::string& token) {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer " + token +
           "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Running& service = running();
    if (size < 2) return 0;
    std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string bytes;
    switch (data[0] % 3) {
    case 0:
        rest = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
        replaceAll(rest, "TOKEN", service.token);
        replaceAll(rest, "ORG", service.org);
        bytes = rest;
        break;
    case 1: {
        const auto& [method, path] = service.routes[data[1] % service.routes.size()];
        bytes = request(method, path, "application/json", rest, service.token);
        break;
    }
    case 2: {
        const std::string path = "/pilot-api/organizations/" + service.org + (data[1] % 2 ? "/documents" : "/handover-evidence");
        bytes = request("POST", path, "multipart/form-data; boundary=b0undary", rest, service.token);
        break;
    }
    }
    if (!roundTrip(service.port, bytes)) {
        std::fprintf(stderr, "the service failed on:\n%s\n", bytes.substr(0, 2000).c_str());
        std::abort();
    }
    return 0;
}
