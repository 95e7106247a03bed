// GCC 12 miscompiles some co_await shapes once optimised: they crashed the release build while an
// unoptimised build passed. This test keeps them out of the sources.
#include "coroutine_shapes.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace quorvel::shapes;

class TestCoroutineShapes : public QObject {
    Q_OBJECT

private slots:
    // A row with a shape must give that shape as its first finding. A row with an empty shape must
    // give nothing. The table fixes both what is flagged and which similar code is let through.
    void recognisesEachShape_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shape");  // empty: nothing to find

        // A co_await in a branch or the condition of ?: is flagged, also inside a call or spread
        // over several lines.
        QTest::newRow("ternary of two awaits")
            << "Job f() { QJsonObject r = reg ? co_await a(api_) : co_await b(api_); }" << "conditional";
        QTest::newRow("await as the condition") << "Job f() { k = (co_await isB(api)) ? X : Y; }" << "conditional";
        QTest::newRow("await inside a call in a branch")
            << "Job f() { auto v = c ? g(co_await h()) : 0; }" << "conditional";
        QTest::newRow("over several lines") << "Job f() {\n  auto v = c\n    ? 1\n    : co_await h();\n}"
                                            << "conditional";
        QTest::newRow("conditional inside the operand")
            << "Job f() { co_await save(name.isEmpty() ? QString(\"x\") : name, bytes); }" << "conditional";
        // A lambda written inside the awaited operand is flagged, with or without captures.
        QTest::newRow("lambda in the operand") << "Job f() { co_await ask(this, [x] { return x; }); }" << "lambda";
        QTest::newRow("capture-all lambda") << "Job f() { auto r = co_await run([&](int a) { return a; }); }"
                                            << "lambda";
        // Braces in the operand are flagged, both as an argument and as a braced temporary that is
        // itself awaited.
        QTest::newRow("braced list in the operand") << "Job f() { co_await ask(this, {a, b}); }" << "braced list";
        QTest::newRow("braced temporary awaited") << "Job f() { co_await Awaitable{a, b}; }" << "braced list";

        // Plain awaits in an initialiser, or in the branches of if and else, are let through.
        QTest::newRow("plain initialiser") << "Job f() { const QJsonObject r = co_await a(api_); }" << "";
        QTest::newRow("if and else of plain awaits")
            << "Job f() { QJsonObject r; if (reg) r = co_await a(); else r = co_await b(); }" << "";
        // Whether a branch's type has a destructor is not visible here, so any ?: in the operand is
        // refused, also one of plain numbers.
        QTest::newRow("ternary in an argument of the await") << "Job f() { co_await g(c ? 1 : 2); }" << "conditional";
        // A ?: elsewhere in the same call but outside the awaited operand is not flagged.
        QTest::newRow("ternary in another argument") << "Job f() { h(c ? 1 : 2, co_await g()); }" << "";
        QTest::newRow("ternary on the next statement")
            << "Job f() { auto v = co_await g(); auto w = v ? 1 : 2; }" << "";
        QTest::newRow("forwarding reference declaration") << "Job f() { auto&& v = co_await g(); }" << "";
        QTest::newRow("structured binding") << "Job f() { const auto [a, b] = co_await whenAll(x(), y()); }" << "";
        // Only a lambda written in the operand counts. One bound to a name first and passed by
        // name is let through.
        QTest::newRow("named lambda passed by name")
            << "Job f() { const auto pick = [x] { return x; }; co_await ask(this, pick); }" << "";
        QTest::newRow("subscript in the operand") << "Job f() { co_await std::move(calls[i]); }" << "";
        QTest::newRow("member assigned in try") << "Job f() { try { m_ = co_await g(a_); } catch (const E&) {} }" << "";
        // The && of a short-circuit is not taken for a conditional.
        QTest::newRow("short-circuit") << "Job f() { if (ready && co_await check()) go(); }" << "";
        // Comments, string literals and raw strings are skipped, so a ? or brace in them is never
        // read as code.
        QTest::newRow("in a comment") << "Job f() { // x ? co_await a : b\n co_await g(); }" << "";
        QTest::newRow("in a string") << "Job f() { log(\"c ? co_await {x}\"); co_await g(); }" << "";
        QTest::newRow("in a raw string") << "Job f() { log(R\"(a ? co_await b : [x]{})\"); co_await g(); }" << "";
        // The colon of a case label, like that of a range for, must not be taken for the second
        // half of ?:.
        QTest::newRow("case label before an await") << "Job f() { switch (k) { case 1: co_await g(); } }" << "";
        // Declaring operator co_await is not itself an await.
        QTest::newRow("an awaitable's own operator")
            << "struct T { Awaiter operator co_await() const { return Awaiter{s}; } };" << "";
        QTest::newRow("range for over an await") << "Job f() { for (const auto& x : co_await g()) use(x); }" << "";
    }
    void recognisesEachShape() {
        QFETCH(QString, code);
        QFETCH(QString, shape);
        const std::vector<Finding> found = findRiskyShapes(code);
        if (shape.isEmpty()) {
            // On failure the message names the first shape found, so the row shows what was
            // matched.
            QVERIFY2(found.empty(), qPrintable(found.empty() ? QString() : found.front().shape));
        } else {
            QVERIFY2(!found.empty(), "nothing found");
            QCOMPARE(found.front().shape, shape);
        }
    }

    void reportsTheLine() {
        const std::vector<Finding> found = findRiskyShapes(QStringLiteral("Job f() {\n\n  x = c ? co_await a() : 0;\n}"));
        QCOMPARE(int(found.size()), 1);
        QCOMPARE(found.front().line, 3);
    }

    void theSourcesHaveNone() {
        QStringList problems;
        int withAwaits = 0;
        for (const char* folder : {"app", "tests", "bench", "host"}) {
            // Scans every .cpp and .h file under the four folders, subfolders included. The root
            // path comes from the build as QUORVEL_SOURCE_ROOT.
            QDirIterator it(QStringLiteral(QUORVEL_SOURCE_ROOT "/") + QLatin1String(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path.endsWith(QLatin1String("unit/test_coroutine_shapes.cpp"))) continue;  // the table above
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QString source = QString::fromUtf8(file.readAll());
                // Counts the files that contain co_await at all, for the check after the loop.
                if (source.contains(QLatin1String("co_await"))) ++withAwaits;
                for (const Finding& f : findRiskyShapes(source))
                    problems << QStringLiteral("%1:%2: co_await in a %3").arg(path).arg(f.line).arg(f.shape);
            }
        }
        // The client is written with coroutines; a scan that sees none has stopped reading.
        QVERIFY(withAwaits > 20);
        // All findings are reported together, each as path:line with its shape, instead of
        // stopping at the first one.
        if (!problems.isEmpty()) QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestCoroutineShapes)
#include "test_coroutine_shapes.moc"
