/*
 * Thin coroutine wrappers over the service: personal calls pass a path to Api::request, and
 * business calls build theirs through Business::path; POSTs send a JSON body, and callers handle
 * the errors that are thrown. The address-register calls do not use Api: they build a URL on the
 * configured register base, send a GET through the client they are given, and read the "docs"
 * array out of "response". Parsing what was typed and matching it against the hits are plain
 * functions, kept apart from the network so the field can call them directly.
 */
#include "account/calls.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/network.h"
#include "core/settings.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <memory>
#include <stdexcept>

namespace quorvel::account {

namespace {
const QString kPost = QStringLiteral("POST");

// Adds the current language code as "lang"; it is used on the email-change, resend and invitation
// bodies.
QJsonObject withLanguage(QJsonObject body) {
    body.insert(QStringLiteral("lang"), l10n::code());
    return body;
}

// deleteLater defers deletion to the event loop, so the reply is released on every exit, including
// a throw, without being deleted while Qt may still be delivering its signals.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

QString registerAddress(const QString& path) {
    QString base = settings().addressLookup;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QStringLiteral("/bzk/locatieserver/search/v3_1") + path;
}

// The "docs" of a register answer; throws when the transfer failed or the answer has another shape.
QCoro::Task<QJsonArray> registerDocs(QNetworkAccessManager& web, QString address) {
    QNetworkRequest request = plainRequest(QUrl(address));
    // The transfer is aborted once no data has moved for 15 seconds, and then fails as a network
    // error.
    request.setTransferTimeout(15000);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(web.get(request));
    // Awaiting the reply resumes once it has finished, with success or an error.
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A transport error and a non-2xx status both throw; a reply with no HTTP status reads as 0
    // and throws too.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        throw std::runtime_error(("address register: " + reply->errorString()).toStdString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &error);
    // A missing "response" or "docs" yields an undefined value, which fails the isArray check
    // below just as an unparsable body does.
    const QJsonValue docs = document.object().value(QStringLiteral("response")).toObject().value(QStringLiteral("docs"));
    if (error.error != QJsonParseError::NoError || !docs.isArray())
        throw std::runtime_error("address register: an answer without a list of addresses");
    co_return docs.toArray();
}
}  // namespace

QCoro::Task<QJsonObject> profile(Api& api) {
    const QJsonValue answer = co_await api.request(QStringLiteral("/auth/profile"));
    // A non-object answer becomes an empty object.
    co_return answer.toObject();
}

QCoro::Task<> saveProfile(Api& api, QJsonObject fields) {
    co_await api.request(QStringLiteral("/auth/profile"), kPost, fields);
}

QCoro::Task<> changeEmail(Api& api, QString email) {
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    co_await api.request(QStringLiteral("/auth/email/change"), kPost, withLanguage(body));
}

QCoro::Task<> resendConfirmation(Api& api) {
    co_await api.request(QStringLiteral("/auth/email/resend-mine"), kPost, withLanguage(QJsonObject()));
}

QCoro::Task<QJsonObject> businessProfile(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/business-profile"));
    co_return answer.toObject();
}

QCoro::Task<> saveBusinessProfile(Business business, QJsonObject fields) {
    co_await business.api().request(business.path(u"/business-profile"), kPost, fields);
}

QCoro::Task<> checkRegistry(Business business, QString kvkNumber) {
    QJsonObject body;
    body.insert(QStringLiteral("kvkNumber"), kvkNumber);
    co_await business.api().request(business.path(u"/business-registry/check"), kPost, body);
}

QCoro::Task<QJsonObject> agreements(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/agreements"));
    co_return answer.toObject();
}

// The version is passed on as the QJsonValue it arrived as, so a number stays a number.
QCoro::Task<> acceptDpa(Business business, QJsonValue version) {
    QJsonObject body;
    body.insert(QStringLiteral("version"), version);
    body.insert(QStringLiteral("confirm"), true);
    co_await business.api().request(business.path(u"/agreements/dpa/accept"), kPost, body);
}

QCoro::Task<QJsonObject> members(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/members"));
    co_return answer.toObject();
}

QCoro::Task<> invite(Business business, QString email, QString role) {
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("role"), role);
    co_await business.api().request(business.path(u"/invitations"), kPost, withLanguage(body));
}

QCoro::Task<> removeMember(Business business, QString userId) {
    QJsonObject body;
    body.insert(QStringLiteral("role"), QJsonValue::Null);
    // Access is taken away by posting a null role to the member's path.
    co_await business.api().request(business.path(u"/members/") + Api::segment(userId), kPost, body);
}

QNetworkAccessManager& addressNetwork() {
    // A child of the service's client only so that quitting aborts its transfers with the others;
    // it shares nothing else with it.
    static QNetworkAccessManager* manager = cookielessNetwork(&network());
    return *manager;
}

std::optional<AddressQuery> parseAddressQuery(const QString& postcode, const QString& number) {
    static const QRegularExpression postcodeForm(QStringLiteral("^\\d{4}[A-Z]{2}$"));
    static const QRegularExpression numberForm(QStringLiteral("^(\\d+)\\s*([A-Za-z]?)(?:[-\\s]*(\\w{1,4}))?$"));
    // Spaces are removed and letters upper-cased before matching, so "1234 ab" and "12 34AB" both
    // become "1234AB".
    QString code;
    for (const QChar c : postcode)
        if (!c.isSpace()) code.append(c.toUpper());
    if (!postcodeForm.match(code).hasMatch()) return std::nullopt;
    const auto parts = numberForm.match(number.trimmed());
    if (!parts.hasMatch()) return std::nullopt;
    // For " 12 a-1 ", the number is "12", the letter "a" becomes "A", and the addition is "1"; for
    // "12-A1", the letter is empty and the addition is "A1".
    return AddressQuery{code, parts.captured(1), parts.captured(2).toUpper(), parts.captured(3).toUpper()};
}

QCoro::Task<QList<AddressHit>> lookupAddress(QNetworkAccessManager& web, AddressQuery query) {
    // Only postcode and number are asked for, as in "postcode:1234AB and huisnummer:12"; the
    // letter and addition are filtered afterwards by matchAddress.
    const QString q = QStringLiteral("postcode:") + query.postcode + QStringLiteral(" and huisnummer:") + query.number;
    const QString address = registerAddress(QStringLiteral("/free?q=")) + QString::fromLatin1(QUrl::toPercentEncoding(q)) +
                            QStringLiteral("&fq=type:adres&rows=20&fl=weergavenaam,huisletter,huisnummertoevoeging");
    const QJsonArray docs = co_await registerDocs(web, address);
    QList<AddressHit> hits;
    for (const QJsonObject& doc : js::objects(docs)) {
        hits.append({js::str(doc, QStringLiteral("weergavenaam")), js::text(doc, QStringLiteral("huisletter")),
                     js::text(doc, QStringLiteral("huisnummertoevoeging"))});
    }
    co_return hits;
}

// The whole trimmed text is percent-encoded into the query, so spaces and commas reach the
// register as they were typed.
QCoro::Task<QStringList> suggestAddresses(QNetworkAccessManager& web, QString text) {
    const QString address = registerAddress(QStringLiteral("/suggest?q=")) +
                            QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed())) +
                            QStringLiteral("&fq=type:adres&rows=6");
    const QJsonArray docs = co_await registerDocs(web, address);
    QStringList lines;
    for (const QJsonObject& doc : js::objects(docs)) {
        const QString line = js::str(doc, QStringLiteral("weergavenaam"));
        // Records without a display line are skipped and do not count towards the six.
        if (!line.isEmpty()) lines << line;
        if (lines.size() == 6) break;  // asked for six; a longer answer is cut there
    }
    co_return lines;
}

std::optional<QString> matchAddress(const QList<AddressHit>& hits, const AddressQuery& query) {
    for (const AddressHit& hit : hits) {
        // The query's letter is already upper-case, so only the hit's side is upper-cased; an
        // empty typed letter matches only hits with no letter.
        if (hit.letter.toUpper() != query.letter) continue;
        // An addition that was not typed is not checked, so typing 12 matches a hit "12" with
        // addition "1".
        if (!query.addition.isEmpty() && hit.addition.toUpper() != query.addition) continue;
        return hit.line;
    }
    // As a fallback, a single hit is taken even if it fails to match: typing 12B when only 12
    // exists gives 12; no hits give none.
    if (hits.size() == 1) return hits.first().line;
    return std::nullopt;
}

}  // namespace quorvel::account
