// Shape fuzzing of every registered screen: each load of a screen is answered, through the stand-in
// service's fault hook, with a mutation of the service's real answer, and the screen must neither
// crash (AddressSanitizer and UndefinedBehaviorSanitizer end the run), nor hang, nor show garbage.
// After the loads settled, every case checks:
//   - a load that failed (bytes that are no JSON, a failure status) shows a failure when the screen
//     shows its loads' failures, and none when the load only decorates; the service's own answers
//     (case 0) show none;
//   - no busy indicator still runs;
//   - no visible text shows the text form of a value that is no text ("null", "{…}", "[…]",
//     "1e+300", "nan");
//   - every figure reads as an amount ("€12,50") or "—";
//   - no label renders text of the service as rich text.
// The kept inputs in corpus/screens/ (failures found before) run first, then the random cases.
//
// Environment: QUORVEL_SHAPE_CASES (cases per screen, default 25), QUORVEL_SHAPE_SEED (default: the
// time), QUORVEL_SHAPE_SCREEN (only these screens, comma-separated), QUORVEL_SHAPE_CASE (only this
// case: a replay), QUORVEL_SHAPE_VERBOSE (every case printed), QUORVEL_SHAPE_THEME (with the app's
// style sheet, slower). A failing case prints how to replay it and writes its answer, in the
// corpus's form, to shape-failures/ beside the program.
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "screen_registry.h"
#include "service_process.h"
#include "shape_mutator.h"
#include "test_helpers.h"
#include "ui/load.h"
#include "books/book_period.h"
#include "ui/page_stack.h"
#include "ui/screen.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_SHAPES_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_SHAPES_SANITIZED 1
#endif
#endif
#ifdef QUORVEL_SHAPES_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace quorvel;
using namespace quorvel::fuzz;
using quorvel::testing::ServiceProcess;
using quorvel::testing::filledPath;

namespace {

// What a crash prints: the case that was running.
char runningCase[512] = "no case yet";
[[maybe_unused]] void sayRunningCase() {
    std::fprintf(stderr, "\n== the shape fuzzer died in %s\n", runningCase);
    std::fflush(stderr);
}

#ifndef QUORVEL_SHAPES_SANITIZED
// Without a sanitizer (the release build) a fatal signal names the case, then dies as it would
// have: the default action, re-raised. Only async-signal-safe calls here.
void onFatalSignal(int signal) {
    static const char head[] = "\n== the shape fuzzer died in ";
    (void)!::write(STDERR_FILENO, head, sizeof head - 1);
    (void)!::write(STDERR_FILENO, runningCase, std::strlen(runningCase));
    (void)!::write(STDERR_FILENO, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

void nameTheCaseOnDeath() {
#ifdef QUORVEL_SHAPES_SANITIZED
    __sanitizer_set_death_callback(sayRunningCase);
#else
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, onFatalSignal);
#endif
}

QString env(const char* name, const QString& fallback = {}) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : QString::fromLocal8Bit(value);
}

struct Http {
    int status = 0;
    QByteArray body;
};

Http send(const QString& method, const QUrl& url, const QByteArray& payload = {}, const QByteArray& bearer = {}) {
    static auto* manager = new QNetworkAccessManager;
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Connection", "close");
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!bearer.isEmpty()) request.setRawHeader("Authorization", "Bearer " + bearer);
    QNetworkReply* reply = manager->sendCustomRequest(request, method.toLatin1(), payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Http answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

// The path without its query: what the fault hook matches.
QString hookPath(const QString& path) { return path.left(path.indexOf(QLatin1Char('?'))); }

std::unique_ptr<Api> connected(const ServiceProcess& service) {
    settings().useService(service.origin());
    settings().useAddressLookup(service.origin());
    return std::make_unique<Api>(settings().baseAddress);
}

// One screen under test: its service, its signed-in client and its loads with their seeds.
struct Bench {
    const ScreenEntry& entry;
    ServiceProcess service;
    std::unique_ptr<Api> client;
    Api& api;
    QJsonObject business;
    QStringList paths;      // the loads' paths, filled in
    QList<QJsonValue> seeds;

    explicit Bench(const ScreenEntry& e) : entry(e), client(connected(service)), api(*client) {
        testing::freshSecureStore();
        api.remember = false;
        if (!entry.account.isEmpty()) {
            testing::await(api.request(QStringLiteral("/auth/login"), QStringLiteral("POST"),
                                       QJsonObject{{"identifier", entry.account}, {"password", ServiceProcess::password}}));
            const QJsonArray list = testing::await(api.request(QStringLiteral("/organizations"))).toArray();
            if (!list.isEmpty()) business = list.first().toObject();
        }
        for (const Load& load : entry.loads) {
            const QString path = filledPath(load.path, business);
            paths << path;
            const Http real = send(QStringLiteral("GET"), url(path), {}, bearer());
            if (real.status >= 400 || !readableJson(real.body))
                throw std::runtime_error(QStringLiteral("%1: the stand-in answers %2 with %3")
                                             .arg(entry.name, path)
                                             .arg(real.status)
                                             .toStdString());
            seeds << (load.sample.isUndefined() ? QJsonDocument::fromJson("[" + real.body + "]").array().first() : load.sample);
        }
    }

    QByteArray bearer() const { return api.token.value_or(QString()).toUtf8(); }
    QUrl url(const QString& path) const {
        return QUrl(path.startsWith(QLatin1String("/bzk")) ? service.origin() + path : service.base() + path);
    }

    void fault(const QString& path, int status, const QByteArray& bytes) const {
        const QJsonObject body{{"path", hookPath(path)}, {"method", "GET"}, {"status", status},
                               {"rawHex", QString::fromLatin1(bytes.toHex())}, {"times", 1}};
        send(QStringLiteral("POST"), QUrl(service.origin() + QStringLiteral("/__test/fault")),
             QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // Takes back a mutated answer that the screen did not ask for, so that it cannot reach the next
    // case: it is served once, so one more read of the path takes it if it is still queued.
    void drain(const QString& path) const { send(QStringLiteral("GET"), url(path), {}, bearer()); }
};

bool loadsSettled(QWidget& window) {
    for (auto* reply : network().findChildren<QNetworkReply*>())
        if (!reply->isFinished()) return false;
    for (auto* timer : window.findChildren<QTimer*>())
        if (timer->isActive() && timer->isSingleShot()) return false;
    for (auto* screen : window.findChildren<Screen*>())
        if (screen->busy()) return false;
    for (auto* load : window.findChildren<Loader*>())
        if (load->running()) return false;
    return true;
}

// Waits until nothing is on its way for a few turns of the event loop; false after `ms`.
bool settle(QWidget& window, int ms) {
    QElapsedTimer clock;
    clock.start();
    int calm = 0;
    while (clock.elapsed() < ms) {
        QTest::qWait(2);
        calm = loadsSettled(window) ? calm + 1 : 0;
        if (calm >= 5) return true;
    }
    return false;
}

bool failureVisible(QWidget& window) {
    for (auto* label : window.findChildren<QLabel*>())
        if (label->isVisible() && label->property("role").toString() == QLatin1String("error") && !label->text().isEmpty())
            return true;
    return false;
}

QStringList visibleTexts(const ScreenEntry& entry, QWidget& window) {
    QStringList texts;
    for (auto* label : window.findChildren<QLabel*>())
        if (label->isVisible() && !entry.textForm.contains(label->objectName())) texts << label->text();
    for (auto* button : window.findChildren<QAbstractButton*>())
        if (button->isVisible()) texts << button->text();
    for (auto* edit : window.findChildren<QLineEdit*>())
        if (edit->isVisible()) texts << edit->text();
    for (auto* view : window.findChildren<QAbstractItemView*>()) {
        // A header shares its table's model: the table's cells are read once, through the table.
        if (!view->isVisible() || !view->model() || qobject_cast<QHeaderView*>(view) ||
            entry.textForm.contains(view->objectName()))
            continue;
        const auto* model = view->model();
        for (int row = 0; row < std::min(model->rowCount(), 40); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                texts << model->data(model->index(row, column)).toString();
    }
    return texts;
}

// What the screen shows wrongly now; empty when all is well.
QStringList problems(const ScreenEntry& entry, QWidget& window, bool mutatedLoadFailed, bool failureShown, bool baseline) {
    QStringList found;
    const bool failure = entry.showsFailure ? entry.showsFailure(window) : failureVisible(window);
    if (baseline && failure) found << QStringLiteral("a failure shows with the service's own answers");
    if (mutatedLoadFailed && failureShown && !failure) found << QStringLiteral("the load failed but the screen shows no failure");
    if (mutatedLoadFailed && !failureShown && failure) found << QStringLiteral("a decorating load failed and shows a failure");

    for (auto* bar : window.findChildren<QProgressBar*>())
        if (bar->isVisible() && bar->maximum() == 0)
            found << QStringLiteral("busy indicator %1 still runs").arg(bar->objectName());

    static const QRegularExpression garbage(
        QStringLiteral("\\bnull\\b|\\{\"|\":|\\[\\]|\\{\\}|\\[\\{|\\d[eE][+-]\\d|\\b(nan|inf|NaN|Infinity)\\b"));
    for (const QString& text : visibleTexts(entry, window)) {
        const auto match = garbage.match(text);
        if (match.hasMatch())
            found << QStringLiteral("garbage on screen: \"%1\"").arg(text.mid(std::max<qsizetype>(0, match.capturedStart() - 30), 80));
    }

    static const QRegularExpression money(QStringLiteral("^(—|-?€\\d+,\\d\\d|-?€ [\\d.]+,\\d\\d)$"));
    for (auto* label : window.findChildren<QLabel*>())
        if (label->isVisible() && label->property("role").toString().startsWith(QLatin1String("figure")) &&
            !money.match(label->text()).hasMatch())
            found << QStringLiteral("figure %1 reads \"%2\"").arg(label->objectName(), label->text().left(60));

    for (auto* label : window.findChildren<QLabel*>())
        if (label->isVisible() && label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text()) &&
            label->text().contains(QLatin1String("<img")))
            found << QStringLiteral("label %1 renders the service's text as rich text").arg(label->objectName());
    found.removeDuplicates();
    return found;
}

struct Case {
    int number = 0;
    int load = 0;
    ShapeAnswer answer;
    bool baseline = false;
    QString source;  // "random" or the corpus file
};

const AppLanguage kLanguages[] = {AppLanguage::nl, AppLanguage::en, AppLanguage::ar};

// Runs one case; the problems it shows (a hang is one).
QStringList run(Bench& bench, const Case& c, AppLanguage language) {
    appLanguage().set(language);
    QApplication::setLayoutDirection(language == AppLanguage::ar ? Qt::RightToLeft : Qt::LeftToRight);
    bookPeriod().set(periodFor(QStringLiteral("year")));
    const QString path = bench.paths.at(c.load);
    bench.fault(path, c.answer.status, c.answer.bytes);

    QStringList found;
    {
        auto window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* base = new QWidget;
        auto* stack = new PageStack(base);
        layout->addWidget(stack);
        window->resize(bench.entry.width, 860);
        window->show();
        ScreenContext context{bench.api, bench.service, *stack, bench.business};
        if (QWidget* screen = bench.entry.open(context)) {
            auto* baseLayout = new QVBoxLayout(base);
            baseLayout->setContentsMargins(0, 0, 0, 0);
            baseLayout->addWidget(screen);
        }
        if (!settle(*window, 60000)) {
            found << QStringLiteral("hang: the loads did not settle within 60 s");
        } else {
            // The address register has a client of its own, which reads one JSON document as Qt does
            // (a byte order mark first is fine there).
            const bool readable = path.startsWith(QLatin1String("/bzk"))
                                      ? !QJsonDocument::fromJson(c.answer.bytes).isNull()
                                      : readableJson(c.answer.bytes);
            const bool failed = c.answer.status >= 400 || !readable;
            found = problems(bench.entry, *window, failed, bench.entry.loads.at(c.load).failureShown, c.baseline);
        }
    }
    // Pages closed with their window answer their callers on the next turn.
    QCoreApplication::processEvents();
    bench.drain(path);

    return found;
}

QList<Case> keptCases(const ScreenEntry& entry) {
    QList<Case> cases;
    const QDir dir(QStringLiteral(QUORVEL_SHAPE_CORPUS));
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QJsonObject kept = QJsonDocument::fromJson(file.readAll()).object();
        if (kept.value("screen").toString() != entry.name) continue;
        Case c;
        c.source = name;
        for (qsizetype i = 0; i < entry.loads.size(); ++i)
            if (entry.loads.at(i).path == kept.value("load").toString()) c.load = static_cast<int>(i);
        c.answer.status = kept.value("status").toInt(200);
        c.answer.bytes = QByteArray::fromHex(kept.value("rawHex").toString().toLatin1());
        c.answer.description = QStringLiteral("kept input (") + kept.value("note").toString().section(QStringLiteral(" → "), 0, 0) + QLatin1Char(')');
        cases << c;
    }
    return cases;
}

void keepFailure(const ScreenEntry& entry, const Case& c, const QStringList& found) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/shape-failures");
    QDir().mkpath(folder);
    QFile file(QStringLiteral("%1/%2-%3.json").arg(folder, entry.name).arg(c.number));
    if (!file.open(QIODevice::WriteOnly)) return;
    const QJsonObject kept{{"screen", entry.name},
                           {"load", entry.loads.at(c.load).path},
                           {"status", c.answer.status},
                           {"rawHex", QString::fromLatin1(c.answer.bytes.toHex())},
                           {"note", c.answer.description + QStringLiteral(" → ") + found.join(QStringLiteral("; "))}};
    file.write(QJsonDocument(kept).toJson());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("QUORVEL_SHAPE_THEME")) theme::apply(app);
    nameTheCaseOnDeath();

    const int cases = env("QUORVEL_SHAPE_CASES", QStringLiteral("25")).toInt();
    const std::uint64_t seed = env("QUORVEL_SHAPE_SEED", QString::number(QDateTime::currentMSecsSinceEpoch())).toULongLong();
    const QStringList only = env("QUORVEL_SHAPE_SCREEN").split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString single = env("QUORVEL_SHAPE_CASE");
    const bool verbose = qEnvironmentVariableIsSet("QUORVEL_SHAPE_VERBOSE");
    std::printf("shape fuzzing: %d cases per screen, QUORVEL_SHAPE_SEED=%llu\n", cases, static_cast<unsigned long long>(seed));

    int failures = 0;
    int total = 0;
    QElapsedTimer all;
    all.start();
    for (const ScreenEntry& entry : screenRegistry()) {
        if (!only.isEmpty() && !only.contains(entry.name)) continue;
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<Bench> bench;
        try {
            bench = std::make_unique<Bench>(entry);
        } catch (const std::exception& error) {
            std::printf("FAIL %s: %s\n", qPrintable(entry.name), error.what());
            ++failures;
            continue;
        }

        // The kept inputs, the service's own answers, then the random cases.
        QList<Case> plan = single.isEmpty() ? keptCases(entry) : QList<Case>();
        for (int n = 0; n < cases; ++n) {
            if (!single.isEmpty() && QString::number(n) != single) continue;
            Case c;
            c.number = n;
            c.source = QStringLiteral("random");
            std::mt19937_64 random = caseRandom(seed, entry.name, n);
            // Half of the cases go to the screen's first load, its main one.
            c.load = random() % 2 ? 0 : static_cast<int>(random() % entry.loads.size());
            if (n < entry.loads.size()) {
                c.load = n;
                c.baseline = true;
                c.answer.bytes = jsonBytes(bench->seeds.at(c.load));
                c.answer.description = QStringLiteral("the service's own answer");
            } else {
                c.answer = mutateAnswer(bench->seeds.at(c.load), random);
            }
            plan << c;
        }

        int screenFailures = 0;
        for (const Case& c : plan) {
            const AppLanguage language = kLanguages[(c.number + c.load) % 3];
            std::snprintf(runningCase, sizeof runningCase,
                          "screen %s, case %d (%s), load %s: %s; replay: QUORVEL_SHAPE_SEED=%llu QUORVEL_SHAPE_SCREEN=%s "
                          "QUORVEL_SHAPE_CASE=%d",
                          qPrintable(entry.name), c.number, qPrintable(c.source), qPrintable(entry.loads.at(c.load).path),
                          qPrintable(c.answer.description.left(200)), static_cast<unsigned long long>(seed),
                          qPrintable(entry.name), c.number);
            QStringList found;
            try {
                found = run(*bench, c, language);
            } catch (const std::exception& error) {
                found << QStringLiteral("harness: ") + QString::fromUtf8(error.what());
            }
            ++total;
            if (verbose) std::printf("%s %s\n", found.isEmpty() ? "ok  " : "FAIL", runningCase);
            if (found.isEmpty()) continue;
            ++screenFailures;
            std::printf("FAIL %s\n     %s\n", runningCase, qPrintable(found.join(QStringLiteral("\n     "))));
            if (c.source == QLatin1String("random")) keepFailure(entry, c, found);
        }
        failures += screenFailures;
        std::printf("%-18s %4lld cases (%lld kept), %d failed, %.1f s\n", qPrintable(entry.name),
                    static_cast<long long>(plan.size()),
                    static_cast<long long>(std::count_if(plan.begin(), plan.end(),
                                                         [](const Case& c) { return c.source != QLatin1String("random"); })),
                    screenFailures, clock.elapsed() / 1000.0);
        std::fflush(stdout);
        bench->api.close();
    }
    std::snprintf(runningCase, sizeof runningCase, "the end of the run");
    std::printf("shape fuzzing: %d cases, %d failed, %.1f s\n", total, failures, all.elapsed() / 1000.0);
    return failures ? 1 : 0;
}
