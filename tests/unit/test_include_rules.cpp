// The folders of the client include each other only downwards and through what an area offers.
#include "include_rules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace quorvel::includes;

class TestIncludeRules : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a file with a header it includes; problem returns an empty text when the
    // include is allowed and a reason otherwise. The rows show that an area may include only some
    // headers of another: home may include books/sections.h but not books/vat_book.h, and core may
    // not include ui.
    void judgesEachPair_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("included");
        QTest::addColumn<bool>("allowed");
        const QList<std::tuple<const char*, const char*, bool>> rows{
            {"home/home.cpp", "home/desktop_shell.h", true},
            {"home/home.cpp", "core/api.h", true},
            {"home/home.cpp", "ui/screen.h", true},
            {"home/home.cpp", "books/sections.h", true},
            {"books/vat_book.cpp", "documents/review_calls.h", true},
            {"account/two_step.cpp", "signin/calls.h", true},
            {"home/home.cpp", "books/vat_book.h", false},
            {"home/home.cpp", "documents/chat.h", false},
            {"home/home.cpp", "platform/desktop_platform.h", false},
            {"home/home.cpp", "start/quorvel.h", false},
            {"documents/document_viewer.cpp", "books/book_widgets.h", false},
            {"platform/desktop_platform.cpp", "core/api.h", true},
            {"platform/desktop_platform.cpp", "ui/widgets.h", true},
            {"platform/desktop_platform.cpp", "documents/document_files.h", false},
            {"platform/desktop_platform.cpp", "documents/archive_calls.h", false},
            {"ui/screen.cpp", "core/api.h", true},
            {"ui/screen.cpp", "home/calls.h", false},
            {"core/api.cpp", "ui/job.h", false},
            {"core/api.cpp", "core/json.h", true},
            {"start/quorvel.cpp", "documents/document_viewer.h", true},
            {"start/screens.cpp", "platform/desktop_platform.h", true},
            {"core/api.cpp", "quorvel_config.h", true},
        };
        // Each row is named after its pair, "file -> included", so a failure names the include.
        for (const auto& [file, included, allowed] : rows)
            QTest::addRow("%s -> %s", file, included) << QString::fromLatin1(file) << QString::fromLatin1(included) << allowed;
    }
    void judgesEachPair() {
        QFETCH(QString, file);
        QFETCH(QString, included);
        QFETCH(bool, allowed);
        QCOMPARE(problem(file, included).isEmpty(), allowed);
    }

    // quotedIncludes reads quoted includes, allowing spaces around "#", and skips angle-bracket
    // and commented-out includes. The expected list also leaves out the quoted "quorvel_config.h".
    void readsQuotedIncludesOnly() {
        const QString source = QStringLiteral("#include \"home/home.h\"\n"
                                              "  #  include \"books/vat_book.h\"\n"
                                              "#include <QWidget>\n"
                                              "#include \"quorvel_config.h\"\n"
                                              "// #include \"documents/chat.h\"\n");
        QCOMPARE(quotedIncludes(source), QStringList({QStringLiteral("home/home.h"), QStringLiteral("books/vat_book.h")}));
    }

    // Checks every quoted include of every .cpp and .h file under the client's app folder, which
    // is found from QUORVEL_SOURCE_ROOT.
    void theClientKeepsThem() {
        const QDir app(QStringLiteral(QUORVEL_SOURCE_ROOT "/app"));
        QStringList problems;
        int seen = 0;
        QDirIterator it(app.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Paths are made relative to app, such as "home/home.cpp", the form the rows above
            // use.
            const QString file = app.relativeFilePath(path);
            QFile source(path);
            QVERIFY(source.open(QIODevice::ReadOnly));
            for (const QString& included : quotedIncludes(QString::fromUtf8(source.readAll()))) {
                ++seen;
                const QString why = problem(file, included);
                if (!why.isEmpty()) problems << QStringLiteral("app/%1 includes %2: %3").arg(file, included, why);
            }
        }
        // A scan that reads no include has stopped reading.
        QVERIFY(seen > 100);
        // All problems go into one failure message, so a run lists every breach instead of
        // stopping at the first.
        if (!problems.isEmpty()) QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestIncludeRules)
#include "test_include_rules.moc"
