// The keychain-backed secure store: whatever the keychain does, secrets never land in a file.
#include "platform/keychain_store.h"
#include "test_helpers.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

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

    void missingEntryIsNone() {
        KeychainStore store(std::chrono::milliseconds(2000));
        QVERIFY(!await(store.read("session:never-written")).has_value());
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "test_keychain.moc"
