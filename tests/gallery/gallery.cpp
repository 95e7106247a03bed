// The screen gallery: renders every screen with test data to PNG, in Dutch, English and Arabic,
// narrow (800 px) and wide (1320 px), against the stand-in service.
//
//   quorvel-gallery [output folder]        (default: ./gallery)
#include "core/api.h"
#include "core/l10n.h"
#include "core/settings.h"
#include "screen_catalogue.h"
#include "service_process.h"
#include "start/brand_start.h"
#include "test_helpers.h"
#include "ui/page_stack.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace quorvel;
using namespace quorvel::testing;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    theme::apply(app);
    // The first argument names the output folder, relative to the working directory unless
    // absolute. mkpath's result is not checked, so a folder that cannot be made only shows up when
    // the first save fails.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(out);
    // Further arguments pick screens by a part of their name: "gallery out journal archive".
    QStringList only;
    // Filters start at argv[2], because argv[1] is always taken as the output folder. So filtering
    // by name also needs the folder to be given.
    for (int i = 2; i < argc; ++i) only << QString::fromLocal8Bit(argv[i]);
    ServiceProcess service;
    // This must come before any Api is built, because each image's Api reads
    // settings().baseAddress.
    settings().useService(service.origin());
    await(preloadBrandMark());

    const struct {
        AppLanguage language;
        const char* code;
    } languages[] = {{AppLanguage::nl, "nl"}, {AppLanguage::en, "en"}, {AppLanguage::ar, "ar"}};
    const struct {
        int width;
        const char* name;
    } widths[] = {{800, "narrow"}, {1320, "wide"}};

    int written = 0;
    for (const auto& entry : screenCatalogue()) {
        // An entry is kept when any filter part is a substring of its name. QString::contains is
        // case-sensitive by default, so "journal" matches "book-journal" but "Journal" does not.
        if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& part) {
                return QString(entry.name).contains(part);
            }))
            continue;
        for (const auto& language : languages) {
            for (const auto& width : widths) {
                // The language and layout direction are set before any widget is built, so each
                // screen picks up its texts and mirroring when it is constructed. Only Arabic
                // turns the layout right to left.
                appLanguage().set(language.language);
                QApplication::setLayoutDirection(language.language == AppLanguage::ar ? Qt::RightToLeft
                                                                                        : Qt::LeftToRight);
                // A fresh Api is made for each image, so a sign-in from the previous language or
                // width never carries over. Entries with an empty account stay signed out.
                Api api(settings().baseAddress);
                QJsonObject business;
                if (!entry.account.isEmpty()) {
                    api.remember = false;
                    QJsonObject body{{"identifier", entry.account}, {"password", ServiceProcess::password}};
                    await(api.request("/auth/login", "POST", body));
                }
                QWidget window;
                window.setObjectName("root");
                window.setAttribute(Qt::WA_StyledBackground);
                window.setStyleSheet("#root { background: #E7EFEB; }");
                auto* layout = new QVBoxLayout(&window);
                layout->setContentsMargins(0, 0, 0, 0);
                auto* base = new QWidget;
                auto* stack = new PageStack(base);
                layout->addWidget(stack);
                // The height is always 860; only the width varies, between 800 and 1320.
                window.resize(width.width, 860);
                window.show();
                // The account's first business, asked once the window shows (as the screens ask).
                if (!entry.account.isEmpty()) {
                    const QJsonArray businesses = await(api.request("/organizations")).toArray();
                    if (!businesses.isEmpty()) business = businesses.first().toObject();
                }
                ScreenContext context{api, service, *stack, business};
                // The optional stage step runs before open. It can plant answers or push pages
                // that the screen then finds.
                if (entry.stage) entry.stage(context);
                QWidget* screen = entry.open(context);
                // A factory that pushed its page onto the stack returns nullptr. Then nothing is
                // added to base and the stack shows the pushed page.
                if (screen) {
                    auto* baseLayout = new QVBoxLayout(base);
                    baseLayout->setContentsMargins(0, 0, 0, 0);
                    baseLayout->addWidget(screen);
                }
                // Let loads finish and animations settle.
                const auto until = QDateTime::currentMSecsSinceEpoch() + entry.settleMs;
                while (QDateTime::currentMSecsSinceEpoch() < until) QTest::qWait(20);
                if (entry.after) entry.after(window);
                QTest::qWait(entry.afterMs);
                // For example, entry "home", Arabic and wide give "gallery/home-ar-wide.png".
                const QString file = QStringLiteral("%1/%2-%3-%4.png").arg(out, entry.name, language.code, width.name);
                // The first failed save ends the run with exit code 1. Images written before it
                // stay on disk.
                if (!window.grab().save(file)) {
                    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
                    return 1;
                }
                ++written;
            }
        }
    }
    QTest::qWait(50);  // let pages closed with their windows answer their callers
    // With no filter, the count is the number of catalogue entries times six: three languages
    // times two widths.
    std::printf("gallery: %d images in %s\n", written, qPrintable(QDir(out).absolutePath()));
    return 0;
}
