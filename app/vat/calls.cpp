/*
 * Wraps a business's "/vat-extra" endpoints as coroutines. extras() creates four read tasks, two
 * per quarter and two not, before awaiting any of them, then awaits them in order into one Extras.
 * The two POST calls send small JSON bodies and discard the answer.
 */
#include "vat/calls.h"

#include "core/api.h"

namespace quorvel::vat {

namespace {

// Business is taken by value, so the coroutine keeps its own copy across the suspension. An answer
// that is not an object turns into an empty QJsonObject.
QCoro::Task<QJsonObject> read(Business business, QString tail) {
    const QJsonValue answer = co_await business.api().request(business.path(u"/vat-extra") + tail);
    co_return answer.toObject();
}

}  // namespace

QCoro::Task<Extras> extras(Business business, QString quarterDay) {
    // The quarter day goes through Api::segment before it becomes part of a path. Only the ICP and
    // OSS reads are per quarter; KOR and corrections take no day.
    const QString day = Api::segment(quarterDay);
    auto icp = read(business, QStringLiteral("/icp/") + day);
    auto oss = read(business, QStringLiteral("/oss/") + day);
    auto kor = read(business, QStringLiteral("/kor"));
    auto corrections = read(business, QStringLiteral("/corrections"));
    Extras extras;
    // All four tasks were created above, and they are awaited in creation order, each into its own
    // field.
    extras.icp = co_await std::move(icp);
    extras.oss = co_await std::move(oss);
    extras.kor = co_await std::move(kor);
    extras.corrections = co_await std::move(corrections);
    co_return extras;
}

QCoro::Task<> correctionSent(Business business, QJsonValue filingId) {
    const QJsonObject body{{QStringLiteral("filingId"), filingId}, {QStringLiteral("method"), QStringLiteral("SUPPLETIE")}};
    co_await business.api().request(business.path(u"/vat-extra/corrections"), QStringLiteral("POST"), body);
}

QCoro::Task<> registerKor(Business business, QString startsOn, QString reference) {
    const QJsonObject body{{QStringLiteral("startsOn"), startsOn}, {QStringLiteral("reference"), reference}};
    co_await business.api().request(business.path(u"/vat-extra/kor"), QStringLiteral("POST"), body);
}

}  // namespace quorvel::vat
