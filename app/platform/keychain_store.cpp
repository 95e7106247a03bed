#include "platform/keychain_store.h"

#include "core/completion.h"

#include <QCoreApplication>
#include <QTimer>
#include <qt6keychain/keychain.h>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <QDBusConnection>
#endif

#include <functional>
#include <vector>

namespace quorvel {

namespace {

const QString kService = QStringLiteral("Quorvel");

// How a keychain job ended for the caller.
struct Answer {
    enum Kind { Finished, TimedOut, Dropped };
    Kind kind = Dropped;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

}  // namespace

// What the store's calls share with it, and keep while they run: a call may outlive the store.
struct KeychainStore::Shared {
    bool gone = false;  // the store itself was destroyed
    bool memoryOnly = false;
    MemorySecureStore memory;
    std::vector<Completion<Answer>> waiting;
    QMetaObject::Connection quitting;

    // Every call still waiting on the keychain answers "nothing".
    void dropWaiting() {
        for (auto& call : std::exchange(waiting, {})) call.complete(Answer{});
    }
};

namespace {

template <class JobType>
JobType* makeJob(const QString& key) {
    // Owned by the application until it finishes: a job the keychain never answers is released
    // with the application, not leaked.
    auto* job = new JobType(kService, QCoreApplication::instance());
    job->setAutoDelete(false);
    job->setInsecureFallback(false);  // never a plain file
    job->setKey(key);
    return job;
}

// Runs a job; a keychain that does not answer within `patience` (a locked keyring can wait behind
// a prompt) counts as failed. The job is released once it has finished, whenever that is; it may
// also finish at once, inside start().
template <class JobType>
QCoro::Task<Answer> runJob(std::shared_ptr<KeychainStore::Shared> shared, JobType* job,
                           std::chrono::milliseconds patience, std::function<void(QKeychain::Job&)> start) {
    Completion<Answer> answer;
    shared->waiting.push_back(answer);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, answer]() mutable {
        Answer result{Answer::Finished, job->error(), {}};
        if constexpr (std::is_same_v<JobType, QKeychain::ReadPasswordJob>) result.text = job->textData();
        answer.complete(result);
        job->deleteLater();
    });
    QTimer::singleShot(patience, QCoreApplication::instance(),
                       [answer]() mutable { answer.complete(Answer{Answer::TimedOut}); });
    start(*job);
    Answer result = co_await answer;
    std::erase_if(shared->waiting, [](const Completion<Answer>& call) { return call.done(); });
    co_return result;
}

bool dropped(const Answer& answer, const KeychainStore::Shared& shared) {
    return answer.kind == Answer::Dropped || shared.gone;
}

}  // namespace

KeychainStore::KeychainStore(std::chrono::milliseconds patience, bool keychain)
    : patience_(patience), shared_(std::make_shared<Shared>()) {
    shared_->memoryOnly = !keychain;
    if (auto* app = QCoreApplication::instance()) {
        shared_->quitting = QObject::connect(app, &QCoreApplication::aboutToQuit,
                                             [weak = std::weak_ptr<Shared>(shared_)] {
                                                 if (const auto shared = weak.lock()) shared->dropWaiting();
                                             });
    }
}

KeychainStore::~KeychainStore() {
    QObject::disconnect(shared_->quitting);
    shared_->gone = true;
    shared_->dropWaiting();
}

void KeychainStore::start(QKeychain::Job& job) { job.start(); }

bool KeychainStore::memoryOnly() const { return shared_->memoryOnly; }

bool KeychainStore::keychainReachable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Without an address the bus library would try to start a bus of its own, which can take
    // seconds; no address means no session bus here.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return false;
    return QDBusConnection::sessionBus().isConnected();
#else
    return true;
#endif
}

// The coroutines below keep their own reference to the shared part and never touch the store
// after a co_await: the store may be gone by then.

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key) {
    const auto shared = shared_;
    if (shared->memoryOnly) co_return co_await shared->memory.read(key);
    const Answer answer = co_await runJob(shared, makeJob<QKeychain::ReadPasswordJob>(key), patience_, starter());
    if (dropped(answer, *shared)) co_return std::nullopt;
    if (answer.kind == Answer::Finished && answer.error == QKeychain::NoError) co_return answer.text;
    if (answer.kind == Answer::Finished && answer.error == QKeychain::EntryNotFound) co_return std::nullopt;
    shared->memoryOnly = true;
    co_return co_await shared->memory.read(key);
}

QCoro::Task<bool> KeychainStore::write(QString key, QString value) {
    const auto shared = shared_;
    if (!shared->memoryOnly) {
        auto* job = makeJob<QKeychain::WritePasswordJob>(key);
        job->setTextData(value);
        const Answer answer = co_await runJob(shared, job, patience_, starter());
        if (dropped(answer, *shared)) co_return false;
        if (answer.kind == Answer::Finished && answer.error == QKeychain::NoError) co_return true;
        shared->memoryOnly = true;
    }
    co_return co_await shared->memory.write(key, value);
}

QCoro::Task<bool> KeychainStore::remove(QString key) {
    const auto shared = shared_;
    co_await shared->memory.remove(key);
    if (shared->memoryOnly) co_return true;
    const Answer answer = co_await runJob(shared, makeJob<QKeychain::DeletePasswordJob>(key), patience_, starter());
    if (dropped(answer, *shared)) co_return false;
    co_return answer.kind == Answer::Finished &&
              (answer.error == QKeychain::NoError || answer.error == QKeychain::EntryNotFound);
}

}  // namespace quorvel
