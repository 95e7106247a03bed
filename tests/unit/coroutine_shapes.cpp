/*
 * Scans C++ source text for co_await expressions in flagged shapes: a co_await that is, or sits
 * inside, an operand of ?:, and one whose operand holds a lambda, a braced list or a nested ?:.
 * tokenize turns the text into tokens with line numbers. Scanner then pairs every bracket and
 * records each token's innermost enclosing bracket, and run checks each co_await with
 * inConditional and insideOperand. A co_await can yield one finding from each check, each carrying
 * the co_await's line and the shape's name.
 */
#include "coroutine_shapes.h"

#include <QSet>

namespace quorvel::shapes {

namespace {

// line is the line a token ends on, so a literal that spans lines carries its last line.
struct Token {
    QString text;
    int line = 0;
};

bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool identPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Comments, literals and preprocessor lines are dropped; a string or character literal stays as one
// placeholder token so that the brackets around it keep their places.
std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    const int n = int(s.size());
    int line = 1;
    bool lineStart = true;
    // Looking past the end yields a null QChar, so one-character lookahead needs no bounds check.
    auto at = [&](int k) { return k < n ? s.at(k) : QChar(); };
    // Only these pairs join into one token; << and >> come out as two tokens each, so template
    // closers and shifts look alike.
    static const QStringList twoChar = {QStringLiteral("&&"), QStringLiteral("||"), QStringLiteral("::"),
                                        QStringLiteral("->"), QStringLiteral("=="), QStringLiteral("!="),
                                        QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("+="),
                                        QStringLiteral("-="), QStringLiteral("*="), QStringLiteral("/="),
                                        QStringLiteral("|="), QStringLiteral("&="), QStringLiteral("^="),
                                        QStringLiteral("%="), QStringLiteral("++"), QStringLiteral("--")};
    int k = 0;
    while (k < n) {
        const QChar c = s.at(k);
        if (c == QLatin1Char('\n')) {
            ++line;
            lineStart = true;
            ++k;
            continue;
        }
        if (c.isSpace()) {
            ++k;
            continue;
        }
        // A # counts as a directive only before any other character of its line; a
        // backslash-newline carries the directive on and still counts the line.
        if (lineStart && c == QLatin1Char('#')) {
            // A preprocessor line, with its continuations.
            while (k < n && s.at(k) != QLatin1Char('\n')) {
                if (s.at(k) == QLatin1Char('\\') && at(k + 1) == QLatin1Char('\n')) {
                    ++line;
                    ++k;
                }
                ++k;
            }
            continue;
        }
        lineStart = false;
        if (c == QLatin1Char('/') && at(k + 1) == QLatin1Char('/')) {
            while (k < n && s.at(k) != QLatin1Char('\n')) ++k;
            continue;
        }
        if (c == QLatin1Char('/') && at(k + 1) == QLatin1Char('*')) {
            k += 2;
            while (k < n && !(s.at(k) == QLatin1Char('*') && at(k + 1) == QLatin1Char('/'))) {
                if (s.at(k) == QLatin1Char('\n')) ++line;
                ++k;
            }
            k += 2;
            continue;
        }
        if (identStart(c)) {
            int e = k;
            while (e < n && identPart(s.at(e))) ++e;
            const QString word = s.mid(k, e - k);
            const bool stringPrefix = word == QLatin1String("R") || word == QLatin1String("u8R") ||
                                      word == QLatin1String("LR") || word == QLatin1String("uR") ||
                                      word == QLatin1String("UR") || word == QLatin1String("u8") ||
                                      word == QLatin1String("u") || word == QLatin1String("U") ||
                                      word == QLatin1String("L");
            // E.g. R"x(a)x": the delimiter is x, the closing text )x" is searched for from the
            // '(', and the whole literal, newlines counted, becomes one token.
            if (stringPrefix && at(e) == QLatin1Char('"') && word.endsWith(QLatin1Char('R'))) {
                // A raw string: R"delim( … )delim"
                const int open = s.indexOf(QLatin1Char('('), e);
                const QString delimiter = s.mid(e + 1, open - e - 1);
                const QString close = QLatin1Char(')') + delimiter + QLatin1Char('"');
                const int end = s.indexOf(close, open);
                const int stop = end < 0 ? n : end + int(close.size());
                line += int(s.mid(k, stop - k).count(QLatin1Char('\n')));
                out.push_back({QStringLiteral("\"\""), line});
                k = stop;
                continue;
            }
            // A non-raw prefix is dropped, and the quote is read on the next turn as an ordinary
            // literal.
            if (stringPrefix && (at(e) == QLatin1Char('"') || at(e) == QLatin1Char('\''))) {
                k = e;  // the literal follows; its prefix adds nothing
                continue;
            }
            out.push_back({word, line});
            k = e;
            continue;
        }
        // Digit separators and exponent signs stay in the number, so 1'000 and 1.5e-3 each become
        // one 0 token.
        if (c.isDigit() || (c == QLatin1Char('.') && at(k + 1).isDigit())) {
            int e = k;
            while (e < n && (identPart(s.at(e)) || s.at(e) == QLatin1Char('.') || s.at(e) == QLatin1Char('\'') ||
                             ((s.at(e) == QLatin1Char('+') || s.at(e) == QLatin1Char('-')) &&
                              QStringLiteral("eEpP").contains(s.at(e - 1)))))
                ++e;
            out.push_back({QStringLiteral("0"), line});
            k = e;
            continue;
        }
        // A backslash skips the next character, so an escaped quote does not end the literal; an
        // unterminated literal runs to the end of the text.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int e = k + 1;
            while (e < n && s.at(e) != c) {
                if (s.at(e) == QLatin1Char('\\')) ++e;
                else if (s.at(e) == QLatin1Char('\n')) ++line;
                ++e;
            }
            out.push_back({c == QLatin1Char('"') ? QStringLiteral("\"\"") : QStringLiteral("''"), line});
            k = e + 1;
            continue;
        }
        const QString pair = s.mid(k, 2);
        if (twoChar.contains(pair)) {
            out.push_back({pair, line});
            k += 2;
            continue;
        }
        out.push_back({QString(c), line});
        ++k;
    }
    return out;
}

bool isOpener(const QString& t) { return t == QLatin1String("(") || t == QLatin1String("[") || t == QLatin1String("{"); }
bool isCloser(const QString& t) { return t == QLatin1String(")") || t == QLatin1String("]") || t == QLatin1String("}"); }
bool isWord(const QString& t) { return !t.isEmpty() && identStart(t.at(0)); }
bool isAssignment(const QString& t) {
    static const QSet<QString> ops = {QStringLiteral("="),  QStringLiteral("+="), QStringLiteral("-="),
                                      QStringLiteral("*="), QStringLiteral("/="), QStringLiteral("|="),
                                      QStringLiteral("&="), QStringLiteral("^="), QStringLiteral("%=")};
    return ops.contains(t);
}

class Scanner {
public:
    // match_ pairs each opener with its closer (-1 when unpaired), and parent_ holds the innermost
    // enclosing opener, or -1 at top level; a closer gets its opener's parent. Any closer ends the
    // innermost open bracket, whatever its kind. E.g. for f ( a [ 0 ] ): match_[1]=6, match_[3]=5,
    // parent_[4]=3, parent_[5]=1, parent_[6]=-1.
    explicit Scanner(std::vector<Token> tokens) : t_(std::move(tokens)), match_(t_.size(), -1), parent_(t_.size(), -1) {
        std::vector<int> stack;
        for (int k = 0; k < int(t_.size()); ++k) {
            parent_[k] = stack.empty() ? -1 : stack.back();
            if (isOpener(t_[k].text)) {
                stack.push_back(k);
            } else if (isCloser(t_[k].text) && !stack.empty()) {
                match_[stack.back()] = k;
                match_[k] = stack.back();
                stack.pop_back();
                parent_[k] = stack.empty() ? -1 : stack.back();
            }
        }
    }

    std::vector<Finding> run() {
        std::vector<Finding> found;
        for (int k = 0; k < int(t_.size()); ++k) {
            // Declarations of operator co_await are not awaits and are skipped.
            if (t_[k].text != QLatin1String("co_await") || text(k - 1) == QLatin1String("operator")) continue;
            const int line = t_[k].line;
            if (const QString shape = inConditional(k); !shape.isEmpty()) found.push_back({line, shape});
            if (const QString shape = insideOperand(k); !shape.isEmpty()) found.push_back({line, shape});
        }
        return found;
    }

private:
    // Out-of-range indices read as an empty string, so k-1 at the first token is harmless.
    const QString& text(int k) const {
        static const QString none;
        return k >= 0 && k < int(t_.size()) ? t_[k].text : none;
    }
    // The end of a group's tokens: its closer, or the token count at top level or for an unclosed
    // opener.
    int end(int group) const { return group < 0 ? int(t_.size()) : (match_[group] < 0 ? int(t_.size()) : match_[group]); }

    // Whether the co_await at `k`, or a bracket group holding it, is an operand of ?:.
    QString inConditional(int k) const {
        int pos = k;
        // Each turn looks around `pos` inside `group`, then climbs so that `pos` becomes the
        // group's opener. E.g. in f(c ? g(co_await t) : 0) nothing marks the level inside g(, but
        // one level up, the walk left from g's ( meets the ?.
        int group = parent_[k];
        while (true) {
            const int begin = group + 1;
            const int stop = end(group);
            QString shape;
            // To the left, up to the start of the statement, argument, or an assignment (whose left
            // side is a declaration or target, `auto&& x = co_await …` included).
            for (int j = pos - 1; j >= begin; --j) {
                const QString& s = text(j);
                if (isCloser(s)) {
                    // Bracket groups on the left are jumped over whole, so a ? inside an earlier
                    // call does not count.
                    j = match_[j] < 0 ? j : match_[j];
                    continue;
                }
                if (s == QLatin1String(";") || s == QLatin1String(",") || isAssignment(s) ||
                    s == QLatin1String("return") || s == QLatin1String("co_return"))
                    break;
                if (s == QLatin1String("?")) shape = QStringLiteral("conditional");
            }
            // To the right, up to the end of the statement or argument.
            const int after = isOpener(text(pos)) && match_[pos] >= 0 ? match_[pos] : pos;
            for (int j = after + 1; j < stop; ++j) {
                const QString& s = text(j);
                if (isOpener(s)) {
                    j = match_[j] < 0 ? j : match_[j];
                    continue;
                }
                if (s == QLatin1String(";") || s == QLatin1String(",")) break;
                if (s == QLatin1String("?")) shape = QStringLiteral("conditional");
            }
            if (!shape.isEmpty()) return shape;
            // Up one bracket level while the group is part of a larger expression.
            if (group < 0 || text(group) == QLatin1String("{")) return {};
            const QString& before = text(group - 1);
            if (text(group) == QLatin1String("(") &&
                (before == QLatin1String("if") || before == QLatin1String("while") ||
                 before == QLatin1String("switch") || before == QLatin1String("for")))
                return {};
            pos = group;
            group = parent_[group];
        }
    }

    bool lambdaAt(int k) const {
        // [[ opens an attribute, not a lambda.
        if (text(k) != QLatin1String("[") || text(k + 1) == QLatin1String("[") || text(k - 1) == QLatin1String("["))
            return false;
        const QString& before = text(k - 1);
        static const QSet<QString> keywords = {QStringLiteral("return"), QStringLiteral("co_return"),
                                               QStringLiteral("co_await"), QStringLiteral("co_yield"),
                                               QStringLiteral("throw"), QStringLiteral("else")};
        // After a word, a [ is a subscript unless the word is one of these keywords. After ), ], a
        // number or a literal it is a subscript too, and after any other punctuation it opens a
        // lambda, e.g. run([&] {…}).
        if (isWord(before)) return keywords.contains(before);
        return !(before == QLatin1String(")") || before == QLatin1String("]") || before == QLatin1String("0") ||
                 before == QLatin1String("\"\"") || before == QLatin1String("''"));
    }

    // A lambda or a braced list anywhere in the co_await's operand.
    QString insideOperand(int k) const {
        const int stop = end(parent_[k]);
        int last = k + 1;
        // The operand's extent at the co_await's own level.
        while (last < stop) {
            const QString& s = text(last);
            if (isOpener(s)) {
                last = (match_[last] < 0 ? last : match_[last]) + 1;
                continue;
            }
            if (s == QLatin1String(";") || s == QLatin1String(",") || s == QLatin1String("?") ||
                s == QLatin1String(":") || s == QLatin1String("&&") || s == QLatin1String("||") || isCloser(s))
                break;
            ++last;
        }
        // The first match wins; a lambda's [ comes before its body's {, so a lambda is reported as
        // a lambda, not as a braced list.
        for (int j = k + 1; j < last; ++j) {
            if (lambdaAt(j)) return QStringLiteral("lambda");
            if (text(j) == QLatin1String("{")) return QStringLiteral("braced list");
            // A ?: nested in the operand (one at the operand's own level ends it): the temporary it
            // yields is destroyed twice.
            if (text(j) == QLatin1String("?")) return QStringLiteral("conditional");
        }
        return {};
    }

    std::vector<Token> t_;
    std::vector<int> match_;
    std::vector<int> parent_;
};

}  // namespace

// Empty source gives no tokens and so no findings.
std::vector<Finding> findRiskyShapes(const QString& source) { return Scanner(tokenize(source)).run(); }

}  // namespace quorvel::shapes
