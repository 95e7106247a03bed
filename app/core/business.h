// The business a page works for: the client, the business's record as the service gave it, and the
// paths of its resources. A small value, copied into each page of the business.
//
//     TeamPage(Business business, QWidget* parent = nullptr);
//     co_await business_.api().request(business_.path(u"/members"));
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringView>

namespace quorvel {

class Api;

class Business {
public:
    Business(Api& api, QJsonObject record);

    Api& api() const { return *api_; }
    const QJsonObject& record() const { return record_; }
    // The record's "id" as text, "" when it has none.
    const QString& id() const { return id_; }
    // The user's role in the business ("OWNER", "MANAGER", "ACCOUNTANT", …).
    QString role() const;
    bool owner() const;
    QString name() const;
    bool demo() const;
    // A personal trial workspace, not a business.
    bool personal() const;
    // "/organizations/<id>" and the tail; the id is percent-encoded, so it never adds a path segment.
    QString path(QStringView tail = {}) const;

private:
    Api* api_;
    QJsonObject record_;
    QString id_;
};

}  // namespace quorvel
