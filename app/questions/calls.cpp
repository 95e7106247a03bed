#include "questions/calls.h"

#include "core/api.h"
#include "core/network.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>

#include <memory>
#include <stdexcept>

namespace quorvel::questions {

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

}  // namespace

QCoro::Task<QJsonArray> open(Business business) {
    const QJsonValue list = co_await business.api().request(business.path(u"/questions"));
    co_return list.toArray();
}

QCoro::Task<QJsonObject> answer(Business business, QJsonObject body) {
    const QJsonValue done = co_await business.api().request(business.path(u"/questions/answer"), QStringLiteral("POST"), body);
    co_return done.toObject();
}

QCoro::Task<QJsonObject> hint(Business business, QString key) {
    QJsonObject body;
    body.insert(QStringLiteral("key"), key);
    const QJsonValue answer = co_await business.api().request(business.path(u"/questions/hint"), QStringLiteral("POST"), body);
    co_return answer.toObject();
}

QCoro::Task<QJsonObject> smartUpload(Business business, PickedFile file) {
    Api& api = business.api();
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QString quoted = file.name.isEmpty() ? QStringLiteral("document.jpg") : file.name;
    quoted.replace(QLatin1Char('"'), QLatin1Char('_')).replace(QLatin1Char('\r'), QLatin1Char('_')).replace(QLatin1Char('\n'), QLatin1Char('_'));
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"" + quoted + "\"");
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    part.setBody(file.bytes);
    multipart->append(part);
    QNetworkRequest request = plainRequest(QUrl(api.baseAddress() + business.path(u"/smart-upload")));
    for (const auto& [name, value] : api.headers(false)) request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network().post(request, multipart));
    multipart->setParent(reply.get());
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) throw std::runtime_error(reply->errorString().toStdString());
    const QByteArray body = reply->readAll();
    if (status.toInt() > 399) {
        const QString message = serverCode(body);
        throw std::runtime_error((message.isEmpty() ? QString::number(status.toInt()) : message).toStdString());
    }
    const QJsonDocument document = QJsonDocument::fromJson(body);
    emit api.documentsChanged(business.id());
    co_return document.object();
}

}  // namespace quorvel::questions
