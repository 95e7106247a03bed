// The bank against the stand-in service, with a statement of 10,000 entries.
//
// 1. Importing a CAMT.053 file of 10,000 entries as the bank connections page does it: reading the
//    file (time, and the growth of the peak memory while reading) and sending its lines to the
//    service, which stores them in one transaction.
// 2. The real review page with those 10,000 open lines: the load (ask, answer, list built, first
//    paint), one search keystroke (painted), and booking one line: the row goes without the list
//    being reset (the model's resets are counted).
//
//   bank_bench [ENTRIES]
//
// Run it on a release build (QT_QPA_PLATFORM=offscreen by default).
#include "bank/bank_review.h"
#include "bank/statement_import.h"
#include "core/api.h"
#include "core/settings.h"
#include "measure.h"
#include "service_process.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <cstdio>

using namespace quorvel;
using bench::ms;
using bench::status;

namespace {

// A CAMT.053 statement of `count` entries over the first four months of the year.
QByteArray camtOf(int count) {
    static const char* parties[] = {"Drukkerij Letterzet", "Bakkerij Kruim", "Groothandel Vers & Co", "Tankstation De Waaier",
                                    "Webwinkel Kantoorplein", "Bouwmarkt Hamerslag", "Huisbank Zakelijk"};
    static const char* texts[] = {"Factuur", "Order", "Retour bestelling", "Levering", "Abonnement"};
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n<BkToCstmrStmt>\n"
                     "<GrpHdr><MsgId>BENCH</MsgId></GrpHdr>\n<Stmt><Id>BENCH</Id>"
                     "<Acct><Id><IBAN>NL20INGB0001234567</IBAN></Id><Ccy>EUR</Ccy></Acct>\n";
    out.reserve(count * 640 + 1024);
    for (int i = 0; i < count; ++i) {
        const bool in = i % 3 == 0;
        const QDate day = QDate(2026, 1, 1).addDays(i * 120 / count);
        const QByteArray role = in ? "Dbtr" : "Cdtr";
        out += "<Ntry><Amt Ccy=\"EUR\">" + QByteArray::number(1 + (i * 7919) % 250000 / 100.0, 'f', 2) + "</Amt>"
               "<CdtDbtInd>" + (in ? "CRDT" : "DBIT") + "</CdtDbtInd><Sts>BOOK</Sts>"
               "<BookgDt><Dt>" + day.toString(Qt::ISODate).toLatin1() + "</Dt></BookgDt>"
               "<AcctSvcrRef>BENCH-" + QByteArray::number(i + 1) + "</AcctSvcrRef>"
               "<NtryDtls><TxDtls><RltdPties><" + role + "><Nm>" + QByteArray(parties[i % 7]).replace("&", "&amp;") + "</Nm></" +
               role + "><" + role + "Acct><Id><IBAN>NL91ABNA0417164300</IBAN></Id></" + role + "Acct></RltdPties>"
               "<RmtInf><Ustrd>" + texts[i % 5] + " " + QByteArray::number(100000 + i) + "</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>\n";
    }
    out += "</Stmt>\n</BkToCstmrStmt>\n</Document>\n";
    return out;
}

template <class Task>
auto wait(Task&& task) {
    return QCoro::waitFor(std::forward<Task>(task));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 10'000;

    testing::ServiceProcess service;
    settings().useService(service.origin());
    Api api(settings().baseAddress);
    const QByteArray token = service.signIn(QStringLiteral("demo@quorvel.test"));
    api.token = QString::fromUtf8(token);
    const QJsonObject org = service.call(QStringLiteral("GET"), QStringLiteral("/organizations"), {}, token).json.toArray().first().toObject();
    const Business business(api, org);

    // 1. The statement file.
    const QByteArray file = camtOf(entries);
    const qint64 before = status("VmHWM:");
    QElapsedTimer timer;
    timer.start();
    std::atomic<int> done{0};
    bank::Statement statement = bank::readStatement(QStringLiteral("bench.xml"), file, &done);
    const double reading = ms(timer);
    const qint64 peakReading = status("VmHWM:");
    if (statement.error != bank::StatementError::none || statement.lines.size() != entries) {
        std::printf("the file was not read: %s\n", qPrintable(bank::statementProblem(statement).en));
        return 1;
    }
    timer.restart();
    const QJsonObject answer = wait(bank::importStatement(business, QStringLiteral("bench.xml"), statement));
    const double sending = ms(timer);
    std::printf("CAMT.053 file: %d entries, %lld kB\n", entries, static_cast<long long>(file.size() / 1024));
    std::printf("import: read %.1f ms, sent and stored %.1f ms (%lld added); peak memory %lld kB, %+lld kB while reading\n",
                reading, sending, static_cast<long long>(answer.value(QStringLiteral("added")).toInteger()),
                static_cast<long long>(peakReading), static_cast<long long>(peakReading - before));
    statement = {};

    // 2. The review page.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new BankReviewPage(business);
    layout->addWidget(page);
    window.resize(1320, 860);
    timer.restart();
    window.show();
    auto* list = page->findChild<QListView*>(QStringLiteral("openLines"));
    while (page->model()->total() < entries) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    list->viewport()->repaint();
    std::printf("review page: %d open lines; load (ask, answer, list built, first paint) %.1f ms\n", page->model()->total(),
                ms(timer));

    auto* search = page->findChild<QLineEdit*>(QStringLiteral("searchLines"));
    timer.restart();
    search->setText(QStringLiteral("f"));
    list->viewport()->repaint();
    const double first = ms(timer);
    timer.restart();
    search->setText(QStringLiteral("factuur 1001"));
    list->viewport()->repaint();
    const double narrowing = ms(timer);
    const int kept = page->model()->rowCount();
    timer.restart();
    search->setText(QString());
    list->viewport()->repaint();
    std::printf("search keystroke: first letter %.1f ms, narrowing %.1f ms (%d lines), cleared %.1f ms\n", first, narrowing,
                kept, ms(timer));

    // Booking one line as the sheet does: the service books it, the row goes, the side lists are read.
    int resets = 0;
    QObject::connect(page->model(), &QAbstractItemModel::modelReset, &app, [&] { ++resets; });
    const QJsonObject line = page->model()->line(0);
    const bool in = line.value(QStringLiteral("amount_cents")).toInteger() >= 0;
    const QJsonObject choice{{QStringLiteral("category"), in ? QStringLiteral("CASH_DEPOSIT") : QStringLiteral("EXPENSE")}};
    timer.restart();
    const std::optional<QString> failed = wait(page->book(line, choice));
    const double booking = ms(timer);
    timer.restart();
    page->booked(line.value(QStringLiteral("id")).toString());
    list->viewport()->repaint();
    const double removed = ms(timer);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    std::printf("booking one line: service %.1f ms%s, row out and painted %.2f ms, %d lines left, list reset %d×\n",
                booking, failed ? " (refused)" : "", removed, page->model()->total(), resets);
    std::printf("memory: peak %lld kB, now %lld kB\n", static_cast<long long>(status("VmHWM:")),
                static_cast<long long>(status("VmRSS:")));
    api.close();
    return 0;
}
