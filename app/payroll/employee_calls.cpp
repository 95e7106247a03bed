/*
 * Sends each employee request of the payroll module through the business's API client and hands
 * back the decoded answer, mostly as a JSON object or array. Answers of another JSON type become
 * empty ones through objectOf and arrayOf, so callers test for emptiness rather than for type.
 * Paths are built from business.path plus segments passed through Api::segment, and query values
 * are percent-encoded here. Photo uploads go through uploadBytes, a multipart POST that turns HTTP
 * failures into ApiError; the other calls leave failures to business.api().request.
 */
#include "payroll/employee_calls.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/network.h"

#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace quorvel::payroll {

namespace {

// Any other JSON type, null and undefined included, yields an empty object, so a missing or odd
// answer reads as empty rather than failing.
QJsonObject objectOf(const QJsonValue& value) { return value.isObject() ? value.toObject() : QJsonObject(); }
QJsonArray arrayOf(const QJsonValue& value) { return value.isArray() ? value.toArray() : QJsonArray(); }

// QUrl::toPercentEncoding escapes everything but unreserved characters, so an '&' or '=' inside a
// value cannot start a new query parameter.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// Deleter for std::unique_ptr: the reply is released with deleteLater rather than delete, so its
// destruction waits for the event loop.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Gives business.path(area), then the employee id through Api::segment, then `rest` as given; no
// separator is added, so `area` must end in a slash, as each caller's does.
QString employeePath(const Business& business, const QString& area, const QString& employee, QStringView rest = {}) {
    return business.path(area) + Api::segment(employee) + rest.toString();
}

}  // namespace

QCoro::Task<QJsonObject> uploadBytes(Business business, QString path, QByteArray bytes, QString fileName) {
    // The request goes to the base address plus the full path, which already carries the business
    // prefix from business.path.
    QNetworkRequest request = plainRequest(QUrl(business.api().baseAddress() + path));
    for (const auto& [name, value] : business.api().headers(false)) request.setRawHeader(name, value);
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    QString quoted = fileName;
    // Quotes, carriage returns and line feeds become underscores, so the name can neither close
    // the quoted filename nor break the header onto a new line; a name such as a"b.jpg is sent as
    // a_b.jpg.
    quoted.replace(QLatin1Char('"'), QLatin1Char('_')).replace(QLatin1Char('\r'), QLatin1Char('_')).replace(QLatin1Char('\n'), QLatin1Char('_'));
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(quoted));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    part.setBody(bytes);
    multipart->append(part);
    // The multipart body must outlive the upload, so it is parented to the reply and freed with
    // it; the unique_ptr releases the reply when the coroutine ends, also when it throws.
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(network().post(request, multipart));
    multipart->setParent(reply.get());
    co_await reply.get();
    // A missing status attribute reads as 0, the case of a request that never got an HTTP answer,
    // which fails with the network error text.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (status == 0) throw std::runtime_error(reply->errorString().toStdString());
    if (status >= 400) {
        // An empty error body is decoded as an empty object, so the message lookup finds nothing;
        // the message field becomes the ApiError's code.
        const QJsonValue answer = Api::decode(body.isEmpty() ? QByteArrayLiteral("{}") : body);
        const QString code = js::str(objectOf(answer), QStringLiteral("message"));
        if (status == 422)
            throw ApiError(status, code,
                           l10n::tr("De foto kon niet worden gelezen. Typ de gegevens zelf.",
                                    "The photo could not be read. Type the details yourself.",
                                    "تعذرت قراءة الصورة. اكتب البيانات بنفسك."));
        const QString n = QString::number(status);
        throw ApiError(status, code,
                       l10n::tr("Uploaden mislukt (" + n + ")", "Upload failed (" + n + ")", "فشل الرفع (" + n + ")"));
    }
    // A successful answer that is not an object gives an empty object.
    co_return objectOf(Api::decode(body));
}

QCoro::Task<bool> identityScanEnabled(Business business) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/staff/identity-scan/status"));
    // Compared with the boolean true, so a string "true", a 1 or a missing key all count as
    // disabled.
    co_return objectOf(answer).value(QStringLiteral("enabled")) == QJsonValue(true);
}

QCoro::Task<QJsonObject> identityScan(Business business, QByteArray photo) {
    // Nothing is awaited here: the task of uploadBytes is returned as it is.
    return uploadBytes(business, business.path(u"/staff/identity-scan"), std::move(photo), QStringLiteral("id.jpg"));
}

QCoro::Task<std::optional<qint64>> minimumWage(Business business, QDate birth, QDate on) {
    // Both dates go as ISO YYYY-MM-DD text; an invalid QDate gives an empty string and so an empty
    // parameter.
    const QString path = business.path(u"/payroll/minimum-wage") + QStringLiteral("?birthDate=") +
                         encoded(birth.toString(Qt::ISODate)) + QStringLiteral("&on=") + encoded(on.toString(Qt::ISODate));
    const QJsonValue answer = co_await business.api().request(path);
    const QJsonValue cents = objectOf(answer).value(QStringLiteral("minimumCents"));
    // Anything but a number from 0 up to 1e7 cents gives none; a fractional value is truncated by
    // the cast, so 1385.7 becomes 1385.
    if (!cents.isDouble() || cents.toDouble() < 0 || cents.toDouble() > 1e7) co_return std::nullopt;
    co_return static_cast<qint64>(cents.toDouble());
}

QCoro::Task<QJsonObject> createEmployee(Business business, QJsonObject body) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/staff/employees"), QStringLiteral("POST"), body);
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> saveTaxData(Business business, QString employee, QJsonObject body) {
    const QJsonValue answer =
        co_await business.api().request(employeePath(business, QStringLiteral("/payroll/employees/"), employee), QStringLiteral("PUT"), body);
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> uploadIdentityCopy(Business business, QString employee, QString side, QByteArray photo) {
    // The side is percent-encoded into the query; BACK selects the back file name, and any other
    // value is sent with the front one.
    const QString path = employeePath(business, QStringLiteral("/staff/employees/"), employee, u"/identity-copy?side=") + encoded(side);
    const QString name = side == QLatin1String("BACK") ? QStringLiteral("id-back.jpg") : QStringLiteral("id-front.jpg");
    return uploadBytes(business, path, std::move(photo), name);
}

QCoro::Task<QJsonObject> employee(Business business, QString employee) {
    const QJsonValue answer = co_await business.api().request(employeePath(business, QStringLiteral("/staff/employees/"), employee));
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> hire(Business business, QString employee) {
    const QJsonValue answer =
        co_await business.api().request(employeePath(business, QStringLiteral("/staff/employees/"), employee, u"/hire"), QStringLiteral("POST"));
    co_return objectOf(answer);
}

QCoro::Task<QJsonArray> employeeSlips(Business business, QString employee) {
    const QJsonValue answer =
        co_await business.api().request(employeePath(business, QStringLiteral("/payroll/employees/"), employee, u"/slips"));
    co_return arrayOf(answer);
}

// The year becomes the last path segment, and the bytes come from the client's download call
// rather than from a JSON request.
QCoro::Task<QByteArray> annualStatement(Business business, QString employee, int year) {
    return business.api().download(employeePath(business, QStringLiteral("/payroll/employees/"), employee, u"/annual/") +
                                   QString::number(year));
}

QCoro::Task<Care> care(Business business) {
    Care c;
    // The two lists are fetched one after the other; if either request throws, the task fails and
    // neither list is returned.
    const QJsonValue cases = co_await business.api().request(business.path(u"/payroll/sick-cases"));
    const QJsonValue hours = co_await business.api().request(business.path(u"/payroll/holiday-hours"));
    c.sickCases = arrayOf(cases);
    c.holidayHours = arrayOf(hours);
    co_return c;
}

QCoro::Task<QJsonObject> reportSick(Business business, QString employee, QDate first, QString cause) {
    const QJsonObject body{{QStringLiteral("employeeId"), employee},
                           {QStringLiteral("startsOn"), first.toString(Qt::ISODate)},
                           {QStringLiteral("cause"), cause}};
    const QJsonValue answer = co_await business.api().request(business.path(u"/payroll/sick-cases"), QStringLiteral("POST"), body);
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> recovered(Business business, QString sickCase, QDate last) {
    // Only the last sick day goes in the body; the case is named in the path.
    const QJsonObject body{{QStringLiteral("lastSickDay"), last.toString(Qt::ISODate)}};
    const QJsonValue answer = co_await business.api().request(
        business.path(u"/payroll/sick-cases/") + Api::segment(sickCase) + QStringLiteral("/recovered"), QStringLiteral("POST"), body);
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> stepDone(Business business, QString sickCase, QString code) {
    const QJsonValue answer = co_await business.api().request(
        business.path(u"/payroll/sick-cases/") + Api::segment(sickCase) + QStringLiteral("/steps/") + Api::segment(code),
        QStringLiteral("POST"));
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> holidayWorked(Business business, QString employee, QString holiday, double hours) {
    const QJsonObject body{{QStringLiteral("employeeId"), employee}, {QStringLiteral("holidayDate"), holiday}, {QStringLiteral("hours"), hours}};
    const QJsonValue answer = co_await business.api().request(business.path(u"/payroll/holiday-hours"), QStringLiteral("POST"), body);
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> dayOffGiven(Business business, QString employee, QString holiday) {
    // Only the first ten characters are sent, the YYYY-MM-DD part of a value that may carry a time
    // after it.
    const QJsonObject body{{QStringLiteral("employeeId"), employee}, {QStringLiteral("holidayDate"), holiday.left(10)}};
    const QJsonValue answer = co_await business.api().request(business.path(u"/payroll/holiday-time-off"), QStringLiteral("POST"), body);
    co_return objectOf(answer);
}

QCoro::Task<QJsonObject> saveHours(Business business, QString employee, QString month, double hours) {
    // The month and the hours go as given, with no check here.
    const QJsonObject body{{QStringLiteral("employeeId"), employee}, {QStringLiteral("month"), month}, {QStringLiteral("hours"), hours}};
    const QJsonValue answer = co_await business.api().request(business.path(u"/payroll/hours"), QStringLiteral("PUT"), body);
    co_return objectOf(answer);
}

QCoro::Task<QJsonArray> monthInputs(Business business, QString month) {
    // A non-array answer gives an empty list, so a month with nothing recorded and an odd answer
    // look the same.
    const QJsonValue answer = co_await business.api().request(business.path(u"/payroll/inputs/") + Api::segment(month));
    co_return arrayOf(answer);
}

QCoro::Task<QJsonObject> saveTravel(Business business, QString employee, QString month, qint64 kilometres) {
    // Travel is one input kind among the month's inputs, marked TRAVEL, with the kilometres as its
    // quantity.
    const QJsonObject body{{QStringLiteral("employeeId"), employee},
                           {QStringLiteral("month"), month},
                           {QStringLiteral("kind"), QStringLiteral("TRAVEL")},
                           {QStringLiteral("quantity"), kilometres}};
    const QJsonValue answer = co_await business.api().request(business.path(u"/payroll/inputs"), QStringLiteral("PUT"), body);
    co_return objectOf(answer);
}

}  // namespace quorvel::payroll
