// quorvel-service: the stand-in backend for development and tests.
#include "payroll.h"
#include "service.h"

#include <csignal>
#include <iostream>

namespace {

// Printed to stdout for --help (exit 0) and to stderr after any parse error (exit 2).
const char* kUsage =
    "usage: quorvel-service [--listen HOST:PORT] [--db FILE|:memory:] [--seed demo|test|large]\n"
    "                       [--demo-password TEXT] [--web-origin URL] [--registration on|off]\n"
    "                       [--production on|off] [--kdf-iterations N] [--ai-provider NAME]\n"
    "                       [--bsn-key HEX64] [--test-hooks] [--routes]\n"
    "  --ai-provider  the reader GET /config names (default openai; readings stay simulated)\n"
    "  --routes   print every route (method, path, access, roles) as JSON and exit\n";

// Set only between a successful bind() and the return of listen(), so a signal that comes before
// binding or after listening ends stops nothing.
quorvel::service::Service* running = nullptr;

void onSignal(int) {
    // The handler only calls stop(); listen() below is what then returns.
    if (running) running->stop();
}

// The match is exact and case-sensitive, so "ON" or "yes" throws, and main turns that into exit
// code 2.
bool onOff(const std::string& value) {
    if (value == "on") return true;
    if (value == "off") return false;
    throw std::invalid_argument("expected on or off, got " + value);
}

}  // namespace

int main(int argc, char** argv) {
    quorvel::service::Options options;
    bool listRoutes = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Consumes the following argument by advancing the loop's own index, so a flag's value
            // is never read again as a flag; a flag given last throws "needs a value".
            auto next = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
                return argv[++i];
            };
            if (arg == "--listen") {
                const std::string value = next();
                // The last colon is used so that a bracketed IPv6 host keeps its own colons:
                // "[::1]:8080" splits into "[::1]" and "8080".
                const auto colon = value.rfind(':');
                if (colon == std::string::npos) throw std::invalid_argument("--listen takes HOST:PORT");
                options.host = value.substr(0, colon);
                // Strips the first and last characters of a host that starts with '[': "[::1]"
                // becomes "::1".
                if (options.host.size() > 2 && options.host.front() == '[') options.host = options.host.substr(1, options.host.size() - 2);
                // std::stoi throws on text that is not a number and on overflow; the catch below
                // reports it as a usage error.
                options.port = std::stoi(value.substr(colon + 1));
                if (options.port < 0 || options.port > 65535) throw std::invalid_argument("port out of range");
            } else if (arg == "--db") options.db = next();
            else if (arg == "--seed") options.seed = next();
            else if (arg == "--demo-password") options.demoPassword = next();
            else if (arg == "--web-origin") options.webOrigin = next();
            else if (arg == "--registration") options.registration = onOff(next());
            else if (arg == "--production") options.production = onOff(next());
            else if (arg == "--kdf-iterations") options.kdfIterations = std::max(1, std::stoi(next()));
            else if (arg == "--test-hooks") options.testHooks = true;
            else if (arg == "--ai-provider") options.aiProvider = next();
            else if (arg == "--bsn-key") quorvel::service::setBsnKey(next());
            else if (arg == "--routes") listRoutes = true;
            else if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                return 0;
            } else throw std::invalid_argument("unknown option " + arg);
        }
        // An empty seed passes this check, together with the three named seeds.
        if (options.seed != "" && options.seed != "demo" && options.seed != "test" && options.seed != "large")
            throw std::invalid_argument("--seed takes demo, test or large");
    } catch (const std::exception& e) {
        // Exit code 2 is kept for bad command lines; failures while building or running the
        // service exit with 1.
        std::cerr << "quorvel-service: " << e.what() << "\n" << kUsage;
        return 2;
    }
    if (listRoutes) {
        // The table only: an empty store in memory, nothing seeded, no socket.
        options.db = ":memory:";
        options.seed.clear();
        try {
            // Builds a whole Service only to read its route table; dump(2) prints the JSON with
            // two-space indents.
            std::cout << quorvel::service::Service(options).routeTable().dump(2) << std::endl;
        } catch (const std::exception& e) {
            std::cerr << "quorvel-service: " << e.what() << "\n";
            return 1;
        }
        return 0;
    }
    try {
        quorvel::service::Service service(options);
        // Binding comes before the handlers are installed and before the address is printed, so a
        // bind failure throws straight to the catch with `running` still null.
        service.bind();
        running = &service;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        std::cout << "listening on " << service.address() << std::endl;
        // Blocks until stop() is called from a signal; `running` is cleared before `service` is
        // destroyed at the end of this scope.
        service.listen();
        running = nullptr;
    } catch (const std::exception& e) {
        std::cerr << "quorvel-service: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
