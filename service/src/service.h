// The stand-in service: the HTTP API of the backend on loopback, with real storage, sessions,
// roles and membership checks. Each domain adds its routes in its own unit (install*).
#pragma once

#include "store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace quorvel::service {

using json = nlohmann::json;

// A refusal: the status and the code that goes into {"message": CODE}.
struct HttpError {
    int status;
    std::string code;
};

// An id a client sent as a number or as its text of digits (above zero, within 18 digits); none
// otherwise.
std::optional<std::int64_t> idOf(const json& value);

// A text without the blanks, tabs and line ends around it.
std::string trimmed(const std::string& s);

// Whether a text holds a control character (below 32, or 127).
bool hasControl(const std::string& s);

struct Options {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string db;              // empty: the default file under the user's data folder
    std::string seed;            // "", "demo" or "test"
    std::string demoPassword = "quorvel-demo-2026";
    std::string webOrigin;       // empty: the service's own address
    bool testHooks = false;
    bool registration = false;
    bool production = true;
    int kdfIterations = 600'000;
    // What GET /config names as the document reader ("aiProvider"). The client offers its photo
    // flow only for "openai"; the stand-in itself never sends a file anywhere: its readings are
    // simulated and say so (provider "synthetic-mock").
    std::string aiProvider = "openai";
};

struct User {
    std::int64_t id = 0;
    std::string email;
    std::string userKind;  // OWNER, ACCOUNTANT or OPERATOR
    std::int64_t sessionId = 0;
};

// Who may call a route. Every route declares one; Service checks it before the handler runs.
//   Public    anybody;
//   SignedIn  a valid session (bearer token, or cookie plus the service's own Origin for changes);
//   Member    signed in and a member of the business in the path with one of the route's roles
//             (not a member looks the same as no such business: 404);
//   Operator  signed in as an operator (user kind OPERATOR) whose account has two-step sign-in on.
enum class Access { Public, SignedIn, Member, Operator };

const char* accessName(Access access);

// Roles of a business member. A bookkeeper's client business is stored as a membership with the
// role ACCOUNTANT; it counts as MANAGER ("bookkeeper / manager": works in all the books).
namespace role {
inline constexpr const char* kOwner = "OWNER";
inline constexpr const char* kManager = "MANAGER";
inline constexpr const char* kReviewer = "REVIEWER";
inline constexpr const char* kDataEntry = "DATA_ENTRY";
inline constexpr const char* kBookkeeper = "ACCOUNTANT";
}  // namespace role

// The roles a member route accepts, and the code of its refusal (403) for the other members.
class Roles {
public:
    static Roles any();
    static Roles owner();                    // refused with OWNER_ONLY
    static Roles of(std::vector<std::string> roles);
    // Those who see the figures: everybody but DATA_ENTRY.
    static Roles figures();
    // Those who change the books: owner and manager (so also the bookkeeper).
    static Roles bookkeeping();

    bool allows(const std::string& storedRole) const;
    const std::vector<std::string>& names() const { return names_; }
    const std::string& refusal() const { return refusal_; }

private:
    Roles(std::vector<std::string> names, std::string refusal) : names_(std::move(names)), refusal_(std::move(refusal)) {}
    std::vector<std::string> names_;
    std::string refusal_;
};

class Service;

// What a handler sees of one request.
struct Ctx {
    const httplib::Request& req;
    httplib::Response& res;
    Service& svc;
    Store& db;
    json body;                       // the JSON object sent, or {} when none
    std::optional<User> user;        // set for every route but Public ones
    std::int64_t org = 0;            // the {org} of a Member route
    std::string role;                // the user's stored role in {org}
    std::map<std::string, std::string> params;  // path placeholders by name

    // A numeric id from the path ({name}); checked by Service before the handler runs.
    std::int64_t id(const std::string& name) const;
    // A text placeholder from the path ({name:text}), as sent (already URL-decoded by the router).
    const std::string& segment(const std::string& name) const;
    // A query parameter, or "" when absent.
    std::string query(const char* name) const;
    // A text member of the body, or "" when it is missing or not a text.
    std::string text(const char* key) const;
    bool flag(const char* key) const;
    void bytes(std::string data, const std::string& mime);
};

using Handler = std::function<json(Ctx&)>;

// One declared route, as listed by --routes.
struct RouteInfo {
    std::string method;
    std::string path;  // the full path pattern, with {name} placeholders
    Access access;
    std::vector<std::string> roles;  // Member routes only
};

class Service {
public:
    explicit Service(Options options);
    ~Service();

    // Binds the socket; returns the port (useful with port 0).
    int bind();
    // Serves until stop() is called.
    void listen();
    void stop();

    const Options& options() const { return options_; }
    std::string origin() const;  // the web origin the service expects in "Origin"
    std::string address() const; // http://HOST:PORT

    // Routes under /pilot-api. A path names its parts in braces: "{doc}" is a numeric id (a path
    // whose id is not 1 to 18 digits answers 404), "{code:text}" any one path segment.
    void publicRoute(const std::string& method, const std::string& path, Handler handler);
    void signedIn(const std::string& method, const std::string& path, Handler handler);
    // A route of one business: `path` follows "/organizations/{org}", which it does not repeat.
    void member(const std::string& method, const std::string& path, Roles roles, Handler handler);
    void operatorRoute(const std::string& method, const std::string& path, Handler handler);

    // Paths outside the API (web pages, test hooks) are served by httplib directly; they are
    // declared here so that the route table lists them too. They are public.
    void declareOutsideApi(const std::string& method, const std::string& fullPath);

    // Every declared route, in declaration order, as JSON: method, full path pattern, access and
    // (for member routes) the roles allowed.
    json routeTable() const;

    httplib::Server& http() { return server_; }
    Store& store() { return store_; }
    std::mutex& lock() { return mutex_; }

    // Current time; test hooks may pin it.
    std::chrono::system_clock::time_point now() const;
    std::string nowIso() const;
    void setClock(std::optional<std::chrono::system_clock::time_point> pinned);

    // Mail is kept in the outbox; the stand-in never sends it anywhere.
    void sendMail(const std::string& to, const std::string& subject, const std::string& body,
                  const std::vector<std::string>& links);

    // Session helpers for the sign-in routes.
    json openSession(Ctx& ctx, std::int64_t userId);
    std::optional<User> authenticate(const httplib::Request& req, bool& byCookie);

    int kdfIterations() const { return options_.kdfIterations; }

    // Per-run switches shown by GET /config.
    bool registration = false;
    bool production = true;

private:
    void add(const std::string& method, const std::string& path, Access access, std::optional<Roles> roles,
             Handler handler);

    Options options_;
    Store store_;
    httplib::Server server_;
    mutable std::mutex mutex_;
    int boundPort_ = 0;
    mutable std::mutex clockMutex_;
    std::optional<std::chrono::system_clock::time_point> pinnedClock_;
    std::vector<RouteInfo> routes_;
};

// A refused password or code that must stay on record although the request fails: the handler
// throws it, the request's transaction rolls back, then Service runs `record` in a transaction of
// its own (so that throttling sees the failure) and answers with `refusal`.
struct FailureLog {
    std::function<void(Store&)> record;
    HttpError refusal;
};

std::string isoTime(std::chrono::system_clock::time_point t);
std::optional<std::chrono::system_clock::time_point> parseIsoTime(const std::string& text);

}  // namespace quorvel::service
