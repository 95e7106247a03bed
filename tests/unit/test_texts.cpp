// Reads every three-form text in the app's sources (l10n::tr("nl", "en", "ar") and the
// {QStringLiteral("nl"), QStringLiteral("en"), QStringLiteral("ar")} form of a kept text) and checks
// that no form is empty, that every Arabic form has Arabic letters, and that a Dutch text always
// has the same English form.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Found {
    QString file;
    int line = 0;
    QStringList forms;  // the literal text of each argument, concatenated
};

// The literal text of a C++ expression made of string literals (and other parts, which add nothing).
QString literals(const QString& argument) {
    QString out;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != QLatin1Char('"')) continue;
        for (++i; i < argument.size() && argument[i] != QLatin1Char('"'); ++i) {
            if (argument[i] == QLatin1Char('\\') && i + 1 < argument.size()) ++i;
            out += argument[i];
        }
    }
    return out;
}

// Splits the text between `open` (an opening bracket) and its partner at the top level's commas.
QStringList arguments(const QString& text, qsizetype open, qsizetype* end) {
    QStringList parts;
    QString current;
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            current += c;
            if (c == QLatin1Char('\\') && i + 1 < text.size()) current += text[++i];
            else if (c == QLatin1Char('"')) inString = false;
            continue;
        }
        if (c == QLatin1Char('"')) inString = true;
        if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[')) {
            if (depth++ == 0) continue;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) {
            if (--depth == 0) {
                parts << current.trimmed();
                *end = i;
                return parts;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            parts << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    *end = text.size();
    return {};
}

QList<Found> collect(const QString& root) {
    QList<Found> found;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        const auto lineOf = [&](qsizetype at) { return int(text.left(at).count(QLatin1Char('\n'))) + 1; };
        for (qsizetype at = text.indexOf(QStringLiteral("l10n::tr(")); at >= 0;
             at = text.indexOf(QStringLiteral("l10n::tr("), at + 1)) {
            qsizetype end = 0;
            const QStringList args = arguments(text, at + 8, &end);
            if (args.size() != 3) continue;
            Found f{path, lineOf(at), {}};
            for (const auto& a : args) f.forms << literals(a);
            found << f;
        }
        for (qsizetype at = text.indexOf(QStringLiteral("{QStringLiteral(")); at >= 0;
             at = text.indexOf(QStringLiteral("{QStringLiteral("), at + 1)) {
            // A kept text stands as an argument, a returned value or a Text; other lists of three
            // literals (a list of link kinds) are no texts.
            const QString before = text.left(at).trimmed();
            if (!before.endsWith(QLatin1Char('(')) && !before.endsWith(QStringLiteral("Text")) &&
                !before.endsWith(QStringLiteral("return")))
                continue;
            qsizetype end = 0;
            const QStringList args = arguments(text, at, &end);
            if (args.size() != 3) continue;
            bool allLiterals = true;
            for (const auto& a : args) allLiterals = allLiterals && a.startsWith(QStringLiteral("QStringLiteral("));
            if (!allLiterals) continue;
            Found f{path, lineOf(at), {}};
            for (const auto& a : args) f.forms << literals(a);
            found << f;
        }
    }
    return found;
}

bool hasArabicLetter(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF) return true;
    return false;
}

// What is wrong with the texts found, one line each.
QStringList problemsIn(const QList<Found>& found) {
    QStringList problems;
    QHash<QString, QPair<QString, QString>> english;  // Dutch → English, and where
    for (const Found& f : found) {
        const qsizetype app = f.file.indexOf(QStringLiteral("/app/"));
        const QString where = f.file.mid(app < 0 ? 0 : app + 1) + ':' + QString::number(f.line);
        for (int i = 0; i < 3; ++i)
            if (f.forms[i].trimmed().isEmpty()) problems << where + ": an empty form";
        if (!f.forms[2].trimmed().isEmpty() && !hasArabicLetter(f.forms[2]))
            problems << where + ": an Arabic form without Arabic letters: " + f.forms[2];
        const auto seen = english.constFind(f.forms[0]);
        if (seen != english.constEnd() && seen->first != f.forms[1])
            problems << where + ": \"" + f.forms[0] + "\" is \"" + f.forms[1] + "\" here and \"" + seen->first +
                            "\" at " + seen->second;
        else english.insert(f.forms[0], {f.forms[1], where});
    }
    return problems;
}

}  // namespace

class TestTexts : public QObject {
    Q_OBJECT
private slots:
    void everyTextHasThreeGoodForms() {
        const QList<Found> found = collect(QStringLiteral(QUORVEL_APP_SOURCES));
        // The app has texts; a reader that finds none has stopped reading them.
        QVERIFY(found.size() > 50);
        const QStringList problems = problemsIn(found);
        if (!problems.isEmpty()) QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The reader itself, on texts made to break each rule.
    void theCheckFindsEachFault_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("good");
        QTest::newRow("good") << R"(l10n::tr("Opslaan", "Save", "حفظ"))" << true;
        QTest::newRow("empty English") << R"(l10n::tr("Opslaan", "", "حفظ"))" << false;
        QTest::newRow("Latin Arabic") << R"(l10n::tr("Opslaan", "Save", "Save"))" << false;
        QTest::newRow("kept text, empty") << R"(showError({QStringLiteral("Fout"), QStringLiteral("Error"), QStringLiteral("")});)" << false;
        QTest::newRow("two English forms") << R"(l10n::tr("Opslaan", "Save", "حفظ"); l10n::tr("Opslaan", "Store", "حفظ"))" << false;
        QTest::newRow("concatenated") << R"(l10n::tr("Hier " + name, "Here " + name, "هنا " + name))" << true;
    }
    void theCheckFindsEachFault() {
        QFETCH(QString, source);
        QFETCH(bool, good);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("app")));
        QFile file(dir.filePath(QStringLiteral("app/sample.cpp")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(source.toUtf8());
        file.close();
        const QList<Found> found = collect(dir.path());
        QVERIFY(!found.isEmpty());
        QCOMPARE(problemsIn(found).isEmpty(), good);
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "test_texts.moc"
