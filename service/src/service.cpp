#include "service.h"

#include "crypto.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace quorvel::service {

namespace {

constexpr const char* kCookieName = "quorvel_session";
constexpr auto kSessionLifetime = std::chrono::hours(24 * 30);

std::string defaultDbPath() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::filesystem::path(home) / ".local/share";
    else base = std::filesystem::temp_directory_path();
    base /= "quorvel-service";
    std::filesystem::create_directories(base);
    return (base / "service.sqlite3").string();
}

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

std::string cookieValue(const httplib::Request& req) {
    const std::string header = req.get_header_value("Cookie");
    std::size_t pos = 0;
    while (pos < header.size()) {
        std::size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string part = header.substr(pos, end - pos);
        const auto first = part.find_first_not_of(' ');
        part = first == std::string::npos ? "" : part.substr(first);
        const std::string prefix = std::string(kCookieName) + "=";
        if (part.rfind(prefix, 0) == 0) return part.substr(prefix.size());
        pos = end + 1;
    }
    return {};
}

}  // namespace

std::string isoTime(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    std::ostringstream out;
    out << std::put_time(&tm, "%Y-%m-%dT%H:%M:%SZ");
    return out.str();
}

std::optional<std::chrono::system_clock::time_point> parseIsoTime(const std::string& text) {
    std::tm tm{};
    std::istringstream in(text);
    in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
    if (in.fail()) return std::nullopt;
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

json orgRecord(Stmt& row, int c) {
    json org = {{"id", row.integer(c)},
                {"name", row.text(c + 1)},
                {"role", row.text(c + 2)},
                {"legal_form", row.text(c + 3)},
                {"activation_status", row.text(c + 4)},
                {"is_demo", row.integer(c + 5) != 0}};
    return org;
}

std::string Ctx::text(const char* key) const {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool Ctx::flag(const char* key) const {
    const auto it = body.find(key);
    return it != body.end() && it->is_boolean() && it->get<bool>();
}

void Ctx::bytes(std::string data, const std::string& mime) {
    res.status = 200;
    res.set_content(std::move(data), mime);
}

Service::Service(Options options)
    : options_(std::move(options)), store_(options_.db.empty() ? defaultDbPath() : options_.db) {
    registration = options_.registration;
    production = options_.production;
    store_.migrate(migrations());
    server_.set_payload_max_length(16 * 1024 * 1024);
    server_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        reply(res, 500, {{"message", "INTERNAL"}});
    });
    if (options_.testHooks) installTestHooks(*this);
    installAuth(*this);
    installTwoStep(*this);
    installPasskeys(*this);
    installPasswordReset(*this);
    installOrganizations(*this);
    installInvitations(*this);
    installDocuments(*this);
    installPages(*this);
    server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) reply(res, res.status, {{"message", res.status == 404 ? "NOT_FOUND" : "ERROR"}});
    });
    if (!options_.seed.empty()) seed(*this, options_.seed);
}

Service::~Service() = default;

int Service::bind() {
    if (options_.port == 0) boundPort_ = server_.bind_to_any_port(options_.host);
    else boundPort_ = server_.bind_to_port(options_.host, options_.port) ? options_.port : -1;
    if (boundPort_ < 0) throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    return boundPort_;
}

void Service::listen() { server_.listen_after_bind(); }
void Service::stop() { server_.stop(); }

std::string Service::address() const {
    const bool v6 = options_.host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + options_.host + "]" : options_.host) + ":" + std::to_string(boundPort_);
}

std::string Service::origin() const { return options_.webOrigin.empty() ? address() : options_.webOrigin; }

std::chrono::system_clock::time_point Service::now() const {
    std::lock_guard guard(clockMutex_);
    return pinnedClock_ ? *pinnedClock_ : std::chrono::system_clock::now();
}

std::string Service::nowIso() const { return isoTime(now()); }

void Service::setClock(std::optional<std::chrono::system_clock::time_point> pinned) {
    std::lock_guard guard(clockMutex_);
    pinnedClock_ = pinned;
}

void Service::sendMail(const std::string& to, const std::string& subject, const std::string& body,
                       const std::vector<std::string>& links) {
    store_.prepare("INSERT INTO outbox(to_addr, subject, body, links, created_at) VALUES(?,?,?,?,?)")
        .bind(1, to).bind(2, subject).bind(3, body).bind(4, json(links).dump()).bind(5, nowIso())
        .run();
}

json Service::openSession(Ctx& ctx, std::int64_t userId) {
    const std::string cookie = randomHex(32);
    const std::string token = randomHex(32);
    store_.prepare("INSERT INTO sessions(user_id, cookie_hash, token_hash, created_at, expires_at) VALUES(?,?,?,?,?)")
        .bind(1, userId).bind(2, sha256Hex(cookie)).bind(3, sha256Hex(token)).bind(4, nowIso())
        .bind(5, isoTime(now() + kSessionLifetime))
        .run();
    ctx.res.set_header("Set-Cookie", std::string(kCookieName) + "=" + cookie + "; Path=/; HttpOnly; SameSite=Lax");
    return {{"token", token}};
}

std::optional<User> Service::authenticate(const httplib::Request& req, bool& byCookie) {
    byCookie = false;
    std::string column, secret;
    const std::string authorization = req.get_header_value("Authorization");
    if (authorization.rfind("Bearer ", 0) == 0 && authorization.size() > 7) {
        column = "token_hash";
        secret = authorization.substr(7);
    } else if (const std::string cookie = cookieValue(req); !cookie.empty()) {
        column = "cookie_hash";
        secret = cookie;
        byCookie = true;
    } else {
        return std::nullopt;
    }
    auto row = store_.prepare("SELECT s.id, u.id, u.email, u.user_kind, s.expires_at FROM sessions s "
                              "JOIN users u ON u.id = s.user_id WHERE s." + column + " = ?");
    row.bind(1, sha256Hex(secret));
    if (!row.step()) return std::nullopt;
    if (row.text(4) <= nowIso()) return std::nullopt;
    return User{row.integer(1), row.text(2), row.text(3), row.integer(0)};
}

void Service::route(const std::string& method, const std::string& pattern, Access access, Handler handler) {
    auto wrapped = [this, method, access, handler = std::move(handler)](const httplib::Request& req,
                                                                          httplib::Response& res) {
        std::lock_guard guard(mutex_);
        try {
            Transaction tx(store_);
            Ctx ctx{req, res, *this, store_, json::object(), std::nullopt, 0, {}};
            if (!req.body.empty() && !req.is_multipart_form_data()) {
                json parsed = json::parse(req.body, nullptr, false);
                if (parsed.is_discarded()) throw HttpError{400, "INVALID_JSON"};
                if (!parsed.is_object()) throw HttpError{400, "INVALID_BODY"};
                ctx.body = std::move(parsed);
            }
            // A page elsewhere on the web must never act for a signed-in browser.
            const std::string sentOrigin = req.get_header_value("Origin");
            if (method != "GET" && !sentOrigin.empty() && sentOrigin != origin()) throw HttpError{403, "ORIGIN_MISMATCH"};
            if (access != Access::Public) {
                bool byCookie = false;
                ctx.user = authenticate(req, byCookie);
                if (!ctx.user) throw HttpError{401, "UNAUTHENTICATED"};
                if (byCookie && method != "GET" && sentOrigin != origin()) throw HttpError{403, "ORIGIN_MISMATCH"};
            }
            if (access == Access::Member) {
                const std::string orgText = req.matches[1].str();
                if (orgText.empty() || orgText.size() > 18 || orgText.find_first_not_of("0123456789") != std::string::npos)
                    throw HttpError{404, "NOT_FOUND"};
                ctx.org = std::stoll(orgText);
                auto member = store_.prepare("SELECT role FROM memberships WHERE user_id = ? AND org_id = ?");
                member.bind(1, ctx.user->id).bind(2, ctx.org);
                // Not a member looks the same as no such business.
                if (!member.step()) throw HttpError{404, "NOT_FOUND"};
                ctx.role = member.text(0);
            }
            json result = handler(ctx);
            tx.commit();
            if (res.body.empty()) reply(res, res.status == -1 ? 200 : res.status, result);
        } catch (const HttpError& e) {
            res.headers.erase("Set-Cookie");
            reply(res, e.status, {{"message", e.code}});
        } catch (const json::exception&) {
            reply(res, 400, {{"message", "INVALID_BODY"}});
        }
    };
    const std::string full = "/pilot-api" + pattern;
    if (method == "GET") server_.Get(full, wrapped);
    else if (method == "POST") server_.Post(full, wrapped);
    else if (method == "PUT") server_.Put(full, wrapped);
    else if (method == "PATCH") server_.Patch(full, wrapped);
    else if (method == "DELETE") server_.Delete(full, wrapped);
    else throw std::logic_error("unknown method " + method);
}

}  // namespace quorvel::service
