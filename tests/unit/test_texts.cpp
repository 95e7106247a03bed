// Reads every three-form text in the app's sources (l10n::tr("nl", "en", "ar"), the
// {QStringLiteral("nl"), QStringLiteral("en"), QStringLiteral("ar")} form of a kept text, and the
// entries of the shared table read through l10n::t: {arabic key, {English, Dutch}}) and checks that
// no form is empty, that every Arabic form has Arabic letters, and that a Dutch text always has the
// same English form and an English text the same Dutch form.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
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

bool hasArabicLetter(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF) return true;
    return false;
}

// One or more string literals in a row (a literal split over lines), as a pattern and its text.
const QString kLiterals = QStringLiteral("((?:\"(?:[^\"\\\\]|\\\\.)*\"\\s*)+)");

// The shared table's entries: {key, {QStringLiteral("English"), QStringLiteral("Dutch")}}, the key an
// Arabic literal or a name of l10n::key, the forms written in place or named (Forms name{…}).
QList<Found> tableEntries(const QHash<QString, QString>& files) {
    QHash<QString, QString> keys;                   // name in l10n::key → Arabic text
    QHash<QString, QPair<QString, QString>> named;  // Forms variable → English, Dutch
    const QRegularExpression keyDeclaration(QStringLiteral("inline const QString (\\w+) = QStringLiteral\\(") + kLiterals +
                                            QStringLiteral("\\)"));
    const QString pair = QStringLiteral("\\{\\s*QStringLiteral\\(") + kLiterals +
                         QStringLiteral("\\)\\s*,\\s*QStringLiteral\\(") + kLiterals + QStringLiteral("\\)\\s*\\}");
    const QRegularExpression formsDeclaration(QStringLiteral("Forms (\\w+)") + pair);
    for (auto file = files.begin(); file != files.end(); ++file) {
        for (const auto& m : keyDeclaration.globalMatch(*file)) keys.insert(m.captured(1), literals(m.captured(2)));
        for (const auto& m : formsDeclaration.globalMatch(*file))
            named.insert(m.captured(1), {literals(m.captured(2)), literals(m.captured(3))});
    }
    const QRegularExpression entry(QStringLiteral("\\{\\s*(key::(\\w+)|QStringLiteral\\(") + kLiterals +
                                   QStringLiteral("\\))\\s*,\\s*(?:") + pair + QStringLiteral("|(\\w+))\\s*\\}"));
    QList<Found> found;
    for (auto file = files.begin(); file != files.end(); ++file) {
        for (const auto& m : entry.globalMatch(*file)) {
            const QString arabic = m.captured(2).isEmpty() ? literals(m.captured(3)) : keys.value(m.captured(2));
            QString en = literals(m.captured(4)), nl = literals(m.captured(5));
            if (!m.captured(6).isEmpty()) {
                if (!named.contains(m.captured(6))) continue;
                en = named.value(m.captured(6)).first;
                nl = named.value(m.captured(6)).second;
            }
            // Other pairs behind a text (a list of link kinds) are no entries of the table.
            if (!hasArabicLetter(arabic)) continue;
            const int line = int(file->left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
            found << Found{file.key(), line, {nl, en, arabic}};
        }
    }
    return found;
}

QList<Found> collect(const QString& root) {
    QList<Found> found;
    QHash<QString, QString> files;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        files.insert(path, text);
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
    found << tableEntries(files);
    return found;
}

// English words the app uses in two senses, each with its own Dutch word.
const QSet<QString>& homonyms() {
    static const QSet<QString> words{
        QStringLiteral("Filed"),  // a VAT return handed in ("Ingediend"); a document put away ("Gearchiveerd")
    };
    return words;
}

// Two Dutch forms of one English text are the same one when they differ only in the case of their
// first letter (a word at the start of a line and inside one).
bool sameDutch(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    if (a.isEmpty()) return true;
    return a[0].toLower() == b[0].toLower() && a.mid(1) == b.mid(1);
}

// What is wrong with the texts found, one line each.
QStringList problemsIn(const QList<Found>& found) {
    QStringList problems;
    QHash<QString, QPair<QString, QString>> english;  // Dutch → English, and where
    QHash<QString, QPair<QString, QString>> dutch;    // English → Dutch, and where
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
        const auto said = dutch.constFind(f.forms[1]);
        if (said != dutch.constEnd() && !sameDutch(said->first, f.forms[0]) && !homonyms().contains(f.forms[1]))
            problems << where + ": \"" + f.forms[1] + "\" is \"" + f.forms[0] + "\" here and \"" + said->first +
                            "\" at " + said->second;
        else dutch.insert(f.forms[1], {f.forms[0], where});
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
        QTest::newRow("two Dutch forms") << R"(l10n::tr("Opslaan", "Save", "حفظ"); l10n::tr("Bewaren", "Save", "حفظ"))" << false;
        QTest::newRow("one Dutch form, capital inside a line") << R"(l10n::tr("Btw", "VAT", "ضريبة"); l10n::tr("btw", "VAT", "ضريبة"))" << true;
        QTest::newRow("table entry") << R"(return {{QStringLiteral("حفظ"), {QStringLiteral("Save"), QStringLiteral("Opslaan")}}};)" << true;
        QTest::newRow("table entry, empty Dutch") << R"(return {{QStringLiteral("حفظ"), {QStringLiteral("Save"), QStringLiteral("")}}};)" << false;
        QTest::newRow("table and a text disagree")
            << R"(return {{QStringLiteral("حفظ"), {QStringLiteral("Save"), QStringLiteral("Opslaan")}}};
                  l10n::tr("Bewaren", "Save", "احفظ"))" << false;
        QTest::newRow("table entry by a named key and named forms")
            << R"(inline const QString save = QStringLiteral("حفظ");
                  const Forms saving{QStringLiteral("Save"), QStringLiteral("Bewaren")};
                  return {{key::save, {QStringLiteral("Save"), QStringLiteral("Opslaan")}},
                          {QStringLiteral("احفظ"), saving}};)" << false;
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
