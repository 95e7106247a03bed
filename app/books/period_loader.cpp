#include "books/period_loader.h"

#include "core/api.h"

namespace quorvel {

PeriodLoader::PeriodLoader(Fetch fetch, QObject* parent) : Loader(parent), fetch_(std::move(fetch)) {}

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
    const BookPeriod period = bookPeriod().value();
    // The fetch is kept in this frame: it must outlive the call it started, also when the loader goes.
    const Fetch fetch = fetch_;
    const auto keep = [this, period](QJsonValue value) {
        data_ = std::move(value);
        ++dataVersion_;
        dataPeriod_ = period;
    };
    co_await run(fetch(period), keep);
}

}  // namespace quorvel
