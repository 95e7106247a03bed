// Loads a book for the selected period, and again whenever the period changes. Loads may overlap
// (two quick period changes): only the newest load sets the data or the error, so an older period's
// answer never lands under a newer period. No widgets here.
#pragma once

#include "book_period.h"

#include <QJsonValue>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

class Api;

class PeriodLoader : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<QJsonValue>(BookPeriod)>;
    using Path = std::function<QString(const BookPeriod&)>;

    explicit PeriodLoader(Fetch fetch, QObject* parent = nullptr);
    // GETs the path for the period from the service.
    PeriodLoader(Api& api, Path path, QObject* parent = nullptr);

    // Starts observing the selected period and loads (the page's first display).
    void start();
    // Loads the selected period now (also after a page opened from the book was closed).
    QCoro::Task<> load();

    const std::optional<QJsonValue>& data() const { return data_; }
    // The period the data belongs to.
    const BookPeriod& dataPeriod() const { return dataPeriod_; }
    // The failure of the last load as text, while its data is older or missing; "" otherwise.
    QString error() const { return error_; }
    bool loading() const { return loading_; }

signals:
    void changed();

private:
    Fetch fetch_;
    bool started_ = false;
    quint64 latest_ = 0;
    std::optional<QJsonValue> data_;
    BookPeriod dataPeriod_;
    QString error_;
    bool loading_ = true;
};

}  // namespace quorvel
