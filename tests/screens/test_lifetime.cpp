// Every screen of the catalogue deleted in the middle of each of its loads and actions: the
// service's delay hook holds the call, the screen goes, then the answer arrives. Nothing of the
// screen may be touched after that (AddressSanitizer turns any touch into a failure of this test),
// and the window goes on working.
#include "screen_catalogue.h"
#include "screen_session.h"

#include "start/quorvel.h"
#include "ui/page_stack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

namespace {
constexpr int kHeld = 700;  // how long the service holds the call, in milliseconds

// The calls of the client on their way now, by path.
QStringList callsOnTheirWay() {
    QStringList paths;
    for (auto* reply : network().findChildren<QNetworkReply*>())
        if (!reply->isFinished()) paths << reply->url().path();
    return paths;
}

// The rasteriser the program started with, lent to one row: a row that installs another (the
// document viewer's) replaces only this, and the next row starts as the program did.
class LentPdf : public PdfRasterizer {
public:
    explicit LentPdf(PdfRasterizer& owner) : owner_(owner) {}
    QCoro::Task<QList<QImage>> render(QByteArray pdf, int width) override { return owner_.render(std::move(pdf), width); }
    QCoro::Task<std::shared_ptr<PdfPages>> open(QByteArray pdf) override { return owner_.open(std::move(pdf)); }

private:
    PdfRasterizer& owner_;
};

bool onItsWay(const QString& hookPath) {
    for (const QString& path : callsOnTheirWay())
        if (path.endsWith(hookPath)) return true;
    return false;
}
}  // namespace

class TestLifetime : public QObject, ScreenSession {
    Q_OBJECT

    QJsonObject business;
    std::unique_ptr<PdfRasterizer> startPdf;

    // Opens the entry in a fresh window as the gallery does; returns the screen: the widget it
    // returned, the page it pushed, or what the gallery's step opened over the window.
    QWidget* open(const ScreenEntry& entry) {
        window.reset();
        QCoreApplication::processEvents();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* base = new QWidget;
        stack = new PageStack(base);
        layout->addWidget(stack);
        window->resize(entry.width, 860);
        window->show();
        ScreenContext context{*api, *service, *stack, business};
        if (QWidget* screen = entry.open(context)) {
            auto* baseLayout = new QVBoxLayout(base);
            baseLayout->setContentsMargins(0, 0, 0, 0);
            baseLayout->addWidget(screen);
            return screen;
        }
        if (stack->top()) return stack->top();
        if (!entry.after) return nullptr;
        const QList<QWidget*> before = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        entry.after(*window);
        QCoreApplication::processEvents();
        for (auto* widget : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!before.contains(widget)) return widget;
        return nullptr;
    }

    // Deletes the screen while the call to `hookPath` (held by the service) is on its way, lets the
    // answer arrive, and checks the window still works.
    void deleteDuring(QPointer<QWidget> screen, const QString& hookPath) {
        QVERIFY2(screen, "the screen did not open");
        // A screen may wait a moment before it calls (typing is debounced); the service holds the
        // call from its arrival, so the screen goes a third of the hold after the call went out.
        if (!hookPath.isEmpty())
            QVERIFY2(QTest::qWaitFor([&] { return onItsWay(hookPath); }, 5000),
                     qPrintable(QStringLiteral("no call to %1 on its way; on their way: %2")
                                    .arg(hookPath, callsOnTheirWay().join(QStringLiteral(", ")))));
        QTest::qWait(kHeld / 3);
        delete screen.data();
        QVERIFY(!screen);
        // The answer arrives after the screen is gone; the flows waiting for it end there.
        QTest::qWait(kHeld + 300);
        if (!hookPath.isEmpty()) service->delay(hookPath, 0);
        QVERIFY(QTest::qWaitFor([] { return callsOnTheirWay().isEmpty(); }, 10000));
        QCoreApplication::processEvents();
        // The window goes on: a page pushed now shows on top.
        auto* page = new Page;
        stack->push(page);
        QVERIFY(QTest::qWaitFor([&] { return stack->top() == page && page->isVisible(); }));
        QVERIFY(!window->grab().isNull());
    }

private slots:
    void init() {
        startSession(false);
        startPdf = std::move(platform().pdf_);
        platform().pdf_ = std::make_unique<LentPdf>(*startPdf);
    }
    void cleanup() {
        endSession();
        platform().pdf_ = std::move(startPdf);
    }

    void aScreenGoneDuringItsCallIsLeftAlone_data() {
        QTest::addColumn<int>("index");
        const auto& catalogue = screenCatalogue();
        for (int i = 0; i < static_cast<int>(catalogue.size()); ++i)
            QTest::newRow(qPrintable(catalogue[static_cast<size_t>(i)].name)) << i;
    }
    void aScreenGoneDuringItsCallIsLeftAlone() {
        QFETCH(int, index);
        const ScreenEntry& entry = screenCatalogue().at(static_cast<size_t>(index));
        settings().useAddressLookup(service->origin());
        business = {};
        if (!entry.account.isEmpty()) {
            api->token = QString::fromUtf8(service->signIn(entry.account));
            const QJsonArray businesses = await(api->request(QStringLiteral("/organizations"))).toArray();
            if (!businesses.isEmpty()) business = businesses.first().toObject();
        }

        // Each load held while the screen opens.
        for (const Load& load : entry.loads) {
            const QString path = hookPath(filledPath(load.path, business));
            service->delay(path, kHeld);
            deleteDuring(open(entry), path);
            if (QTest::currentTestFailed()) {
                qWarning("while loading %s", qPrintable(path));
                return;
            }
        }
        // Each action held once the screen's loads are in.
        for (const Action& action : entry.actions) {
            const QString path = hookPath(filledPath(action.path, business));
            QPointer<QWidget> screen = open(entry);
            QVERIFY(QTest::qWaitFor([] { return callsOnTheirWay().isEmpty(); }, 10000));
            service->delay(path, kHeld);
            action.run(*window);
            deleteDuring(screen, path);
            if (QTest::currentTestFailed()) {
                qWarning("during %s", qPrintable(action.name));
                return;
            }
        }
        // A screen that loads nothing listed here: deleted as soon as it shows, with whatever it
        // started on its way.
        if (entry.loads.isEmpty() && entry.actions.isEmpty()) deleteDuring(open(entry), QString());
    }

    // The root is the window itself: gone while it asks the service where a stored session belongs.
    void theRootGoneDuringItsRestoreIsLeftAlone() {
        const QString path = QStringLiteral("/organizations");
        api->token = QString::fromUtf8(service->signIn(QStringLiteral("demo@quorvel.test")));
        QJsonObject session{{"cookie", QJsonValue()}, {"token", *api->token}};
        store->write(QStringLiteral("session:") + settings().baseAddress,
                     QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)));
        service->delay(path, kHeld);
        window = std::make_unique<QWidget>();
        QPointer<QWidget> root = new Quorvel(window.get());
        root->resize(800, 900);
        window->resize(800, 900);
        window->show();
        QTest::qWait(kHeld / 3);
        QVERIFY(onItsWay(path));
        delete root.data();
        QVERIFY(!root);
        QTest::qWait(kHeld + 300);
        service->delay(path, 0);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestLifetime)
#include "test_lifetime.moc"
