#include "keychain_store.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace quorvel {

namespace {

const QString kService = QStringLiteral("Quorvel");

template <class JobType>
JobType* makeJob(const QString& key) {
    auto* job = new JobType(kService);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);  // never a plain file
    job->setKey(key);
    return job;
}

// Runs a job; a keychain that does not answer within `patience` (a locked keyring can wait behind
// a prompt) counts as failed. The job is released once it has finished, whenever that is.
struct Outcome {
    QKeychain::Error error;
    QString text;
};

template <class JobType>
QCoro::Task<std::optional<Outcome>> runJob(JobType* job, std::chrono::milliseconds patience) {
    QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, patience);
    if (!finished) co_return std::nullopt;
    // Still alive here: deleteLater runs on the next turn of the event loop.
    Outcome outcome{job->error(), {}};
    if constexpr (std::is_same_v<JobType, QKeychain::ReadPasswordJob>) outcome.text = job->textData();
    co_return outcome;
}

}  // namespace

KeychainStore::KeychainStore(std::chrono::milliseconds patience) : patience_(patience) {}

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key) {
    if (memoryOnly_) co_return co_await memory_.read(key);
    const auto outcome = co_await runJob(makeJob<QKeychain::ReadPasswordJob>(key), patience_);
    if (outcome && outcome->error == QKeychain::NoError) co_return outcome->text;
    if (outcome && outcome->error == QKeychain::EntryNotFound) co_return std::nullopt;
    memoryOnly_ = true;
    co_return co_await memory_.read(key);
}

QCoro::Task<bool> KeychainStore::write(QString key, QString value) {
    if (!memoryOnly_) {
        auto* job = makeJob<QKeychain::WritePasswordJob>(key);
        job->setTextData(value);
        const auto outcome = co_await runJob(job, patience_);
        if (outcome && outcome->error == QKeychain::NoError) co_return true;
        memoryOnly_ = true;
    }
    co_return co_await memory_.write(key, value);
}

QCoro::Task<bool> KeychainStore::remove(QString key) {
    co_await memory_.remove(key);
    if (memoryOnly_) co_return true;
    auto* job = makeJob<QKeychain::DeletePasswordJob>(key);
    const auto outcome = co_await runJob(job, patience_);
    co_return outcome && (outcome->error == QKeychain::NoError || outcome->error == QKeychain::EntryNotFound);
}

}  // namespace quorvel
