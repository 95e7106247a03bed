#include "books/period_loader.h"

#include "core/api.h"

namespace quorvel {

PeriodLoader::PeriodLoader(Fetch fetch, QObject* parent) : QObject(parent), fetch_(std::move(fetch)) {}

PeriodLoader::PeriodLoader(Api& api, Path path, QObject* parent)
    : PeriodLoader(
          [api = &api, path = std::move(path)](BookPeriod period) { return api->request(path(period)); }, parent) {}

void PeriodLoader::start() {
    if (started_) return;
    started_ = true;
    connect(&bookPeriod(), &Notifier::changed, this, [this] { load(); });
    load();
}

Job PeriodLoader::load() {
    const quint64 mine = ++latest_;
    const BookPeriod period = bookPeriod().value();
    // The fetch is kept in this frame: it must outlive the call it started, also when the loader goes.
    const Fetch fetch = fetch_;
    loading_ = true;
    emit changed();
    try {
        QJsonValue value = co_await fetch(period);
        // Only the newest load answers; an older one that ends later is dropped.
        if (mine != latest_) co_return;
        data_ = std::move(value);
        ++dataVersion_;
        dataPeriod_ = period;
        error_ = nullptr;
    } catch (const std::exception& failure) {
        if (mine != latest_) co_return;
        error_ = errorTextLater(failure);  // earlier data stays
    }
    loading_ = false;
    emit changed();
}

}  // namespace quorvel
