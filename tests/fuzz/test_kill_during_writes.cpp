// The service killed outright (SIGKILL) while writers stream journal entries into it, then started
// again on the same database file: every entry it acknowledged (201) is there, as sent, and the
// file passes SQLite's integrity check. Three rounds on one file, killed at different depths.
#include "service_child.h"

#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using json = nlohmann::json;
using quorvel::reliability::ServiceChild;

namespace {

// Given to the service as --demo-password and sent by signIn; the two must match for any round to
// sign in.
const std::string kPassword = "pw-test-123456";

// Every start, restarts included, gets the same database file and seed, so each round opens the
// file the previous round was killed on.
std::vector<std::string> serviceArguments(const std::string& db) {
    return {"--db", db, "--seed", "test", "--kdf-iterations", "1000", "--demo-password", kPassword};
}

// Today's date in UTC, formatted as YYYY-MM-DD, used as the date of every journal entry.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

struct Session {
    std::string token;
    std::int64_t org = 0;
};

// Logs in, then lists the businesses; any missing or non-200 answer returns an empty Session (no
// token, org 0), which the caller rejects.
Session signIn(int port) {
    httplib::Client client("127.0.0.1", port);
    const auto login = client.Post("/pilot-api/auth/login",
                                   json{{"identifier", "demo@quorvel.test"}, {"password", kPassword}}.dump(),
                                   "application/json");
    if (!login || login->status != 200) return {};
    Session session{json::parse(login->body).value("token", ""), 0};
    const auto orgs = client.Get("/pilot-api/organizations", {{"Authorization", "Bearer " + session.token}});
    if (!orgs || orgs->status != 200) return {};
    // Parsing without exceptions leaves a discarded value on a bad body, so is_array fails and org
    // stays 0.
    const json list = json::parse(orgs->body, nullptr, false);
    if (list.is_array() && !list.empty()) session.org = list[0].value("id", std::int64_t{0});
    return session;
}

std::string integrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    // sqlite3_close also runs when the open failed, since sqlite3_open_v2 may still hand back a
    // handle that needs closing.
    sqlite3_close(db);
    return result;
}

}  // namespace

class KillDuringWritesTest : public QObject {
    Q_OBJECT

private slots:
    void acknowledgedWritesSurvive() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string db = dir.filePath("books.db").toStdString();
        const std::string day = today();
        // Kept over all three rounds, so each restart also reads back the entries acknowledged
        // before earlier kills.
        std::map<std::int64_t, std::string> acknowledged;  // entry id -> memo, over every round

        // acks starts at zero each round, so the kill comes after 40, then 120, then 250
        // acknowledgements of that round.
        for (int killAfter : {40, 120, 250}) {
            auto service = std::make_unique<ServiceChild>(QUORVEL_SERVICE_PROGRAM, serviceArguments(db));
            const Session session = signIn(service->port());
            QVERIFY2(!session.token.empty() && session.org > 0, "sign-in after the restart failed");
            const std::string path = "/pilot-api/organizations/" + std::to_string(session.org) + "/books/journals";

            std::mutex mutex;
            std::condition_variable enough;
            int acks = 0;
            std::atomic<bool> stop{false};
            std::vector<std::thread> writers;
            for (int w = 0; w < 4; ++w) {
                // Four writers with a client each; the memo holds round, writer and sequence, such
                // as "stroom 40-2-7", so every memo is distinct.
                writers.emplace_back([&, w] {
                    httplib::Client client("127.0.0.1", service->port());
                    client.set_read_timeout(10, 0);
                    for (int n = 0; !stop && n < 10'000; ++n) {
                        const std::string memo = "stroom " + std::to_string(killAfter) + "-" + std::to_string(w) + "-" + std::to_string(n);
                        // Debit and credit are both 100 + n cents, so every entry balances: n = 3
                        // gives 103 cents on each side.
                        const json entry = {{"date", day},
                                            {"memo", memo},
                                            {"lines", {{{"code", "1000"}, {"debitCents", 100 + n}, {"creditCents", 0}},
                                                       {{"code", "8000"}, {"debitCents", 0}, {"creditCents", 100 + n}}}}};
                        const auto reply = client.Post(path, {{"Authorization", "Bearer " + session.token}}, entry.dump(),
                                                       "application/json");
                        if (!reply) return;  // the service is gone
                        if (reply->status != 201) {
                            qWarning("write refused: %d %s", reply->status, reply->body.c_str());
                            return;
                        }
                        std::lock_guard guard(mutex);
                        // An id is recorded only after a 201, under the mutex shared with the
                        // waiting thread, so the map holds only confirmed entries.
                        acknowledged[json::parse(reply->body).value("id", std::int64_t{0})] = memo;
                        if (++acks >= killAfter) enough.notify_all();
                    }
                });
            }
            {
                std::unique_lock guard(mutex);
                enough.wait_for(guard, std::chrono::minutes(2), [&] { return acks >= killAfter; });
            }
            // The kill comes before stop is set, so writers are mid-request when the process dies
            // and end when their request gets no reply.
            service->kill();
            stop = true;
            for (auto& writer : writers) writer.join();
            QVERIFY2(acks >= killAfter, "the writers stopped before the kill");

            // Started again on the same file: every acknowledged entry reads back as sent.
            service = std::make_unique<ServiceChild>(QUORVEL_SERVICE_PROGRAM, serviceArguments(db));
            const Session again = signIn(service->port());
            QVERIFY(!again.token.empty());
            httplib::Client client("127.0.0.1", service->port());
            // A missing entry fails the test at once; a present one must carry the memo that was
            // sent.
            for (const auto& [id, memo] : acknowledged) {
                const auto reply = client.Get(path + "/" + std::to_string(id), {{"Authorization", "Bearer " + again.token}});
                QVERIFY2(reply && reply->status == 200, qPrintable(QString("entry %1 is lost").arg(id)));
                QCOMPARE(json::parse(reply->body).value("memo", ""), memo);
            }
            // The service is stopped before the check so that the file is no longer in use while
            // SQLite inspects it.
            service->stop();
            QCOMPARE(integrityCheck(db), std::string("ok"));
        }
        qInfo("%zu acknowledged entries survived three kills", acknowledged.size());
    }
};

// Runs the test slots without a GUI application.
QTEST_GUILESS_MAIN(KillDuringWritesTest)
#include "test_kill_during_writes.moc"
