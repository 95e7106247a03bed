/*
 * Installs test-only routes and a pre-routing hook on the service's HTTP server. Fault and delay
 * settings live in one Hooks object behind a mutex. The POST routes fill it, and the pre-routing
 * handler reads it on every request. The read routes and the config route use the service's own
 * lock and store instead. A queued fault answers in place of the real route until its uses run
 * out, while a delay only sleeps before normal routing goes on.
 */
#include "test_hooks.h"

#include <thread>

namespace quorvel::service {

namespace {

// One canned answer queued for a path. An empty method matches any method, and times counts the
// requests it still answers before it is removed.
struct Fault {
    std::string method;
    int status = 500;
    json body;
    json headers;  // extra response headers, {"Name": "value"}
    int times = 1;
    // When set, these bytes are served with the JSON content type in place of body.
    std::optional<std::string> raw;  // bytes served as they are (any bytes, invalid UTF-8 too)
};

// Every hook lambda shares it through a shared_ptr, so it outlives installTestHooks; the mutex
// guards both maps.
struct Hooks {
    std::mutex mutex;
    std::map<std::string, std::vector<Fault>> faults;  // by path
    std::map<std::string, int> delays;                 // by path, milliseconds
};

// A hook names a path with or without the API prefix.
bool samePath(const std::string& hookPath, const std::string& requestPath) {
    // Example: a hook on "/books" matches both "/books" and "/pilot-api/books".
    return hookPath == requestPath || "/pilot-api" + hookPath == requestPath;
}

json parseBody(const httplib::Request& req, httplib::Response& res) {
    // Parsed without exceptions. A body that is not a JSON object, a literal null included, is
    // answered with 400 here and reported as a null return, so callers only need to test is_null.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        res.status = 400;
        res.set_content(R"({"message":"INVALID_JSON"})", "application/json");
        return nullptr;
    }
    return body;
}

// "c3a9" -> "\xc3\xa9"; none for anything but pairs of hexadecimal digits.
std::optional<std::string> fromHex(const std::string& hex) {
    if (hex.size() % 2) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int byte = 0;
        for (char c : {hex[i], hex[i + 1]}) {
            // Accepts both letter cases; any other character makes the whole string invalid.
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return std::nullopt;
            byte = byte * 16 + digit;
        }
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

void ok(httplib::Response& res) { res.set_content(R"({"ok":true})", "application/json"); }

}  // namespace

// Hooks for tests, outside the API and only with --test-hooks: read the outbox and the questions'
// answers, make the next calls
// to a path fail, slow a path down, pin the clock, switch the per-run settings.
void installTestHooks(Service& svc) {
    auto hooks = std::make_shared<Hooks>();
    auto& http = svc.http();
    svc.declareOutsideApi("GET", "/__test/outbox");
    svc.declareOutsideApi("GET", "/__test/answers");
    for (const char* path : {"/__test/fault", "/__test/delay", "/__test/clock", "/__test/config"})
        svc.declareOutsideApi("POST", path);

    // Runs before routing for every request, the /__test routes included.
    http.set_pre_routing_handler([hooks](const httplib::Request& req, httplib::Response& res) {
        int delay = 0;
        std::optional<Fault> fault;
        {
            std::lock_guard guard(hooks->mutex);
            // When several hook paths match, the last one in map order sets the delay.
            for (auto& [path, ms] : hooks->delays)
                if (samePath(path, req.path)) delay = ms;
            for (auto& [path, list] : hooks->faults) {
                if (!samePath(path, req.path)) continue;
                // Only the first fault in a path's list that fits the method is taken. It is
                // copied out before its count is lowered and erased once the count reaches zero,
                // so times 2 answers two requests.
                for (auto it = list.begin(); it != list.end(); ++it) {
                    if (!it->method.empty() && it->method != req.method) continue;
                    fault = *it;
                    if (--it->times <= 0) list.erase(it);
                    break;
                }
            }
        }
        // Sleeps after the mutex is released, so a slow path does not hold up other requests'
        // lookups.
        if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        // Unhandled lets the request reach its real route, after any delay.
        if (!fault) return httplib::Server::HandlerResponse::Unhandled;
        res.status = fault->status;
        if (fault->headers.is_object())
            for (auto& [name, value] : fault->headers.items())
                if (value.is_string()) res.set_header(name.c_str(), value.get<std::string>());
        // A string body goes out as text/plain; any other body is dumped as JSON.
        if (fault->raw) res.set_content(*fault->raw, "application/json");
        else if (fault->body.is_string()) res.set_content(fault->body.get<std::string>(), "text/plain");
        else res.set_content(fault->body.dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    });

    // The answers the questions took, oldest first: each question's key, kind and the body it got.
    http.Get("/__test/answers", [&svc](const httplib::Request&, httplib::Response& res) {
        std::lock_guard guard(svc.lock());
        // Only answered questions, ordered by when they were answered, with id breaking ties; the
        // key is rebuilt as "q" followed by the row id.
        auto rows = svc.store().prepare("SELECT id, kind, answer FROM questions WHERE answer IS NOT NULL ORDER BY answered_at, id");
        json list = json::array();
        while (rows.step())
            list.push_back({{"key", "q" + std::to_string(rows.integer(0))}, {"kind", rows.text(1)},
                            {"answer", json::parse(rows.text(2), nullptr, false)}});
        res.set_content(list.dump(), "application/json");
    });

    http.Get("/__test/outbox", [&svc](const httplib::Request&, httplib::Response& res) {
        std::lock_guard guard(svc.lock());
        auto rows = svc.store().prepare("SELECT to_addr, subject, body, links FROM outbox ORDER BY id");
        json list = json::array();
        while (rows.step())
            list.push_back({{"to", rows.text(0)}, {"subject", rows.text(1)}, {"body", rows.text(2)},
                            {"links", json::parse(rows.text(3), nullptr, false)}});
        res.set_content(list.dump(), "application/json");
    });

    http.Post("/__test/fault", [hooks](const httplib::Request& req, httplib::Response& res) {
        json body = parseBody(req, res);
        if (body.is_null()) return;
        Fault fault;
        // Defaults: any method, status 500, an empty object as body and headers, and one use.
        fault.method = body.value("method", "");
        fault.status = body.value("status", 500);
        fault.body = body.contains("body") ? body["body"] : json::object();
        fault.times = body.value("times", 1);
        fault.headers = body.contains("headers") ? body["headers"] : json::object();
        // "rawHex": the answer's bytes in hexadecimal, served as they are in place of "body".
        if (body.contains("rawHex")) {
            // A rawHex that is not a string is refused the same as bad hex.
            fault.raw = body["rawHex"].is_string() ? fromHex(body["rawHex"].get<std::string>()) : std::nullopt;
            if (!fault.raw) {
                res.status = 400;
                res.set_content(R"({"message":"INVALID_HEX"})", "application/json");
                return;
            }
        }
        std::lock_guard guard(hooks->mutex);
        // Faults for one path queue in the order they arrive.
        hooks->faults[body.value("path", "")].push_back(fault);
        ok(res);
    });

    http.Post("/__test/delay", [hooks](const httplib::Request& req, httplib::Response& res) {
        json body = parseBody(req, res);
        if (body.is_null()) return;
        std::lock_guard guard(hooks->mutex);
        const int ms = body.value("ms", 0);
        // A zero or negative ms removes the path's delay.
        if (ms <= 0) hooks->delays.erase(body.value("path", ""));
        else hooks->delays[body.value("path", "")] = ms;
        ok(res);
    });

    http.Post("/__test/clock", [&svc](const httplib::Request& req, httplib::Response& res) {
        json body = parseBody(req, res);
        if (body.is_null()) return;
        // A missing or null "now" unpins the clock; a string must parse as an ISO instant.
        if (!body.contains("now") || body["now"].is_null()) {
            svc.setClock(std::nullopt);
        } else {
            const auto at = body["now"].is_string() ? parseIsoTime(body["now"].get<std::string>()) : std::nullopt;
            if (!at) {
                res.status = 400;
                res.set_content(R"({"message":"INVALID_INSTANT"})", "application/json");
                return;
            }
            svc.setClock(at);
        }
        ok(res);
    });

    http.Post("/__test/config", [&svc](const httplib::Request& req, httplib::Response& res) {
        json body = parseBody(req, res);
        if (body.is_null()) return;
        std::lock_guard guard(svc.lock());
        // Only boolean values are applied; anything else leaves the setting as it was and still
        // answers ok.
        if (body.contains("registration") && body["registration"].is_boolean()) svc.registration = body["registration"];
        if (body.contains("production") && body["production"].is_boolean()) svc.production = body["production"];
        ok(res);
    });
}

}  // namespace quorvel::service
