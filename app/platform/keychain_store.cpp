#include "keychain_store.h"

#include "ui/completion.h"

#include <QTimer>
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

// Runs a job; a keychain that does not answer within `patience` (a locked keyring can wait behind
// a prompt) counts as failed. The job is released once it has finished, whenever that is. The job
// may also finish at once, inside start().
template <class JobType>
QCoro::Task<std::optional<Outcome>> runJob(JobType* job, std::chrono::milliseconds patience) {
    Completion<std::optional<Outcome>> outcome;
    QObject::connect(job, &QKeychain::Job::finished, job, [job, outcome]() mutable {
        Outcome result{job->error(), {}};
        if constexpr (std::is_same_v<JobType, QKeychain::ReadPasswordJob>) result.text = job->textData();
        outcome.complete(result);
        job->deleteLater();
    });
    QTimer::singleShot(patience, QCoreApplication::instance(), [outcome]() mutable { outcome.complete(std::nullopt); });
    job->start();
    co_return co_await outcome;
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
