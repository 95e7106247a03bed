// Loads a book for the selected period, and again whenever the period changes: the load pattern
// (ui/load.h) with the selected period as its source. Loads may overlap (two quick period
// changes): only the newest load sets the data or the error, so an older period's answer never
// lands under a newer period. A failure keeps the earlier data.
#pragma once

#include "books/book_period.h"
#include "ui/load.h"

#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

class Api;

class PeriodLoader : public Loader {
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
    // A load runs, or none has ended yet.
    bool loading() const { return running() || waiting(); }

private:
    Fetch fetch_;
    bool started_ = false;
    std::optional<QJsonValue> data_;
    quint64 dataVersion_ = 0;
    BookPeriod dataPeriod_;
};

}  // namespace quorvel
