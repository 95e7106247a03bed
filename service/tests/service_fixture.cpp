/*
 * Runs a real service on a loopback port for each test and sends it HTTP requests, turning every
 * response into a Reply. The constructor binds, starts listen on its own thread and waits until
 * the server runs; the destructor stops the server and joins the thread. The API helpers prefix
 * paths with /pilot-api and add a bearer token, while hook() sends to the unprefixed test routes.
 */
#include "service_fixture.h"

namespace quorvel::service::testing {

std::string Reply::message() const {
    // Empty when the body is not an object with a string message, which includes a request that
    // failed.
    return body.is_object() && body.contains("message") && body["message"].is_string() ? body["message"].get<std::string>()
                                                                                        : std::string();
}

std::string Reply::header(const char* name) const {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::string Reply::token() const {
    return body.is_object() && body.contains("token") && body["token"].is_string() ? body["token"].get<std::string>()
                                                                                    : std::string();
}

namespace {

// Port 0 lets bind() pick a free port. Each fixture gets its own in-memory database, a low
// key-derivation count and the test routes.
Options testOptions(const std::string& seed) {
    Options options;
    options.port = 0;
    options.db = ":memory:";
    options.seed = seed;
    options.demoPassword = kPassword;
    options.kdfIterations = 1000;
    options.testHooks = true;
    return options;
}

Reply toReply(const httplib::Result& result) {
    Reply reply;
    // A request that never got a response leaves the default Reply.
    if (!result) return reply;
    reply.status = result->status;
    reply.raw = result->body;
    reply.headers = result->headers;
    // Parsed without exceptions, so an answer that is not JSON gives a discarded body while raw
    // keeps the bytes.
    reply.body = json::parse(result->body, nullptr, false);
    return reply;
}

}  // namespace

ServiceFixture::ServiceFixture(const std::string& seed) : service_(std::make_unique<Service>(testOptions(seed))) {
    // bind() comes first so the port is known before listen blocks the thread.
    port_ = service_->bind();
    thread_ = std::thread([this] { service_->listen(); });
    // stop() only reaches a server that has started listening.
    while (!service_->http().is_running()) std::this_thread::yield();
}

ServiceFixture::~ServiceFixture() {
    // stop() must come before join(), because listen only returns once the server is stopped.
    service_->stop();
    thread_.join();
}

Reply ServiceFixture::send(const httplib::Request& request) {
    // A fresh client is made for every request.
    httplib::Client client("127.0.0.1", port_);
    return toReply(client.send(request));
}

Reply ServiceFixture::call(const std::string& method, const std::string& path, const json& body,
                           const std::string& token, const httplib::Headers& headers) {
    httplib::Request request;
    request.method = method;
    request.path = "/pilot-api" + path;
    request.headers = headers;
    // An empty token sends no Authorization header, and the content type is set only when there is
    // a body.
    if (!token.empty()) request.headers.emplace("Authorization", "Bearer " + token);
    if (!body.is_null()) {
        request.body = body.dump();
        request.headers.emplace("Content-Type", "application/json");
    }
    return send(request);
}

// Sends the body as given with any content type, for bodies that are not JSON.
Reply ServiceFixture::post(const std::string& path, const std::string& body, const std::string& contentType,
                           const httplib::Headers& headers) {
    httplib::Request request;
    request.method = "POST";
    request.path = "/pilot-api" + path;
    request.headers = headers;
    request.headers.emplace("Content-Type", contentType);
    request.body = body;
    return send(request);
}

Reply ServiceFixture::upload(const std::string& path, const std::string& token, const std::string& fileName,
                             const std::string& content, const std::vector<std::pair<std::string, std::string>>& fields) {
    httplib::MultipartFormDataItems items{{"file", content, fileName, "application/octet-stream"}};
    for (const auto& [name, value] : fields) items.push_back({name, value, "", ""});
    httplib::Client client("127.0.0.1", port_);
    // The token is always sent, as "Bearer " alone when it is empty.
    return toReply(client.Post(("/pilot-api" + path).c_str(), {{"Authorization", "Bearer " + token}}, items));
}

// Sends the path without the /pilot-api prefix.
Reply ServiceFixture::hook(const std::string& method, const std::string& path, const json& body) {
    httplib::Request request;
    request.method = method;
    request.path = path;
    if (!body.is_null()) {
        request.body = body.dump();
        request.headers.emplace("Content-Type", "application/json");
    }
    return send(request);
}

std::string ServiceFixture::signIn(const std::string& email, const std::string& password) {
    // Empty when login fails, since token() is empty then.
    return call("POST", "/auth/login", {{"identifier", email}, {"password", password}}).token();
}

bool ServiceFixture::pinClock(std::chrono::system_clock::time_point at) {
    return hook("POST", "/__test/clock", {{"now", isoTime(at)}}).status == 200;
}

json ServiceFixture::outbox() {
    const Reply reply = hook("GET", "/__test/outbox");
    // Returns an empty array when the hook does not answer with one.
    return reply.body.is_array() ? reply.body : json::array();
}

}  // namespace quorvel::service::testing
