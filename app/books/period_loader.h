// Loads a book for the selected period, and again whenever the period changes. Loads may overlap
// (two quick period changes): only the newest load sets the data or the error, so an older period's
// answer never lands under a newer period. No widgets here.
#pragma once

#include "books/book_period.h"

#include <QJsonValue>
#include <QObject>
#include <QString>

#include "ui/job.h"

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
    Job load();

    const std::optional<QJsonValue>& data() const { return data_; }
    // Counts the data that arrived: content built from the data is built again when it changes.
    quint64 dataVersion() const { return dataVersion_; }
    // The period the data belongs to.
    const BookPeriod& dataPeriod() const { return dataPeriod_; }
    // The failure of the last load as text (in the language of the moment); "" after a success.
    QString error() const { return error_ ? error_() : QString(); }
    bool loading() const { return loading_; }

signals:
    void changed();

private:
    Fetch fetch_;
    bool started_ = false;
    quint64 latest_ = 0;
    std::optional<QJsonValue> data_;
    quint64 dataVersion_ = 0;
    BookPeriod dataPeriod_;
    std::function<QString()> error_;
    bool loading_ = true;
};

}  // namespace quorvel
