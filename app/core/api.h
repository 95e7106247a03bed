// The client of the Quorvel service: builds each request, carries the signed-in session (cookie and
// bearer token), keeps it in the secure store between runs, and turns failures into ApiError.
#pragma once

#include "core/l10n.h"
#include "core/network.h"
#include "core/platform.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace quorvel {

// A failure status of a JSON call. what() is the explanation in the user's language at the time of
// the failure; explanation() gives it in the language of the moment.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, QString serverCode, const QString& text, QString path = {});
    int status;
    QString serverCode;  // the body's "message" when it is a text, else ""
    QString path;        // the path of the call that failed
    QString text() const { return QString::fromUtf8(what()); }
    QString explanation() const;
};

// A failure the client itself finds (a rule of a form, an answer of the wrong shape), with its text
// in three forms.
class Problem : public std::runtime_error {
public:
    explicit Problem(l10n::Text text);
    l10n::Text text;
};

// The text form of any failure as screens show it: "Exception: " and the message.
QString errorText(const std::exception& error);
// The same text, made again in the language of the moment each time the result is called: a
// failure shown on screen follows a language switch.
std::function<QString()> errorTextLater(const std::exception& error);

// The "message" member of an error body, or "" when the body is no JSON object with a text there.
QString serverCode(const QByteArray& body);


class Api : public QObject {
    Q_OBJECT
public:
    // A client of the service at `baseAddress` (the API base); every request names `origin` (the
    // service's web origin) as its "Origin". Both are fixed for the client's life.
    Api(QString baseAddress, QString origin, QObject* parent = nullptr);
    // The same with the web origin of the settings as they are now.
    explicit Api(QString baseAddress, QObject* parent = nullptr);
    ~Api() override;

    using Headers = QList<QPair<QByteArray, QByteArray>>;

    QCoro::Task<QJsonValue> request(QString path, QString method = QStringLiteral("GET"),
                                    std::optional<QJsonObject> body = std::nullopt);
    Headers headers(bool json = true) const;

    QCoro::Task<bool> restoreSession();
    QCoro::Task<> saveSession();
    QCoro::Task<> clearSession();

    QCoro::Task<QJsonObject> upload(QString org, PickedFile file);
    // One file of any kind to the smart upload, which files it by its content; `progress` hears of
    // the bytes sent (sent, total). A refusal fails with an ApiError carrying the status and the
    // service's code, whose text is "This file could not be saved (status).".
    QCoro::Task<QJsonObject> smartUpload(QString org, PickedFile file,
                                         std::function<void(qint64, qint64)> progress = {});
    QCoro::Task<QByteArray> download(QString path);
    QCoro::Task<QByteArray> original(QString org, QString document);
    QCoro::Task<QList<QJsonObject>> handoverEvidence(QString org);
    QCoro::Task<QJsonObject> uploadHandoverEvidence(QString org, QByteArray bytes, QString name, QString kind,
                                                    QString status);
    struct File {
        QByteArray bytes;
        QString mime;
    };
    QCoro::Task<File> handoverOriginal(QString org, QString evidence);

    // An answer's body as the JSON value it holds, bare scalars included, read in one parse; an
    // empty or broken body fails.
    static QJsonValue decode(const QByteArray& body);

    // An id put into a path: percent-encoded as one path segment.
    static QString segment(const QString& id);
    // "/organizations/{org}" and `rest`: where everything of one business lives on the service.
    static QString orgPath(const QString& org, QStringView rest = {});

    QString baseAddress() const { return baseAddress_; }
    QString origin() const { return origin_; }
    QString sessionKey() const { return QStringLiteral("session:") + baseAddress_; }
    // Closes the pooled connections (the root does this when it goes away).
    void close();

    bool remember = true;
    std::optional<QString> cookie;
    std::optional<QString> token;

signals:
    // A document or piece of evidence was stored for the business (the archive lists it).
    void documentsChanged(const QString& org);

private:
    QString baseAddress_;
    QString origin_;
};

}  // namespace quorvel
