/*
 * Runs the service program as a child process and talks to it over blocking HTTP. The constructor
 * waits for the program's first output line and keeps the origin it names. Every other helper is a
 * call() that spins a nested event loop until its reply finishes, with /__test paths sent to the
 * origin and all others under base().
 */
#include "service_process.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

#include <stdexcept>

#ifdef __linux__
#include <csignal>
#include <sys/prctl.h>
#endif

namespace quorvel::testing {

// Waits up to 10 s for the start and up to 20 s per read for the first line. It throws
// std::runtime_error on either timeout, or when the first line lacks the expected prefix.
ServiceProcess::ServiceProcess(const QStringList& extraArguments) {
    process_.setProgram(QStringLiteral(QUORVEL_SERVICE_BIN));
    process_.setArguments(QStringList{"--listen", "127.0.0.1:0", "--db", ":memory:", "--seed", "test",
                                      "--demo-password", password, "--kdf-iterations", "1000", "--test-hooks"} +
                          extraArguments);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef __linux__
    // The service goes with the test, also when the test crashes.
    process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    process_.start();
    if (!process_.waitForStarted(10000)) throw std::runtime_error("the service did not start");
    QByteArray line;
    // Output may arrive in pieces, so reads pile up until a newline. The origin is the first
    // line's text after the prefix, e.g. "listening on X" gives X.
    while (!line.contains('\n')) {
        if (!process_.waitForReadyRead(20000)) throw std::runtime_error("the service printed no address");
        line += process_.readAllStandardOutput();
    }
    const QByteArray first = line.left(line.indexOf('\n')).trimmed();
    const QByteArray prefix = "listening on ";
    if (!first.startsWith(prefix)) throw std::runtime_error("unexpected first line: " + first.toStdString());
    origin_ = QString::fromUtf8(first.mid(prefix.size()));
}

ServiceProcess::~ServiceProcess() {
    // The database is in memory: nothing to lose, so no waiting for kept-alive connections.
    process_.terminate();
    // A 300 ms grace after terminate, then kill and up to 5 s more, so teardown is bounded at
    // about 5.3 s.
    if (!process_.waitForFinished(300)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

ServiceProcess::Answer ServiceProcess::call(const QString& method, const QString& path, const QJsonObject& body,
                                            const QByteArray& bearer) const {
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    // E.g. "/__test/fault" goes to origin + "/__test/fault", while "/auth/login" goes to origin +
    // "/pilot-api/auth/login".
    const bool hook = path.startsWith(QLatin1String("/__test"));
    QNetworkRequest request(QUrl((hook ? origin_ : base()) + path));
    request.setRawHeader("Content-Type", "application/json");
    // No kept-alive connections: the service then stops at once when the test ends.
    request.setRawHeader("Connection", "close");
    // Manual cookie handling keeps the manager from storing cookies between calls; the raw
    // Set-Cookie header is handed back in the answer instead.
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!bearer.isEmpty()) request.setRawHeader("Authorization", "Bearer " + bearer);
    const QByteArray payload = method == QLatin1String("GET") ? QByteArray() : QJsonDocument(body).toJson();
    QNetworkReply* reply = manager->sendCustomRequest(request, method.toLatin1(), payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    // Status stays 0 when the reply carries no HTTP status. A body that is not a JSON object comes
    // back as an array, which is empty when the body does not parse or is no array either.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.setCookie = reply->rawHeader("Set-Cookie");
    const auto document = QJsonDocument::fromJson(answer.body);
    answer.json = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    reply->deleteLater();
    return answer;
}

QByteArray ServiceProcess::signIn(const QString& email) const {
    // A failed sign-in has no token member, so it yields an empty QByteArray.
    const auto answer = call("POST", "/auth/login", {{"identifier", email}, {"password", password}});
    return answer.json.toObject().value("token").toString().toUtf8();
}

void ServiceProcess::fault(const QString& path, int status, const QJsonValue& body, int times,
                           const QString& method) const {
    call("POST", "/__test/fault", {{"path", path}, {"status", status}, {"body", body}, {"times", times}, {"method", method}});
}

void ServiceProcess::delay(const QString& path, int ms) const { call("POST", "/__test/delay", {{"path", path}, {"ms", ms}}); }

void ServiceProcess::setConfig(const QJsonObject& config) const { call("POST", "/__test/config", config); }

void ServiceProcess::pinClock(const QString& isoInstant) const {
    // An empty instant is sent as JSON null, which is what ServiceClock's destructor sends.
    call("POST", "/__test/clock", {{"now", isoInstant.isEmpty() ? QJsonValue() : QJsonValue(isoInstant)}});
}

QJsonArray ServiceProcess::outbox() const { return call("GET", "/__test/outbox").json.toArray(); }

}  // namespace quorvel::testing
