// Load on the stand-in service over loopback: concurrent clients, each signing in and then mixing
// book reads (journal, trial balance, ledger) and writes (journal entries, document uploads) for a
// fixed time. Every request must succeed ("database is locked" or any other failure counts).
// Prints throughput and latency percentiles; exits 1 when a request failed.
//
//   service_load --service PATH [--clients 20] [--seconds 60] [--max-requests 2000000]
//
// Only 127.0.0.1; the service runs on a temporary file database with the test seed.
#include "../tests/fuzz/service_child.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// The service is started with this as its demo password, and every sign-in sends it, so the two
// always match.
const std::string kPassword = "load-test-password";
const std::string kPdf = "%PDF-1.7\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n";

// One request: op points at the string literal given to timed, ms is its latency and ok says
// whether it counted as a success.
struct Sample {
    const char* op;
    double ms;
    bool ok;
};

// Shared by every client thread. Each thread fills its own vectors and merges them here once at
// the end, so the mutex is taken once per thread and not once per request.
struct Tally {
    std::mutex mutex;
    std::vector<Sample> samples;
    std::map<std::string, int> failures;  // "op status body" -> count
};

// The UTC date as YYYY-MM-DD, ten characters plus the terminator, which fits the 16-byte buffer.
// It becomes the date of each posted journal entry.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// Picks index p·(n−1), rounded down; for example 200 values at p 0.99 give index 197. nth_element
// reorders the caller's vector in place, which does no harm when it is asked again for another p.
// An empty vector gives 0.
double percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void client(int port, int index, Clock::time_point deadline, std::atomic<long>& budget, Tally& tally) {
    httplib::Client http("127.0.0.1", port);
    // An answer slower than 30 s arrives as no reply and is counted as a failure.
    http.set_read_timeout(30, 0);
    std::vector<Sample> mine;
    std::map<std::string, int> failed;
    std::string token, base;
    const std::string day = today();

    // A request succeeds only with a reply, exactly the wanted status and no "database is locked"
    // in the body, even when the status is right. Only a success returns the body, so callers read
    // an empty string as failure.
    auto timed = [&](const char* op, int wanted, auto&& send) -> std::string {
        const auto start = Clock::now();
        const httplib::Result reply = send();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const bool ok = reply && reply->status == wanted && reply->body.find("database is locked") == std::string::npos;
        mine.push_back({op, ms, ok});
        // Failures are keyed by op, status and the first 80 characters of the body, or by the
        // transport error, so repeats of the same failure add to one count.
        if (!ok)
            ++failed[std::string(op) + " " + (reply ? std::to_string(reply->status) + " " + reply->body.substr(0, 80)
                                                     : "no answer: " + httplib::to_string(reply.error()))];
        return ok ? reply->body : std::string();
    };
    auto headers = [&] { return httplib::Headers{{"Authorization", "Bearer " + token}}; };

    // The loop stops at the deadline or once the shared budget is used up. fetch_sub returns the
    // old value, so all threads together start at most maxRequests iterations; a sign-in iteration
    // may send two requests.
    for (long n = 0; Clock::now() < deadline && budget.fetch_sub(1) > 0; ++n) {
        // Step 0 of every 20 signs in again. Steps 1 to 19 go through the five operations by step
        // % 5; for example, step 7 gives case 2, a ledger read.
        const int step = static_cast<int>(n % 20);
        if (token.empty() || step == 0) {
            const std::string body = timed("sign-in", 200, [&] {
                return http.Post("/pilot-api/auth/login",
                                 json{{"identifier", "demo@quorvel.test"}, {"password", kPassword}}.dump(), "application/json");
            });
            // A failed sign-in skips this iteration; with no token yet, the next iteration signs
            // in again.
            if (body.empty()) continue;
            token = json::parse(body).value("token", "");
            if (base.empty()) {
                const std::string orgs = timed("organizations", 200, [&] { return http.Get("/pilot-api/organizations", headers()); });
                const json list = json::parse(orgs, nullptr, false);
                if (!list.is_array() || list.empty()) continue;
                // The base is taken from the first organization's id (0 when it has none) and is
                // fetched once per thread.
                base = "/pilot-api/organizations/" + std::to_string(list[0].value("id", 0));
            }
            continue;
        }
        switch (step % 5) {
        case 0:
            // All reads ask for calendar year 2026, whatever today() gives.
            timed("journal read", 200, [&] { return http.Get(base + "/books/journals?from=2026-01-01&to=2026-12-31", headers()); });
            break;
        case 1:
            timed("trial balance", 200, [&] { return http.Get(base + "/books/trial-balance?from=2026-01-01&to=2026-12-31", headers()); });
            break;
        case 2:
            timed("ledger read", 200, [&] { return http.Get(base + "/books/accounts/1000?from=2026-01-01&to=2026-12-31", headers()); });
            break;
        case 3: {
            // The entry balances, debit and credit both 100 + n cents, and the memo carries the
            // client index and iteration so that every entry is distinct.
            const json entry = {{"date", day},
                                {"memo", "last " + std::to_string(index) + "-" + std::to_string(n)},
                                {"lines", {{{"code", "1000"}, {"debitCents", 100 + n}, {"creditCents", 0}},
                                           {{"code", "8000"}, {"debitCents", 0}, {"creditCents", 100 + n}}}}};
            timed("journal entry", 201, [&] { return http.Post(base + "/books/journals", headers(), entry.dump(), "application/json"); });
            break;
        }
        case 4: {
            const httplib::MultipartFormDataItems items = {{"file", kPdf, "bon-" + std::to_string(n) + ".pdf", "application/pdf"}};
            timed("upload", 201, [&] { return http.Post(base + "/documents", headers(), items); });
            break;
        }
        }
    }
    // The merge happens once, after this thread's loop has ended.
    std::lock_guard guard(tally.mutex);
    tally.samples.insert(tally.samples.end(), mine.begin(), mine.end());
    for (const auto& [what, count] : failed) tally.failures[what] += count;
}

}  // namespace

int main(int argc, char** argv) {
    std::string program;
    int clients = 20;
    int seconds = 60;
    long maxRequests = 2'000'000;
    // Options are read in pairs, so a last option without a value is ignored. A non-numeric count
    // reads as 0 and is raised to the clamp's lower bound of 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--service") program = argv[i + 1];
        else if (arg == "--clients") clients = std::clamp(std::atoi(argv[i + 1]), 1, 200);
        else if (arg == "--seconds") seconds = std::clamp(std::atoi(argv[i + 1]), 1, 600);
        else if (arg == "--max-requests") maxRequests = std::max(1L, std::atol(argv[i + 1]));
        else {
            std::cerr << "unknown option " << arg << "\n";
            return 2;
        }
    }
    if (program.empty()) {
        std::cerr << "usage: service_load --service PATH [--clients 20] [--seconds 60] [--max-requests N]\n";
        return 2;
    }

    // The directory is named after the process id, so two runs at once do not share a database
    // file.
    const auto dir = std::filesystem::temp_directory_path() / ("quorvel-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    int result = 0;
    {
        // The service lives in this block, so it has ended before remove_all deletes its database
        // directory.
        quorvel::reliability::ServiceChild service(
            program, {"--db", (dir / "load.db").string(), "--seed", "test", "--kdf-iterations", "1000", "--demo-password", kPassword});
        Tally tally;
        std::atomic<long> budget{maxRequests};
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i)
            threads.emplace_back(client, service.port(), i, deadline, std::ref(budget), std::ref(tally));
        for (auto& t : threads) t.join();
        // Measured after the joins, so this includes requests still in flight at the deadline.
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

        std::map<std::string, std::vector<double>> byOp;
        std::vector<double> all;
        long failures = 0;
        for (const Sample& s : tally.samples) {
            all.push_back(s.ms);
            byOp[s.op].push_back(s.ms);
            failures += s.ok ? 0 : 1;
        }
        std::printf("service load: %d clients, %.1f s, %zu requests, %.0f requests/s, p50 %.2f ms, p99 %.2f ms, %ld failed\n",
                    clients, elapsed, all.size(), static_cast<double>(all.size()) / elapsed, percentile(all, 0.50),
                    percentile(all, 0.99), failures);
        for (auto& [op, values] : byOp)
            std::printf("  %-14s %8zu  p50 %8.2f ms  p99 %8.2f ms\n", op.c_str(), values.size(), percentile(values, 0.50),
                        percentile(values, 0.99));
        for (const auto& [what, count] : tally.failures) std::printf("  FAILED %dx: %s\n", count, what.c_str());
        // A run that made no request at all also exits with 1.
        result = failures == 0 && !all.empty() ? 0 : 1;
        service.stop();
    }
    std::filesystem::remove_all(dir);
    return result;
}
