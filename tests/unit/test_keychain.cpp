// The keychain-backed secure store: whatever the keychain does, secrets never land in a file.
#include "platform/keychain_store.h"
#include "test_helpers.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {
// A keychain that never answers (a locked keyring waiting behind a prompt nobody sees).
class SilentKeychain : public KeychainStore {
public:
    using KeychainStore::KeychainStore;

protected:
    void start(QKeychain::Job&) override {}
};
}  // namespace

class TestKeychain : public QObject {
    Q_OBJECT
    QTemporaryDir home;

    // Every file under the temporary home whose bytes hold `secret`.
    QStringList filesHolding(const QByteArray& secret) const {
        QStringList found;
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret)) found << file.fileName();
        }
        return found;
    }

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        // Anything written "to disk" by the store would land here.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    }

    void keepsTheSessionForTheRunAndNeverInAFile() {
        KeychainStore store(std::chrono::milliseconds(2000));
        const QString secret = "{\"cookie\":null,\"token\":\"s3cr3t-token-value\"}";
        QVERIFY(await(store.write("session:test", secret)));
        QCOMPARE(await(store.read("session:test")).value_or(QString()), secret);
        QVERIFY(filesHolding("s3cr3t-token-value").isEmpty());
        await(store.remove("session:test"));
        QVERIFY(!await(store.read("session:test")).has_value());
    }

    // Calls still waiting on a keychain that does not answer (with all the patience in the world)
    // answer "nothing" as soon as the store goes away or the application quits, so nobody is left
    // waiting on them.
    void waitingCallsAnswerNothingWhenTheStoreGoes() {
        auto store = std::make_unique<SilentKeychain>(std::chrono::hours(1));
        auto read = store->read("session:test");
        auto write = store->write("session:test", "value");
        auto remove = store->remove("session:test");
        QCoreApplication::processEvents();
        store.reset();
        QVERIFY(!await(std::move(read)).has_value());
        QVERIFY(!await(std::move(write)));
        QVERIFY(!await(std::move(remove)));
    }

    void waitingCallsAnswerNothingWhenTheApplicationQuits() {
        SilentKeychain store(std::chrono::hours(1));
        auto read = store.read("session:test");
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();  // says "about to quit" on its way out
        QVERIFY(!await(std::move(read)).has_value());
    }

    // Without a keychain the store keeps entries in memory from the start, never in a file.
    void withoutKeychainTheStoreKeepsMemory() {
        KeychainStore store(std::chrono::hours(1), false);
        QVERIFY(store.memoryOnly());
        QVERIFY(await(store.write("session:test", "s3cr3t-memory-value")));
        QCOMPARE(await(store.read("session:test")).value_or(QString()), QString("s3cr3t-memory-value"));
        QVERIFY(filesHolding("s3cr3t-memory-value").isEmpty());
    }

    void missingEntryIsNone() {
        KeychainStore store(std::chrono::milliseconds(2000));
        QVERIFY(!await(store.read("session:never-written")).has_value());
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "test_keychain.moc"
