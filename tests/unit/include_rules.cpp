/*
 * Decides from the first path segment of two files whether one may include the other, and lists
 * the folder-naming quoted includes of a source. problem() returns an empty text when the include
 * is allowed, otherwise the rule it breaks. Its checks run in a fixed order, so an earlier rule
 * wins. folderOf() supplies both folders, and offered() settles what one area may take from
 * another. Each path from quotedIncludes() is meant to go to problem() together with the including
 * file's path.
 */
#include "include_rules.h"

#include <QRegularExpression>

namespace quorvel::includes {

namespace {

// The text before the first slash, "books" for "books/vat_book.h"; empty when there is no slash,
// which problem() lets through.
QString folderOf(const QString& path) {
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

bool shared(const QString& folder) {
    return folder == QLatin1String("core") || folder == QLatin1String("ui") || folder == QLatin1String("platform");
}

// What an area offers the others.
bool offered(const QString& included) {
    // With no slash, lastIndexOf gives -1, so the whole text is taken as the file name.
    const QString name = included.mid(included.lastIndexOf(QLatin1Char('/')) + 1);
    return name == QLatin1String("calls.h") || name.endsWith(QLatin1String("_calls.h")) ||
           name == QLatin1String("sections.h");
}

}  // namespace

QString problem(const QString& file, const QString& included) {
    const QString from = folderOf(file);
    const QString to = folderOf(included);
    // Order matters: an include with no folder, one within the same folder, or any include from
    // start/ passes before any rule is checked; "home/a.cpp" including "home/b.h" ends here.
    if (to.isEmpty() || from == to || from == QLatin1String("start")) return {};
    if (from == QLatin1String("core")) return QStringLiteral("core includes only core");
    // Checked after core but before the rest, so ui, platform and every area are refused start/.
    if (to == QLatin1String("start")) return QStringLiteral("only start includes start");
    if (from == QLatin1String("ui")) {
        if (to == QLatin1String("core")) return {};
        return QStringLiteral("ui includes only core and ui");
    }
    if (from == QLatin1String("platform")) {
        if (to == QLatin1String("core") || to == QLatin1String("ui")) return {};
        return QStringLiteral("platform includes no area");
    }
    // An area.
    if (to == QLatin1String("core") || to == QLatin1String("ui")) return {};
    if (to == QLatin1String("platform")) return QStringLiteral("an area reaches the platform through core/platform.h");
    if (shared(from)) return {};
    if (offered(included)) return {};
    return QStringLiteral("another area's own file (an area offers only its calls and sections.h)");
}

QStringList quotedIncludes(const QString& source) {
    // MultilineOption lets ^ match at each line start. Angle-bracket includes and quoted paths
    // without a slash are not matched. Being static, the pattern is compiled only once.
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+/[^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    // globalMatch yields matches in source order; capture 1 is the path between the quotes.
    for (auto it = include.globalMatch(source); it.hasNext();) found << it.next().captured(1);
    return found;
}

}  // namespace quorvel::includes
