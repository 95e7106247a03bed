// A statement file imported on the bank connections page against the stand-in service: picked, a
// broken one refused with its line and nothing stored, a good one stored, and the same file dropped
// on the page again recognised line by line, so that the review page shows each line once.
#include "bank/bank_connections.h"
#include "bank/bank_review.h"
#include "core/json.h"
#include "screen_session.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Stands in for the platform's file picker: single-file and image picks always come back empty,
// while pickFiles records the extensions the page offered and hands back whatever the test last
// put in `files`, so each click on the import button imports exactly those files.
class PickingFiles : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PickedFile>> pickImage() override { co_return std::nullopt; }
    QCoro::Task<QList<PickedFile>> pickFiles(QStringList offered) override {
        extensions = offered;
        co_return files;
    }
    QList<PickedFile> files;
    QStringList extensions;
};

// Three lines of May in MT940, the bank's reference on each.
const QByteArray kStatement = ":20:STMT2605\r\n"
                              ":25:NL20INGB0001234567EUR\r\n"
                              ":28C:00005\r\n"
                              ":60F:C260501EUR1000,00\r\n"
                              ":61:2605040504D242,00NTRF//ING-7781\r\n"
                              ":86:/NAME/Drukkerij Letterzet/IBAN/NL91ABNA0417164300/REMI/USTD//Factuur 2026-118\r\n"
                              ":61:2605060506C150,00NTRF//ING-7782\r\n"
                              ":86:/NAME/Bakkerij Kruim/IBAN/NL02ABNA0123456789/REMI/USTD//Order 55\r\n"
                              ":61:2605070507D12,50NTRF//ING-7783\r\n"
                              ":86:/NAME/Kantoorboekhandel Pen & Blad/REMI/USTD//Printerpapier\r\n"
                              ":62F:C260531EUR895,50\r\n";

}  // namespace

class TestBankImport : public QObject, ScreenSession {
    Q_OBJECT

    PickingFiles* picker = nullptr;
    QJsonObject org;
    QByteArray bearer;
    // Holds the files written for drops, because a drop carries only a local-file URL and the page
    // reads the file from disk.
    QTemporaryDir dir;

    QString base() const { return "/organizations/" + js::text(org, "id"); }
    // The open lines the service holds whose description holds `part`.
    int held(const QString& part) const {
        int n = 0;
        for (const QJsonValue& v : service->call("GET", base() + "/bank/transactions?status=OPEN", {}, bearer).json.toArray())
            n += js::str(v.toObject(), "description").contains(part);
        return n;
    }
    int openCount() const { return service->call("GET", base() + "/bank/transactions?status=OPEN", {}, bearer).json.toArray().size(); }

    // The drag-enter is sent first and must be accepted, because a widget only receives a drop
    // after accepting the enter; the drop then goes to the same point with the same data.
    void drop(QWidget* page, const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file.fileName())});
        QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page, &event);
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }

    // The clock is pinned and the picker installed before any page exists; the bearer from signIn
    // also becomes the api token, so the page's calls and the test's direct calls act as the same
    // user on the first organisation.
    void init() {
        startSession(false);
        service->pinClock("2026-05-10T10:00:00Z");
        picker = install(platform().files_, new PickingFiles);
        bearer = service->signIn("demo@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        org = service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject();
    }
    // The event loop is turned a few times so deferred deletions and pending events of the closed
    // pages run before the next test starts.
    void cleanup() {
        endSession();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    void importPickedThenDroppedAgain() {
        auto* page = new BankConnections(Business(*api, org));
        stack = showOnStack(window, new QWidget, 900, 900);
        stack->push(page);
        auto* choose = page->findChild<QPushButton*>("importStatement");
        QTRY_VERIFY(choose->isVisible() && choose->isEnabled());
        // The demo data already holds open lines, so every count below is taken relative to this
        // one.
        const int before = openCount();
        auto* status = page->findChild<QLabel*>("importStatus");

        // A broken file: refused with its line, nothing stored.
        QByteArray broken = kStatement;
        broken.replace(":61:2605070507D12,50", ":61:2605070532D12,50");
        picker->files = {PickedFile{"mei.sta", broken}};
        QTest::mouseClick(choose, Qt::LeftButton);
        QTRY_COMPARE(shown(page->findChild<MessageLine*>("errorLine")), QString("Exception: A date cannot be read (line 9)."));
        QVERIFY(picker->extensions.contains("sta") && picker->extensions.contains("xml"));
        // The whole file is refused: the two readable lines are not stored either, and the status
        // line stays hidden.
        QVERIFY(!status->isVisible());
        QCOMPARE(openCount(), before);

        // The good file: three new lines.
        picker->files = {PickedFile{"mei.sta", kStatement}};
        QTest::mouseClick(choose, Qt::LeftButton);
        QTRY_COMPARE(shown(status), QString("mei.sta: 3 new, 0 already here."));
        QVERIFY(!page->findChild<QProgressBar*>("importProgress")->isVisible());
        QCOMPARE(openCount(), before + 3);
        QCOMPARE(held("Factuur 2026-118"), 1);

        // The same file dropped on the page: recognised, nothing stored twice.
        drop(page, "mei-opnieuw.sta", kStatement);
        QTRY_COMPARE(shown(status), QString("mei-opnieuw.sta: 0 new, 3 already here."));
        QCOMPARE(openCount(), before + 3);
        QCOMPARE(held("Factuur 2026-118"), 1);

        // The review page lists each once.
        auto* review = new BankReviewPage(Business(*api, org));
        stack->push(review);
        // Three more than at the start shows the second import added no duplicate rows to the
        // review list.
        QTRY_COMPARE(review->model()->total(), before + 3);
    }
};

QTEST_MAIN(TestBankImport)
#include "test_bank_import.moc"
