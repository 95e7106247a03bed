/*
 * Carries every call to the service. Each request gets its headers from headers(), waits for the
 * reply in a coroutine, and turns a status of 400 or more into an ApiError or a Problem with
 * localized text; a reply with no status passes on the platform's transport error. JSON calls go
 * through request(), which decodes the body with decode(). After a sign-in path, request() takes
 * the session cookie and token from the reply and saves them through saveSession(); logout clears
 * them. Uploads and downloads go through transfer(), which owns the reply and the multipart body
 * while they wait, and restoreSession() reads the saved pair back under sessionKey().
 */
#include "core/api.h"

#include "core/file_rules.h"
#include "core/l10n.h"
#include "core/network.h"
#include "core/settings.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace quorvel {

namespace {



// The paths whose successful reply may carry a new session: request() looks for Set-Cookie and a
// "token" member only after these. The list is built once, on first use.
const QStringList& signInPaths() {
    static const QStringList paths = {QStringLiteral("/auth/login"),       QStringLiteral("/auth/continue"),
                                      QStringLiteral("/auth/federated"),   QStringLiteral("/auth/login/mfa"),
                                      QStringLiteral("/auth/passkeys/login"), QStringLiteral("/auth/demo-signup")};
    return paths;
}

// Lets a unique_ptr own a reply and release it with deleteLater instead of delete, so the reply is
// removed on the event loop. A throw after the wait still frees it.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
using Reply = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Starts from plainRequest for the full address, then sets each header pair raw, in list order.
QNetworkRequest makeRequest(const QString& address, const Api::Headers& headers) {
    QNetworkRequest request = plainRequest(QUrl(address));
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    return request;
}

// The HTTP status as an int, or 0 when the reply has none, since an invalid QVariant converts to
// 0.
int statusOf(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

// A reply that never got an HTTP status failed in transport: the platform's error passes through.
void throwIfTransportFailed(QNetworkReply* reply) {
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw std::runtime_error(reply->errorString().toStdString());
}

// Marks a body that is not JSON of the expected shape. The prefix sets these failures apart in the
// text that errorText shows.
[[noreturn]] void throwFormat(const QString& why) {
    throw std::runtime_error(("FormatException: " + why).toStdString());
}

// Reads an error body as text in the charset that the Content-Type names. For example, text/plain;
// charset="ISO-8859-1" gives ISO-8859-1 once the quotes are dropped. A later charset parameter
// wins over an earlier one, and no charset means UTF-8.
QString decodeText(const QByteArray& body, const QByteArray& contentType) {
    QByteArray charset = "utf-8";
    for (const auto& part : contentType.split(';')) {
        const auto trimmed = part.trimmed();
        if (trimmed.toLower().startsWith("charset=")) charset = trimmed.mid(8).trimmed().replace('"', "");
    }
    QStringDecoder decoder(charset.constData());
    // An unknown charset name gives an invalid decoder, and UTF-8 is used then instead of failing.
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

// The user-facing text for a failed call, chosen by path and status in the current language. The
// login and continue paths have their own text for 429, and continue also has its own for 401 and
// 400. Any other 401 gets the shared invalid-credentials text, and everything else is "Action
// failed (status)": a 503 on /members gives "Action failed (503)".
QString errorTextFor(const QString& path, int status) {
    const QString number = QString::number(status);
    if (path == QLatin1String("/auth/login") && status == 429)
        return l10n::tr("Te veel pogingen. Probeer het over een paar minuten opnieuw.",
                        "Too many attempts. Try again in a few minutes.", "محاولات كثيرة جدًا. حاول مرة أخرى بعد بضع دقائق.");
    if (path == QLatin1String("/auth/continue")) {
        if (status == 401) return l10n::tr("Het wachtwoord is onjuist.", "The password is incorrect.", "كلمة المرور غير صحيحة.");
        if (status == 429)
            return l10n::tr("Te veel pogingen. Probeer het over een paar minuten opnieuw.",
                      "Too many attempts. Try again in a few minutes.", "محاولات كثيرة جدًا. حاول مرة أخرى بعد بضع دقائق.");
        if (status == 400)
            return l10n::tr("Kies een wachtwoord van minstens 12 tekens.", "Choose a password of at least 12 characters.",
                      "اختر كلمة مرور من 12 حرفًا على الأقل.");
    }
    if (status == 401) return l10n::t(l10n::key::invalidCredentials);
    return l10n::tr("Actie mislukt (" + number + ")", "Action failed (" + number + ")", "فشل الإجراء (" + number + ")");
}

// A plain failure whose what() is the message as UTF-8; its text stays in the language current
// when it is thrown.
std::runtime_error failure(const QString& message) { return std::runtime_error(message.toStdString()); }

// "… (404)" in the current language.
Problem failureWithStatus(int status, const QString& nl, const QString& en, const QString& ar) {
    // For example, status 404 with "Download failed" gives "Download failed (404)" in each of the
    // three languages, so the Problem can show whichever language is current later.
    const QString n = QStringLiteral(" (") + QString::number(status) + QLatin1Char(')');
    return Problem(l10n::Text{nl + n, en + n, ar + n});
}

// The raw outcome of a special transfer (upload or download).
struct Raw {
    // Callers never see 0 here, because transfer throws before it builds a Raw when the reply had
    // no status.
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// Waits for a transfer; a transport failure passes through as the platform's error.
QCoro::Task<Raw> transfer(QNetworkReply* sent, QHttpMultiPart* multipart = nullptr) {
    // Owning the reply here means every way out of the coroutine, a throw included, schedules its
    // deletion.
    Reply reply(sent);
    // The multipart body must live until the reply is finished. Parenting it to the reply removes
    // it along with the reply, so callers hand over the raw pointer and never delete it
    // themselves.
    if (multipart) multipart->setParent(reply.get());
    co_await reply.get();
    throwIfTransportFailed(reply.get());
    // Content-Type is kept raw, with any parameters; handoverOriginal cuts off everything after
    // the first ';'.
    co_return Raw{statusOf(reply.get()), reply->readAll(), reply->rawHeader("Content-Type")};
}

// One form-data file part under the field name "file". Quotes, carriage returns and line feeds in
// the name become '_', so the name cannot close the quoted filename or the header: a"b.pdf goes
// out as a_b.pdf.
QHttpPart filePart(const QString& fileName, const QByteArray& contentType, const QByteArray& bytes) {
    QString quoted = fileName;
    quoted.replace(QLatin1Char('"'), QLatin1Char('_')).replace(QLatin1Char('\r'), QLatin1Char('_')).replace(QLatin1Char('\n'), QLatin1Char('_'));
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"" + quoted + "\"");
    part.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    part.setBody(bytes);
    return part;
}

}  // namespace

// path stays null when none is given, and explanation() then keeps the text given here instead of
// rebuilding it.
ApiError::ApiError(int status, QString code, const QString& text, QString path)
    : std::runtime_error(text.toStdString()), status(status), serverCode(std::move(code)), path(std::move(path)) {}

// With a path, the text is made again from path and status in the language of the moment.
// smartUpload's error has no path, so it keeps its own text.
QString ApiError::explanation() const { return path.isNull() ? text() : errorTextFor(path, status); }

// what() holds the text in the language current at construction, while the l10n::Text member keeps
// all three forms for later.
Problem::Problem(l10n::Text text) : std::runtime_error(text().toStdString()), text(std::move(text)) {}

// Uses what() as it is, so the language is the one that was current when the failure was built.
QString errorText(const std::exception& error) {
    return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
}

// Captures copies of what each kind of failure needs, not the exception itself, so the function
// stays usable after the exception is gone. An ApiError with a path rebuilds its text from path
// and status, and a Problem rebuilds it from its three forms. Any other failure keeps the text it
// has now.
std::function<QString()> errorTextLater(const std::exception& error) {
    const QString prefix = QStringLiteral("Exception: ");
    if (const auto* api = dynamic_cast<const ApiError*>(&error)) {
        if (!api->path.isNull()) return [prefix, path = api->path, status = api->status] { return prefix + errorTextFor(path, status); };
    }
    if (const auto* problem = dynamic_cast<const Problem*>(&error)) return [prefix, text = problem->text] { return prefix + text(); };
    return [text = errorText(error)] { return text; };
}

// Gives an empty QString, not an error, when the body fails to parse, is not an object, or its
// message is not a string.
QString serverCode(const QByteArray& body) {
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
    const auto message = document.object().value(QStringLiteral("message"));
    return message.isString() ? message.toString() : QString();
}

Api::Api(QString baseAddress, QObject* parent) : Api(std::move(baseAddress), settings().webOrigin, parent) {}

Api::Api(QString baseAddress, QString origin, QObject* parent)
    : QObject(parent), baseAddress_(std::move(baseAddress)), origin_(std::move(origin)) {}

Api::~Api() = default;

void Api::close() { network().clearConnectionCache(); }

QJsonValue Api::decode(const QByteArray& body) {
    // An object or a list (every answer but a few) is read straight from the body; a bare scalar
    // is read as the one member of a list around it.
    qsizetype start = 0;
    // Leading JSON whitespace is skipped only to find the first real character; the whole body is
    // still parsed.
    while (start < body.size() && (body[start] == ' ' || body[start] == '\n' || body[start] == '\r' || body[start] == '\t'))
        ++start;
    QJsonParseError error{};
    if (start < body.size() && (body[start] == '{' || body[start] == '[')) {
        const auto document = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError) throwFormat(error.errorString());
        if (document.isObject()) return document.object();
        return document.array();
    }
    // Wrapping the body in brackets lets QJsonDocument, which takes only objects and arrays, read
    // a bare scalar: a body of 42 becomes [42] and gives 42. An empty body becomes [] and fails
    // the one-member check below, and a body such as 1,2 fails it too.
    const auto document = QJsonDocument::fromJson(QByteArray("[") + body + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError) throwFormat(error.errorString());
    const QJsonArray wrapped = document.array();
    if (wrapped.size() != 1) throwFormat(QStringLiteral("the response holds no single JSON value"));
    return wrapped.first();
}

// Percent-encodes everything except unreserved characters, so a '/' in the id becomes %2F and
// stays inside one segment.
QString Api::segment(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// rest is appended as given and is not encoded, so it may hold further segments and a query.
QString Api::orgPath(const QString& org, QStringView rest) {
    QString path = QStringLiteral("/organizations/") + segment(org);
    path.append(rest);
    return path;
}

// The order is fixed: Origin, then the client header, then Content-Type only when json is set,
// then Cookie and Authorization only when the session holds them. A call with neither cookie nor
// token goes out without credentials.
Api::Headers Api::headers(bool json) const {
    Headers out;
    out.append(qMakePair(QByteArray("Origin"), origin_.toUtf8()));
    out.append(qMakePair(QByteArray("X-Quorvel-Client"), QByteArray("windows")));
    if (json) out.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    if (cookie) out.append(qMakePair(QByteArray("Cookie"), QByteArray(cookie->toUtf8())));
    if (token) out.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer " + token->toUtf8())));
    return out;
}

// self is checked right after the wait and before any member is used, because the client may be
// destroyed while the reply is pending.
QCoro::Task<QJsonValue> Api::request(QString path, QString method, std::optional<QJsonObject> body) {
    QPointer<Api> self(this);
    const QByteArray payload = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray();
    auto request = makeRequest(baseAddress_ + path, headers(true));
    // A call without a body still says so (Content-Length: 0), except a GET.
    const bool sendsBody = body || (method != QLatin1String("GET") && method != QLatin1String("HEAD"));
    if (sendsBody) request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
    // Every method goes out as a custom verb, so any method name passes through; only calls that
    // send a body use the payload overload.
    Reply reply(sendsBody ? network().sendCustomRequest(request, method.toLatin1(), payload)
                          : network().sendCustomRequest(request, method.toLatin1()));
    co_await reply.get();
    if (!self) throw std::runtime_error("The connection was closed.");
    throwIfTransportFailed(reply.get());
    const int status = statusOf(reply.get());
    const QByteArray data = reply->readAll();
    // Any status of 400 or more fails. The server's message becomes the code, and the localized
    // text is chosen by path and status.
    if (status >= 400) {
        const QString text = decodeText(data, reply->rawHeader("Content-Type"));
        // The body is decoded in its own charset, then re-encoded as UTF-8 for the JSON parse in
        // serverCode.
        throw ApiError(status, serverCode(text.toUtf8()), errorTextFor(path, status), path);
    }
    const QJsonValue decoded = decode(data);
    // Only after a successful sign-in path, the name=value pair of the first Set-Cookie line
    // becomes the cookie, without its attributes: "sid=abc; Path=/; HttpOnly" gives "sid=abc". If
    // the header or the token is missing, the old value stays in place.
    if (signInPaths().contains(path)) {
        const QByteArray setCookie = reply->rawHeader("Set-Cookie");
        if (!setCookie.isEmpty()) cookie = QString::fromUtf8(setCookie.split('\n').first().split(';').first().trimmed());
        const auto sentToken = decoded.toObject().value(QStringLiteral("token"));
        if (sentToken.isString()) token = sentToken.toString();
        // The session is written only when remember is set and a cookie or token is held; with
        // remember off, it lives in memory for this run.
        if ((cookie || token) && remember) co_await saveSession();
    } else if (path == QLatin1String("/auth/logout")) {
        // Logout clears the pair only after the call succeeded; a failed logout throws above and
        // keeps both.
        co_await clearSession();
    }
    co_return decoded;
}

// Gives true only when the stored value is a JSON object whose cookie and token are each a string,
// null or absent, and at least one of them is a string. A read failure or malformed data leaves
// cookie and token unchanged, while a valid value with both null clears them and gives false.
QCoro::Task<bool> Api::restoreSession() {
    QPointer<Api> self(this);
    try {
        const auto stored = co_await platform().secureStore().read(sessionKey());
        // The client may have been destroyed while the store was read, and then none of its
        // members are touched.
        if (!self || !stored) co_return false;
        QJsonParseError error{};
        const auto document = QJsonDocument::fromJson(stored->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) co_return false;
        const auto object = document.object();
        const auto storedCookie = object.value(QStringLiteral("cookie"));
        const auto storedToken = object.value(QStringLiteral("token"));
        const auto textOrNull = [](const QJsonValue& v) { return v.isString() || v.isNull() || v.isUndefined(); };
        if (!textOrNull(storedCookie) || !textOrNull(storedToken)) co_return false;
        cookie = storedCookie.isString() ? std::optional(storedCookie.toString()) : std::nullopt;
        token = storedToken.isString() ? std::optional(storedToken.toString()) : std::nullopt;
        co_return cookie.has_value() || token.has_value();
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<> Api::saveSession() {
    QJsonObject value;
    // A missing half is written as null, so restoreSession reads it back as absent.
    value.insert(QStringLiteral("cookie"), cookie ? QJsonValue(*cookie) : QJsonValue(QJsonValue::Null));
    value.insert(QStringLiteral("token"), token ? QJsonValue(*token) : QJsonValue(QJsonValue::Null));
    try {
        co_await platform().secureStore().write(sessionKey(),
                                                QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
    } catch (const std::exception&) {
        // The session then lasts for this run only.
    }
}

QCoro::Task<> Api::clearSession() {
    // The in-memory pair is cleared first, so even a failed remove leaves this run signed out.
    cookie.reset();
    token.reset();
    try {
        co_await platform().secureStore().remove(sessionKey());
    } catch (const std::exception&) {
    }
}

QCoro::Task<QJsonObject> Api::upload(QString org, PickedFile file) {
    // A file above kEvidenceLimit is refused before anything is built or sent.
    if (file.bytes.size() > static_cast<qsizetype>(kEvidenceLimit)) throw failure(l10n::t(l10n::key::imageTooLarge));
    // Once transfer parents it, the reply owns this body, so it is not deleted here.
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The service looks at the bytes, not at the name or type given here.
    // Under the name the caller gives (the user's own file name, made safe by the caller).
    const QString name = file.name.isEmpty() ? QStringLiteral("invoice.jpg") : file.name;
    multipart->append(filePart(name, "application/octet-stream", file.bytes));
    const auto request =
        makeRequest(baseAddress_ + orgPath(org, u"/documents?workflow=chat"), headers(false));
    const Raw raw = co_await transfer(network().post(request, multipart), multipart);
    if (raw.status >= 400)
        throw failureWithStatus(raw.status, "Uploaden van factuur mislukt", "Invoice upload failed", "فشل رفع الفاتورة");
    // A JSON body that is not an object gives an empty object, and a body that is not JSON throws
    // a FormatException.
    const QJsonObject created = decode(raw.body).toObject();
    // Listeners hear of the new document only after a successful answer.
    emit documentsChanged(org);
    co_return created;
}

// Unlike upload, this checks no size limit. A refusal is an ApiError without a path, so its text
// stays fixed in the language of the moment of failure.
QCoro::Task<QJsonObject> Api::smartUpload(QString org, PickedFile file, std::function<void(qint64, qint64)> progress) {
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multipart->append(filePart(file.name.isEmpty() ? QStringLiteral("file") : file.name, "application/octet-stream", file.bytes));
    QNetworkReply* sent = network().post(makeRequest(baseAddress_ + orgPath(org, u"/smart-upload"), headers(false)), multipart);
    // The callback is connected with the reply as its context, so it stops once the reply is
    // deleted.
    if (progress) QObject::connect(sent, &QNetworkReply::uploadProgress, sent, progress);
    const Raw raw = co_await transfer(sent, multipart);
    if (raw.status >= 400) {
        const QString n = QString::number(raw.status);
        throw ApiError(raw.status, serverCode(raw.body),
                       l10n::tr(QStringLiteral("Dit bestand kon niet worden opgeslagen (") + n + QStringLiteral(")."),
                                QStringLiteral("This file could not be saved (") + n + QStringLiteral(")."),
                                QStringLiteral("تعذر حفظ هذا الملف (") + n + QStringLiteral(").")));
    }
    const QJsonObject result = decode(raw.body).toObject();
    emit documentsChanged(org);
    co_return result;
}

QCoro::Task<QByteArray> Api::download(QString path) {
    // path is taken as given after the base address, not built with orgPath.
    const Raw raw = co_await transfer(network().get(makeRequest(baseAddress_ + path, headers(false))));
    if (raw.status >= 400) throw failureWithStatus(raw.status, "Downloaden mislukt", "Download failed", "فشل التنزيل");
    co_return raw.body;
}

QCoro::Task<QByteArray> Api::original(QString org, QString document) {
    const Raw raw = co_await transfer(network().get(makeRequest(
        baseAddress_ + orgPath(org, u"/documents/") + segment(document), headers(false))));
    // Every failure status gets the same fixed text, with no status in it.
    if (raw.status >= 400) throw failure(l10n::t(l10n::key::originalInvoiceFailed));
    co_return raw.body;
}

// Items that are not objects are dropped, and an answer without "items" gives an empty list.
QCoro::Task<QList<QJsonObject>> Api::handoverEvidence(QString org) {
    const QJsonValue response = co_await request(orgPath(org, u"/handover-evidence"));
    QList<QJsonObject> items;
    for (const auto& item : response.toObject().value(QStringLiteral("items")).toArray())
        if (item.isObject()) items.append(item.toObject());
    co_return items;
}

QCoro::Task<QJsonObject> Api::uploadHandoverEvidence(QString org, QByteArray bytes, QString name, QString kind,
                                                      QString status) {
    const std::string kindText = kind.toStdString();
    const std::string nameText = name.toStdString();
    // A file counts as CSV when its kind allows CSV and its name ends in .csv, in any case. A CSV
    // is held to kCsvEvidenceLimit and anything else to kEvidenceLimit; the content check then
    // looks at the bytes, name and kind together.
    const bool csv = allowsCsvEvidence(kindText) && name.toLower().endsWith(QLatin1String(".csv"));
    const bool xml = allowsXmlEvidence(kindText) && name.toLower().endsWith(QLatin1String(".xml"));
    if (bytes.size() > static_cast<qsizetype>(csv ? kCsvEvidenceLimit : kEvidenceLimit)) {
        throw failure(csv ? l10n::tr("Csv is groter dan 2 MB", "CSV exceeds 2 MB", "ملف CSV أكبر من 2 ميغابايت")
                          : l10n::tr("Bestand is groter dan 10 MB", "File exceeds 10 MB", "الملف أكبر من 10 ميغابايت"));
    }
    if (!supportedHandoverFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), nameText,
                               kindText)) {
        throw failure(l10n::tr("Kies een pdf, afbeelding of ondersteund csv- of xml-bestand",
                         "Choose a PDF, image or supported CSV/XML file",
                         "اختر ملف PDF أو صورة أو ملف CSV/XML مدعومًا"));
    }
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto textPart = [](const QString& field, const QString& value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + field + "\"");
        part.setBody(value.toUtf8());
        return part;
    };
    multipart->append(textPart(QStringLiteral("kind"), kind));
    multipart->append(textPart(QStringLiteral("status"), status));
    // The kind and status parts go before the file. The file's type follows the same tests as the
    // limit: text/csv, then application/xml, else octet-stream.
    multipart->append(filePart(name, csv ? "text/csv" : xml ? "application/xml" : "application/octet-stream", bytes));
    const Raw raw = co_await transfer(
        network().post(makeRequest(baseAddress_ + orgPath(org, u"/handover-evidence"), headers(false)),
                       multipart),
        multipart);
    if (raw.status >= 400) throw failureWithStatus(raw.status, "Opslaan mislukt", "Could not save", "تعذر الحفظ");
    const QJsonObject stored = decode(raw.body).toObject();
    emit documentsChanged(org);
    co_return stored;
}

QCoro::Task<Api::File> Api::handoverOriginal(QString org, QString evidence) {
    const Raw raw = co_await transfer(network().get(makeRequest(
        baseAddress_ + orgPath(org, u"/handover-evidence/") + segment(evidence), headers(false))));
    if (raw.status >= 400) throw failure(l10n::tr("Bestand kon niet worden geopend", "Could not open file", "تعذر فتح الملف"));
    // A reply larger than kEvidenceLimit is refused only after it has been read in full.
    if (raw.body.size() > static_cast<qsizetype>(kEvidenceLimit))
        throw failure(l10n::tr("Bestand is groter dan 10 MB", "File exceeds 10 MB", "الملف أكبر من 10 ميغابايت"));
    // The type is kept without parameters, so "application/pdf; charset=binary" gives
    // "application/pdf"; no header at all gives octet-stream.
    QString mime = QString::fromLatin1(raw.contentType.split(';').first()).trimmed();
    if (raw.contentType.isEmpty()) mime = QStringLiteral("application/octet-stream");
    co_return File{raw.body, mime};
}

}  // namespace quorvel
