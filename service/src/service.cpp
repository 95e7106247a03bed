/*
 * Serves the JSON API over HTTP. The constructor opens and migrates the store, lets each feature
 * register its routes, and can seed demo data last. Every route goes through add, which builds a
 * regex from the path, records the route for routeTable, and wraps the handler. Each wrapped call
 * takes one service-wide mutex, opens a transaction, and reads path parameters and the JSON body.
 * It then runs checkAccess and the handler, and commits only on success. Sessions store only
 * SHA-256 hashes of a random cookie and a random bearer token; authenticate looks up either hash
 * and checks expiry.
 */
#include "service.h"

#include "account.h"
#include "address_lookup.h"
#include "autopilot.h"
#include "auth.h"
#include "bank.h"
#include "books.h"
#include "chat.h"
#include "crypto.h"
#include "documents.h"
#include "home.h"
#include "kvk.h"
#include "onboarding.h"
#include "organizations.h"
#include "official_pages.h"
#include "pages.h"
#include "payroll.h"
#include "payroll_agreements.h"
#include "questions.h"
#include "review.h"
#include "sales_statements.h"
#include "schema.h"
#include "seed.h"
#include "smart_upload.h"
#include "team.h"
#include "test_hooks.h"
#include "office.h"
#include "admin.h"
#include "records.h"
#include "partners.h"
#include "vat_extras.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace quorvel::service {

// The length runs from the first to the last non-blank character, so "  ab \n" gives "ab". An
// all-blank or empty string gives an empty string.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Flags ASCII control bytes 0–31 and DEL. Reading bytes as unsigned char lets UTF-8 bytes of 128
// and up pass.
bool hasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 32 || c == 127) return true;
    return false;
}

// Accepts a positive JSON integer, or a string of 1 to 18 decimal digits; 18 nines is below 2^63,
// so stoll cannot overflow. Signs, spaces, floats, zero and negative integers give none.
std::optional<std::int64_t> idOf(const json& value) {
    if (value.is_number_integer() && value.get<std::int64_t>() > 0) return value.get<std::int64_t>();
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (!text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos)
            return std::stoll(text);
    }
    return std::nullopt;
}

namespace {

constexpr const char* kCookieName = "quorvel_session";
// Thirty days, written into each session's expires_at.
constexpr auto kSessionLifetime = std::chrono::hours(24 * 30);

// An empty variable counts as unset. The order is XDG_DATA_HOME, then HOME/.local/share, then the
// temp directory, and the folder is created if missing.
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

// Splits the Cookie header on ';' and strips leading spaces. Because the prefix includes '=', a
// cookie such as "quorvel_session_x" does not match. The first match wins, and none gives an empty
// string.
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

// UTC to whole seconds with a trailing Z, e.g. "2026-11-30T09:12:00Z". This fixed width lets
// stored times compare correctly as strings.
std::string isoTime(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    std::ostringstream out;
    out << std::put_time(&tm, "%Y-%m-%dT%H:%M:%SZ");
    return out.str();
}

// Parsing stops after the seconds, so the trailing Z is ignored. timegm reads the fields as UTC,
// which undoes isoTime.
std::optional<std::chrono::system_clock::time_point> parseIsoTime(const std::string& text) {
    std::tm tm{};
    std::istringstream in(text);
    in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
    if (in.fail()) return std::nullopt;
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

const char* accessName(Access access) {
    switch (access) {
    case Access::Public: return "public";
    case Access::SignedIn: return "signedIn";
    case Access::Member: return "member";
    case Access::Operator: return "operator";
    }
    return "?";
}

// Lists no bookkeeper role, yet allows maps a stored bookkeeper role to manager, so bookkeepers
// pass here. They fail owner(), which has no manager.
Roles Roles::any() {
    return Roles({role::kOwner, role::kManager, role::kReviewer, role::kDataEntry}, "ROLE_NOT_ALLOWED");
}
Roles Roles::owner() { return Roles({role::kOwner}, "OWNER_ONLY"); }
Roles Roles::of(std::vector<std::string> roles) { return Roles(std::move(roles), "ROLE_NOT_ALLOWED"); }
Roles Roles::figures() { return of({role::kOwner, role::kManager, role::kReviewer}); }
Roles Roles::bookkeeping() { return of({role::kOwner, role::kManager}); }

// A stored bookkeeper role is judged as manager, so every role set that names manager also admits
// bookkeepers.
bool Roles::allows(const std::string& storedRole) const {
    const std::string& effective = storedRole == role::kBookkeeper ? std::string(role::kManager) : storedRole;
    return std::find(names_.begin(), names_.end(), effective) != names_.end();
}

namespace {

// Same rule as the string branch of idOf: 1–18 digits, so stoll stays within 64 bits.
bool isId(const std::string& text) {
    return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
}

struct Placeholder {
    std::string name;
    // Set for "{name:text}" placeholders, which skip the numeric-id check in checkAccess.
    bool text = false;
};

// "/documents/{doc}" -> "/documents/([^/]+)" and the placeholders in order.
std::string compiledPattern(const std::string& path, std::vector<Placeholder>& placeholders) {
    std::string out;
    for (std::size_t i = 0; i < path.size();) {
        if (path[i] == '{') {
            const auto close = path.find('}', i);
            if (close == std::string::npos) throw std::logic_error("unclosed placeholder in " + path);
            std::string name = path.substr(i + 1, close - i - 1);
            Placeholder placeholder;
            if (const auto colon = name.find(':'); colon != std::string::npos) {
                if (name.substr(colon + 1) != "text") throw std::logic_error("unknown placeholder kind in " + path);
                placeholder.text = true;
                name = name.substr(0, colon);
            }
            placeholder.name = name;
            placeholders.push_back(placeholder);
            out += "([^/]+)";
            i = close + 1;
            continue;
        }
        const char c = path[i++];
        if (std::string_view(".^$|()[]*+?\\").find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// The pattern as listed: "{code:text}" is shown as "{code}".
std::string listedPattern(const std::string& path) {
    std::string out;
    bool inside = false, skipping = false;
    for (const char c : path) {
        if (c == '{') inside = true;
        if (c == '}') inside = skipping = false;
        if (inside && c == ':') skipping = true;
        if (!skipping) out.push_back(c);
    }
    return out;
}

}  // namespace

std::int64_t Ctx::id(const std::string& name) const {
    const auto it = params.find(name);
    // A missing or non-numeric parameter reads as an absent resource, not a bad request.
    if (it == params.end() || !isId(it->second)) throw HttpError{404, "NOT_FOUND"};
    return std::stoll(it->second);
}

const std::string& Ctx::segment(const std::string& name) const {
    const auto it = params.find(name);
    // Asking for a name the route does not declare is a programming error; it escapes the request
    // handler and becomes the 500 reply.
    if (it == params.end()) throw std::logic_error("no path placeholder " + name);
    return it->second;
}

// Absent and empty parameters both give an empty string.
std::string Ctx::query(const char* name) const { return req.has_param(name) ? req.get_param_value(name) : std::string(); }

std::string Ctx::text(const char* key) const {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON true counts; strings like "true" or 1 give false.
bool Ctx::flag(const char* key) const {
    const auto it = body.find(key);
    return it != body.end() && it->is_boolean() && it->get<bool>();
}

// Because this fills the body, the wrapper in add sees it non-empty and does not overwrite it with
// the handler's JSON result.
void Ctx::bytes(std::string data, const std::string& mime) {
    res.status = 200;
    res.set_content(std::move(data), mime);
}

Service::Service(Options options)
    : options_(std::move(options)), store_(options_.db.empty() ? defaultDbPath() : options_.db) {
    registration = options_.registration;
    production = options_.production;
    // Migrations run before any route or seed can touch the tables.
    store_.migrate(migrations());
    server_.set_payload_max_length(16 * 1024 * 1024);
    // Any unhandled exception, such as a logic_error from a handler, reaches the client only as
    // INTERNAL.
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
    installBooks(*this);
    installReview(*this);
    installChat(*this);
    installSalesStatements(*this);
    installQuestions(*this);
    installSmartUpload(*this);
    installHome(*this);
    installAccount(*this);
    installTeam(*this);
    installAddressLookup(*this);
    installPages(*this);
    installOfficialPages(*this);
    installOffice(*this);
    installAdmin(*this);
    installKvk(*this);
    installOnboarding(*this);
    installPayroll(*this);
    installBank(*this);
    installRecords(*this);
    installPayrollAgreements(*this);
    installPartners(*this);
    installAutopilot(*this);
    installVatExtras(*this);
    // Fills only empty bodies, so an unmatched path gets {"message":"NOT_FOUND"} while handler
    // replies stay as they are.
    server_.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) reply(res, res.status, {{"message", res.status == 404 ? "NOT_FOUND" : "ERROR"}});
    });
    // Seeding runs last, once the schema exists and the routes are registered.
    if (!options_.seed.empty()) seed(*this, options_.seed);
}

Service::~Service() { finishSmartUploads(*this); }

int Service::bind() {
    // Port 0 lets the system pick a free port, which is returned and later used by address.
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
    // A pinned time, set through setClock, replaces the wall clock. It has its own mutex, separate
    // from the request mutex.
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

// The cookie serves browsers and the returned token serves bearer callers. Both belong to one
// session row and expire together.
json Service::openSession(Ctx& ctx, std::int64_t userId) {
    const std::string cookie = randomHex(32);
    const std::string token = randomHex(32);
    store_.prepare("INSERT INTO sessions(user_id, cookie_hash, token_hash, created_at, expires_at) VALUES(?,?,?,?,?)")
        .bind(1, userId).bind(2, sha256Hex(cookie)).bind(3, sha256Hex(token)).bind(4, nowIso())
        .bind(5, isoTime(now() + kSessionLifetime))
        .run();
    // HttpOnly keeps scripts from reading the cookie. SameSite=Lax plus the Origin checks in
    // checkAccess guard state-changing requests.
    ctx.res.set_header("Set-Cookie", std::string(kCookieName) + "=" + cookie + "; Path=/; HttpOnly; SameSite=Lax");
    return {{"token", token}};
}

std::optional<User> Service::authenticate(const httplib::Request& req, bool& byCookie) {
    byCookie = false;
    std::string column, secret;
    const std::string authorization = req.get_header_value("Authorization");
    // A bearer header takes precedence. "Bearer " with nothing after it falls through to the
    // cookie.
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
    // column is always one of two fixed names, so only the hashed secret is bound as a value.
    auto row = store_.prepare("SELECT s.id, u.id, u.email, u.user_kind, s.expires_at FROM sessions s "
                              "JOIN users u ON u.id = s.user_id WHERE s." + column + " = ?");
    row.bind(1, sha256Hex(secret));
    if (!row.step()) return std::nullopt;
    // String comparison works because both sides use isoTime's fixed format. A session whose
    // expiry equals now is already expired.
    if (row.text(4) <= nowIso()) return std::nullopt;
    return User{row.integer(1), row.text(2), row.text(3), row.integer(0)};
}

void Service::publicRoute(const std::string& method, const std::string& path, Handler handler) {
    add(method, path, Access::Public, std::nullopt, std::move(handler));
}

void Service::signedIn(const std::string& method, const std::string& path, Handler handler) {
    add(method, path, Access::SignedIn, std::nullopt, std::move(handler));
}

void Service::member(const std::string& method, const std::string& path, Roles roles, Handler handler) {
    // Member routes always sit under the business path, so checkAccess can read the "org"
    // placeholder.
    add(method, "/organizations/{org}" + path, Access::Member, std::move(roles), std::move(handler));
}

void Service::operatorRoute(const std::string& method, const std::string& path, Handler handler) {
    add(method, path, Access::Operator, std::nullopt, std::move(handler));
}

void Service::declareOutsideApi(const std::string& method, const std::string& fullPath) {
    // Listed in the route table only, with no handler and no /pilot-api prefix.
    routes_.push_back({method, fullPath, Access::Public, {}});
}

json Service::routeTable() const {
    json list = json::array();
    for (const auto& route : routes_)
        list.push_back({{"method", route.method},
                        {"path", route.path},
                        {"access", accessName(route.access)},
                        {"roles", route.roles}});
    return list;
}

namespace {

// The one place where access is checked, before any handler runs.
void checkAccess(Service& svc, Ctx& ctx, const std::string& method, Access access, const std::optional<Roles>& roles,
                 const std::vector<Placeholder>& placeholders) {
    // A page elsewhere on the web must never act for a signed-in browser.
    const std::string sentOrigin = ctx.req.get_header_value("Origin");
    // This holds even for public routes: a non-GET that carries a foreign Origin header is
    // refused. Requests without the header pass here.
    if (method != "GET" && !sentOrigin.empty() && sentOrigin != svc.origin()) throw HttpError{403, "ORIGIN_MISMATCH"};
    if (access != Access::Public) {
        bool byCookie = false;
        ctx.user = svc.authenticate(ctx.req, byCookie);
        if (!ctx.user) throw HttpError{401, "UNAUTHENTICATED"};
        // Browsers send cookies on their own, so cookie-authenticated writes must carry our exact
        // Origin, and a missing header is refused too. Bearer callers are exempt.
        if (byCookie && method != "GET" && sentOrigin != svc.origin()) throw HttpError{403, "ORIGIN_MISMATCH"};
    }

    // Every numeric id of the path, the business's among them, is checked here once: no text, sign,
    // exponent or number beyond 64 bits reaches a handler or the store.
    for (const auto& placeholder : placeholders)
        if (!placeholder.text && !isId(ctx.params[placeholder.name])) throw HttpError{404, "NOT_FOUND"};

    if (access == Access::Operator) {
        if (ctx.user->userKind != "OPERATOR") throw HttpError{403, "OPERATOR_ONLY"};
        // Operator routes need both the operator kind and two-step sign-in switched on.
        if (!twoStepEnabled(ctx.db, ctx.user->id)) throw HttpError{403, "TWO_STEP_REQUIRED"};
    }
    if (access == Access::Member) {
        ctx.org = ctx.id("org");
        auto member = ctx.db.prepare("SELECT role FROM memberships WHERE user_id = ? AND org_id = ?");
        member.bind(1, ctx.user->id).bind(2, ctx.org);
        // Not a member looks the same as no such business.
        if (!member.step()) throw HttpError{404, "NOT_FOUND"};
        ctx.role = member.text(0);
        // The refusal code comes from the Roles, e.g. OWNER_ONLY for Roles::owner().
        if (!roles->allows(ctx.role)) throw HttpError{403, roles->refusal()};
    }
}

}  // namespace

void Service::add(const std::string& method, const std::string& path, Access access, std::optional<Roles> roles,
                  Handler handler) {
    std::vector<Placeholder> placeholders;
    const std::string pattern = "/pilot-api" + compiledPattern(path, placeholders);
    std::vector<std::string> listedRoles;
    if (roles) {
        listedRoles = roles->names();
        // The listing adds the bookkeeper role whenever allows admits it, so the table shows
        // bookkeepers on routes that name manager.
        if (roles->allows(role::kBookkeeper)) listedRoles.push_back(role::kBookkeeper);
    }
    routes_.push_back({method, "/pilot-api" + listedPattern(path), access, std::move(listedRoles)});

    auto wrapped = [this, method, access, roles = std::move(roles), placeholders,
                    handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        // One mutex for all handlers: requests run one at a time, which keeps each transaction
        // alone on the store.
        std::lock_guard guard(mutex_);
        Ctx ctx{req, res, *this, store_, json::object(), std::nullopt, 0, {}, {}};
        std::optional<FailureLog> failure;
        try {
            Transaction tx(store_);
            for (std::size_t i = 0; i < placeholders.size(); ++i)
                ctx.params[placeholders[i].name] = req.matches[static_cast<int>(i + 1)].str();
            // Multipart uploads skip JSON parsing. Parsing with exceptions off separates malformed
            // JSON from a body that is valid JSON but not an object.
            if (!req.body.empty() && !req.is_multipart_form_data()) {
                json parsed = json::parse(req.body, nullptr, false);
                if (parsed.is_discarded()) throw HttpError{400, "INVALID_JSON"};
                if (!parsed.is_object()) throw HttpError{400, "INVALID_BODY"};
                ctx.body = std::move(parsed);
            }
            // Runs after body parsing, so malformed JSON gets 400 before authentication is
            // checked.
            checkAccess(*this, ctx, method, access, roles, placeholders);
            json result = handler(ctx);
            tx.commit();
            // A status of -1 means the handler set none, so it becomes 200. A handler that filled
            // the body itself, e.g. through bytes, keeps that reply.
            if (res.body.empty()) reply(res, res.status == -1 ? 200 : res.status, result);
            return;
        } catch (const HttpError& e) {
            // The session row written during a failed request was rolled back, so its cookie must
            // not reach the client.
            res.headers.erase("Set-Cookie");
            reply(res, e.status, {{"message", e.code}});
            return;
        } catch (const json::exception&) {
            res.headers.erase("Set-Cookie");
            reply(res, 400, {{"message", "INVALID_BODY"}});
            return;
        } catch (FailureLog& refused) {
            failure = std::move(refused);
        }
        // The request's transaction has rolled back; the refusal itself stays on record.
        Transaction tx(store_);
        failure->record(store_);
        tx.commit();
        res.headers.erase("Set-Cookie");
        reply(res, failure->refusal.status, {{"message", failure->refusal.code}});
    };
    if (method == "GET") server_.Get(pattern, wrapped);
    else if (method == "POST") server_.Post(pattern, wrapped);
    else if (method == "PUT") server_.Put(pattern, wrapped);
    else if (method == "PATCH") server_.Patch(pattern, wrapped);
    else if (method == "DELETE") server_.Delete(pattern, wrapped);
    else throw std::logic_error("unknown method " + method);
}

}  // namespace quorvel::service
