// A service started in-process for one test: in-memory database with the test accounts, test hooks
// on, listening on a free loopback port. Calls go over real HTTP.
#pragma once

#include "service.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace quorvel::service::testing {

inline constexpr const char* kPassword = "pw-test-123456";

// A member of a JSON object; null when it is missing or `value` is no object. (Reading a missing
// member of a const JSON object with [] is undefined.)
inline json memberOf(const json& value, const std::string& key) {
    if (!value.is_object()) return nullptr;
    const auto it = value.find(key);
    return it == value.end() ? json(nullptr) : *it;
}

struct Reply {
    int status = 0;  // 0: no answer at all
    json body;       // the parsed body; discarded when it was no JSON
    std::string raw;
    httplib::Headers headers;

    // A member of the body; null when it is missing or the body is no object.
    json member(const std::string& key) const { return memberOf(body, key); }
    std::string message() const;
    std::string header(const char* name) const;
    std::string token() const;  // the "token" member, or ""
};

class ServiceFixture {
public:
    // `seed`: "test" (the default) or "demo".
    explicit ServiceFixture(const std::string& seed = "test");
    ~ServiceFixture();
    ServiceFixture(const ServiceFixture&) = delete;
    ServiceFixture& operator=(const ServiceFixture&) = delete;

    Service& service() { return *service_; }

    // An API call: `path` is relative to /pilot-api. A non-null body is sent as JSON. With a token it
    // is sent as a bearer token.
    Reply call(const std::string& method, const std::string& path, const json& body = nullptr,
               const std::string& token = {}, const httplib::Headers& headers = {});
    // A POST of a raw body (any content type).
    Reply post(const std::string& path, const std::string& body, const std::string& contentType,
               const httplib::Headers& headers = {});
    // A multipart upload of one file (field "file") and text fields.
    Reply upload(const std::string& path, const std::string& token, const std::string& fileName,
                 const std::string& content, const std::vector<std::pair<std::string, std::string>>& fields = {});
    // A call to a test hook outside the API (/__test/...).
    Reply hook(const std::string& method, const std::string& path, const json& body = nullptr);

    // Signs in through /auth/login; the session token, or "" when refused.
    std::string signIn(const std::string& email, const std::string& password = kPassword);
    // Pins the service clock; false when the hook refused.
    bool pinClock(std::chrono::system_clock::time_point at);
    // The mails sent so far, oldest first.
    json outbox();

private:
    Reply send(const httplib::Request& request);

    std::unique_ptr<Service> service_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace quorvel::service::testing
