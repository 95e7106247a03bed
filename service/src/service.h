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
};

struct User {
    std::int64_t id = 0;
    std::string email;
    std::string userKind;  // OWNER, ACCOUNTANT or OPERATOR
    std::int64_t sessionId = 0;
};

enum class Access { Public, SignedIn, Member };

class Service;

// What a handler sees of one request.
struct Ctx {
    const httplib::Request& req;
    httplib::Response& res;
    Service& svc;
    Store& db;
    json body;                       // the JSON object sent, or {} when none
    std::optional<User> user;        // set for SignedIn and Member routes
    std::int64_t org = 0;            // the {org} of a Member route
    std::string role;                // the user's role in {org}

    std::string param(std::size_t index) const { return req.matches[static_cast<int>(index)].str(); }
    // A text member of the body, or "" when it is missing or not a text.
    std::string text(const char* key) const;
    bool flag(const char* key) const;
    void bytes(std::string data, const std::string& mime);
};

using Handler = std::function<json(Ctx&)>;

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

    // Routes under /pilot-api; `pattern` is a regular expression of the rest of the path.
    void route(const std::string& method, const std::string& pattern, Access access, Handler handler);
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
    Options options_;
    Store store_;
    httplib::Server server_;
    mutable std::mutex mutex_;
    int boundPort_ = 0;
    mutable std::mutex clockMutex_;
    std::optional<std::chrono::system_clock::time_point> pinnedClock_;
};

std::string isoTime(std::chrono::system_clock::time_point t);
std::optional<std::chrono::system_clock::time_point> parseIsoTime(const std::string& text);
json orgRecord(Stmt& row, int firstColumn);  // id, name, role, legal_form, activation_status, is_demo

// Shared by the sign-in and account-security units.

// A refused password or code. The refused request is rolled back; withFailureLog keeps the failure
// on record anyway (`record`, run in its own transaction, so that throttling sees it) and then
// answers with `refusal`.
struct FailureLog {
    std::function<void(Store&)> record;
    HttpError refusal;
};
json withFailureLog(Ctx& ctx, const std::function<json()>& step);
// A sign-in address as it is looked up: trimmed, lower case.
std::string normalizedAddress(const std::string& text);
// Throws 400 PASSWORD_TOO_SHORT unless the password is long enough for a new password.
void checkNewPassword(const std::string& password);
// Two-step sign-in (mfa.cpp): whether it is on, and the challenge a correct password gets then.
bool twoStepEnabled(Store& db, std::int64_t userId);
json twoStepChallenge(Ctx& ctx, std::int64_t userId);

// Route installers, one per domain.
void installAuth(Service& svc);
void installTwoStep(Service& svc);
void installPasskeys(Service& svc);
void installPasswordReset(Service& svc);
void installOrganizations(Service& svc);
void installInvitations(Service& svc);
void installDocuments(Service& svc);
void installPages(Service& svc);
void installTestHooks(Service& svc);
void seed(Service& svc, const std::string& which);
const std::vector<std::string>& migrations();

}  // namespace quorvel::service
