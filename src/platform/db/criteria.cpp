/*
 * Translates a Jet criterion into an SQLite condition and supplies the jetlike function that the
 * translation calls. tokenize splits the text into spaces, words, quoted runs, date literals,
 * parentheses and operators. Translator::render then walks those tokens left to right, rewriting
 * address comparisons into MailboxKeyFunction calls, Like into jetlike calls, and IsNull,
 * comparisons with Null/True/False, Jet literals and & into their SQLite forms. criterionCondition
 * strips a leading WHERE and trailing semicolons, translates, and rejects anything that is not one
 * expression. registerJetFunctions must add jetlike to a connection before a translated Like runs
 * on it; jetlike and jetLike both match through UserTextLike.
 */
#include "platform/db/criteria.h"

#include "platform/db/jeterrors.h"
#include "platform/db/mailboxkeyfunction.h"
#include "platform/db/storedtext.h"
#include "platform/db/tabledef.h"
#include "platform/db/usertextcollation.h"
#include "platform/db/usertextlike.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

// Other holds any single character no other kind covers, plus the two-character operators <>, <=
// and >=, so a lone < or > is its own token.
enum class Kind { Space, Word, Bracketed, DoubleQuoted, SingleQuoted, DateLiteral, Open, Close, Other };

struct Token
{
    Kind kind;
    QString text;
};

// The tokens cover the text with no gaps, so joining their texts gives back the input. Example:
// [A]<>"x" gives Bracketed [A], Other <>, DoubleQuoted "x".
QList<Token> tokenize(const QString &text)
{
    QList<Token> tokens;
    int i = 0;
    const int n = int(text.size());
    // A quoted run up to its closing character; a doubled closing character
    // stands for itself inside double- and single-quoted literals.
    const auto quoted = [&](QChar close, bool doubling) {
        int j = i + 1;
        while (j < n) {
            if (text.at(j) == close) {
                if (doubling && j + 1 < n && text.at(j + 1) == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unterminated run takes the rest of the text, so its token has no closing character.
        return n;
    };
    while (i < n) {
        const QChar c = text.at(i);
        int end = i + 1;
        Kind kind = Kind::Other;
        if (c.isSpace()) {
            while (end < n && text.at(end).isSpace())
                ++end;
            kind = Kind::Space;
        } else if (c.isLetterOrNumber() || c == u'_') {
            while (end < n && (text.at(end).isLetterOrNumber() || text.at(end) == u'_'))
                ++end;
            kind = Kind::Word;
        } else if (c == u'[') {
            end = quoted(u']', false);
            kind = Kind::Bracketed;
        } else if (c == u'"') {
            end = quoted(u'"', true);
            kind = Kind::DoubleQuoted;
        } else if (c == u'\'') {
            end = quoted(u'\'', true);
            kind = Kind::SingleQuoted;
        } else if (c == u'#') {
            end = quoted(u'#', false);
            kind = Kind::DateLiteral;
        } else if (c == u'(') {
            kind = Kind::Open;
        } else if (c == u')') {
            kind = Kind::Close;
        } else if (c == u'<' && i + 1 < n && (text.at(i + 1) == u'>' || text.at(i + 1) == u'=')) {
            end = i + 2;
        } else if (c == u'>' && i + 1 < n && text.at(i + 1) == u'=') {
            end = i + 2;
        }
        tokens << Token{kind, text.mid(i, end - i)};
        i = end;
    }
    return tokens;
}

QString doubleQuotedToSql(const QString &literal)
{
    // Strips the quotes; a literal with no closing quote, or the lone character ", loses only its
    // opening one. Doubled quotes then become one, e.g. "a""b" gives a"b, which is handed to
    // quoteText.
    QString content = literal.mid(1, literal.endsWith(u'"') && literal.size() > 1 ? literal.size() - 2 : -1);
    return quoteText(content.replace(QLatin1String("\"\""), QLatin1String("\"")));
}

// #1/15/2000#, #1/15/2000 10:30:00 PM#, #2000-01-15# -> ISO text.
QString dateLiteralToSql(const QString &literal)
{
    const QString content = literal.mid(1, literal.size() - 2).trimmed();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    static const QStringList dateTimeForms = {QStringLiteral("M/d/yyyy h:mm:ss AP"), QStringLiteral("M/d/yyyy h:mm AP"),
                                              QStringLiteral("M/d/yyyy H:mm:ss"), QStringLiteral("M/d/yyyy H:mm"),
                                              QStringLiteral("yyyy-MM-dd HH:mm:ss")};
    // Date-and-time forms come first, since a date-only form would not match text that also holds
    // a time; #1/15/2000 10:30:00 PM# becomes 2000-01-15 22:30:00.
    for (const QString &form : dateTimeForms) {
        const QDateTime dt = english.toDateTime(content, form);
        if (dt.isValid())
            return quoteText(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    static const QStringList dateForms = {QStringLiteral("M/d/yyyy"), QStringLiteral("M/d/yy"),
                                          QStringLiteral("yyyy-MM-dd")};
    for (const QString &form : dateForms) {
        QDate date = english.toDate(content, form);
        if (date.isValid()) {
            // A two-digit year that parses below 1930 moves forward a century: #1/15/29# gives
            // 2029-01-15, while #1/15/45# stays 1945-01-15.
            if (form.endsWith(QLatin1String("/yy")) && date.year() < 1930)
                date = date.addYears(100); // Jet reads two-digit years 30-99 as 19xx
            return quoteText(date.toString(QStringLiteral("yyyy-MM-dd")));
        }
    }
    static const QStringList timeForms = {QStringLiteral("h:mm:ss AP"), QStringLiteral("h:mm AP"),
                                          QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")};
    // A bare time becomes HH:mm:ss text, e.g. #10:30 PM# gives 22:30:00.
    for (const QString &form : timeForms) {
        const QTime time = english.toTime(content, form);
        if (time.isValid())
            return quoteText(time.toString(QStringLiteral("HH:mm:ss")));
    }
    return literal; // left for SQLite to refuse
}

bool isWord(const Token &token, const char *word)
{
    // Only Word tokens match, ignoring case, so a quoted "Null" is never the keyword.
    return token.kind == Kind::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Rewrites a token list into SQLite text; every method reads the same tokens by index, and a range
// [begin, end) lets the rewriters render operands recursively without leaving their bounds.
class Translator
{
  public:
    explicit Translator(QList<Token> tokens)
        : t(std::move(tokens))
    {}

    // At each token it tries the address look-up first, then Like, then IsNull( ), then = or <>
    // with a constant. The first one that consumes tokens moves i past them; otherwise the token's
    // own text is written. Spaces are copied as they are.
    QString render(int begin, int end) const
    {
        QString out;
        for (int i = begin; i < end; ++i) {
            const Token &token = t.at(i);
            if (const int lookUpEnd = renderAddressLookUp(i, end, &out); lookUpEnd >= 0) {
                i = lookUpEnd - 1;
                continue;
            }
            if (const int likeEnd = renderLike(i, end, &out); likeEnd >= 0) {
                i = likeEnd - 1;
                continue;
            }
            if (isWord(token, "IsNull")) {
                const int open = nextNonSpace(i + 1, end);
                if (open < end && t.at(open).kind == Kind::Open) {
                    // Without a matching parenthesis, close is the range's last token.
                    const int close = matching(open, end);
                    // IsNull(x) becomes (x IS NULL), with the argument rendered by the same rules.
                    out += u'(' + render(open + 1, close) + QStringLiteral(" IS NULL)");
                    i = close;
                    continue;
                }
            }
            if (token.kind == Kind::Other && (token.text == u'=' || token.text == QLatin1String("<>"))) {
                const int next = nextNonSpace(i + 1, end);
                if (next < end && comparisonWithConstant(token.text == u'=', t.at(next), &out)) {
                    // The constant is consumed with the operator, so [Done] = True comes out as
                    // [Done] <> 0.
                    i = next;
                    continue;
                }
            }
            out += tokenText(token);
            // e.g. [Name] = "smith" gets COLLATE and the collation name after the literal; an
            // explicit COLLATE on an operand overrides the column's collation in SQLite.
            if (isTextComparedWith(i, begin, end))
                out += QStringLiteral(" COLLATE ") + QLatin1String(UserTextCollation);
        }
        return out;
    }

  private:
    // The tokens in input order; the indexes every method takes and returns point into this list.
    QList<Token> t;

    // Jet forms become SQLite ones: True is -1, False is 0, and the & text join is ||; bracketed
    // names and single-quoted text are left as written.
    static QString tokenText(const Token &token)
    {
        switch (token.kind) {
        case Kind::DoubleQuoted:
            return doubleQuotedToSql(token.text);
        case Kind::DateLiteral:
            return dateLiteralToSql(token.text);
        case Kind::Word:
            if (isWord(token, "True"))
                return QStringLiteral("-1");
            if (isWord(token, "False"))
                return QStringLiteral("0");
            return token.text;
        case Kind::Other:
            return token.text == u'&' ? QStringLiteral("||") : token.text;
        default:
            return token.text;
        }
    }

    // = Null, <> Null, = True, = False: Yes/No asks for True as "not 0".
    static bool comparisonWithConstant(bool equals, const Token &constant, QString *out)
    {
        if (isWord(constant, "Null"))
            *out += equals ? QStringLiteral("IS NULL") : QStringLiteral("IS NOT NULL");
        else if (isWord(constant, "True"))
            *out += equals ? QStringLiteral("<> 0") : QStringLiteral("= 0");
        else if (isWord(constant, "False"))
            *out += equals ? QStringLiteral("= 0") : QStringLiteral("<> 0");
        else
            return false;
        return true;
    }

    static bool isComparison(const Token &token)
    {
        static const QStringList operators = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                              QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">=")};
        // Only Other tokens count, so the same characters inside a literal never do.
        return token.kind == Kind::Other && operators.contains(token.text);
    }

    // A text literal on either side of a comparison: such a comparison ignores
    // case for every letter, in the user's language, as the list window sorts
    // (the columns' NOCASE knows the case of A-Z alone).
    bool isTextComparedWith(int i, int begin, int end) const
    {
        if (t.at(i).kind != Kind::DoubleQuoted && t.at(i).kind != Kind::SingleQuoted)
            return false;
        // Spaces are skipped on both sides, but the search stays inside [begin, end), so a literal
        // rendered alone inside a jetlike or key call gets no COLLATE.
        int before = i - 1;
        while (before >= begin && t.at(before).kind == Kind::Space)
            --before;
        const int after = nextNonSpace(i + 1, end);
        return (before >= begin && isComparison(t.at(before))) || (after < end && isComparison(t.at(after)));
    }

    int nextNonSpace(int i, int end) const
    {
        while (i < end && t.at(i).kind == Kind::Space)
            ++i;
        return i;
    }

    // Counts nested pairs and returns the index of the Close that balances the Open at open; when
    // none does, end - 1.
    int matching(int open, int end) const
    {
        int depth = 0;
        for (int i = open; i < end; ++i) {
            if (t.at(i).kind == Kind::Open)
                ++depth;
            else if (t.at(i).kind == Kind::Close && --depth == 0)
                return i;
        }
        return end - 1;
    }

    // The end of the operand that starts at i: a name ([T].[C], T.C), a
    // function call, a literal or a parenthesised expression; -1 when none.
    int operandEnd(int i, int end) const
    {
        if (i >= end)
            return -1;
        const Token &token = t.at(i);
        switch (token.kind) {
        case Kind::DoubleQuoted:
        case Kind::SingleQuoted:
        case Kind::DateLiteral:
            return i + 1;
        case Kind::Open:
            return matching(i, end) + 1;
        case Kind::Word:
        case Kind::Bracketed: {
            int j = i + 1;
            // A word followed directly by ( with no space is a function call, which ends after its
            // closing parenthesis.
            if (token.kind == Kind::Word && j < end && t.at(j).kind == Kind::Open)
                return matching(j, end) + 1;
            // Dotted parts must follow with no spaces between them: [T].[C] is three tokens, so
            // the operand ends at i + 3.
            while (j + 1 < end && t.at(j).text == u'.' &&
                   (t.at(j + 1).kind == Kind::Word || t.at(j + 1).kind == Kind::Bracketed))
                j += 2;
            return j;
        }
        default:
            // Spaces, closing parentheses and operators start no operand.
            return -1;
        }
    }

    // An operand, or operands joined by &, which binds tighter than Like.
    int joinedOperandEnd(int i, int end) const
    {
        // Spaces around & are allowed: [First] & " " & [Last] is one operand; a trailing & with
        // nothing usable after it is left out.
        int last = operandEnd(i, end);
        while (last >= 0) {
            const int join = nextNonSpace(last, end);
            if (join >= end || t.at(join).text != u'&')
                break;
            const int next = operandEnd(nextNonSpace(join + 1, end), end);
            if (next < 0)
                break;
            last = next;
        }
        return last;
    }

    // Whether [i, e) is a column name ending in EAddress ([T].[EAddress], EAddress).
    bool namesAddressColumn(int i, int e) const
    {
        // Only names and dots qualify, so a call such as f(EAddress) is not the column.
        for (int j = i; j < e; ++j) {
            const Kind kind = t.at(j).kind;
            if (kind != Kind::Word && kind != Kind::Bracketed && t.at(j).text != u'.')
                return false;
        }
        // The range is never empty here, since operandEnd returns more than i for a name.
        QString last = t.at(e - 1).text;
        if (t.at(e - 1).kind == Kind::Bracketed)
            last = last.mid(1, last.size() - 2);
        return last.compare(QLatin1String("EAddress"), Qt::CaseInsensitive) == 0;
    }

    static bool isTextLiteral(const Token &token)
    {
        return token.kind == Kind::DoubleQuoted || token.kind == Kind::SingleQuoted;
    }

    // The address column compared with = or <> to a text, either way round:
    // a look-up by address, which finds the mailbox in any of its forms, as
    // removal and the duplicate search compare them. The end of what was
    // consumed, or -1.
    int renderAddressLookUp(int i, int end, QString *out) const
    {
        // Both orders match. When the token at i is a text literal, it is the left side and the
        // column must come after the operator; otherwise the column must start at i and a single
        // text literal must follow.
        const bool textFirst = isTextLiteral(t.at(i));
        int before = i - 1;
        // This search also looks before begin, so a literal joined by & to text outside the
        // current range is still refused.
        while (before >= 0 && t.at(before).kind == Kind::Space)
            --before;
        if (before >= 0 && t.at(before).text == u'&')
            return -1; // the text began earlier: not one address
        const int leftEnd = textFirst ? i + 1 : operandEnd(i, end);
        if (leftEnd < 0 || (!textFirst && !namesAddressColumn(i, leftEnd)))
            return -1;
        const int op = nextNonSpace(leftEnd, end);
        if (op >= end || t.at(op).kind != Kind::Other ||
            (t.at(op).text != u'=' && t.at(op).text != QLatin1String("<>")))
            return -1;
        const int right = nextNonSpace(op + 1, end);
        const int rightEnd = textFirst ? operandEnd(right, end) : right + 1;
        if (right >= end || rightEnd < 0 ||
            (textFirst ? !namesAddressColumn(right, rightEnd) : !isTextLiteral(t.at(right))))
            return -1;
        const int after = nextNonSpace(rightEnd, end);
        if (after < end && t.at(after).text == u'&')
            return -1; // the text goes on: not one address
        const QString key = QLatin1String(MailboxKeyFunction);
        *out += key + u'(' + render(i, leftEnd) + QStringLiteral(") ") + t.at(op).text + u' ' + key + u'(' +
                render(right, rightEnd) + u')';
        return rightEnd;
    }

    // "x Like p" and "x Not Like p" starting at i become jetlike(p, x);
    // the end of what was consumed, or -1.
    int renderLike(int i, int end, QString *out) const
    {
        // These keywords are never the left operand: without this check, Not Like 'a*' with
        // nothing before it would read Not as a name.
        if (isWord(t.at(i), "Like") || isWord(t.at(i), "Not"))
            return -1;
        const int leftEnd = joinedOperandEnd(i, end);
        if (leftEnd < 0)
            return -1;
        int op = nextNonSpace(leftEnd, end);
        const bool negated = op < end && isWord(t.at(op), "Not");
        if (negated)
            op = nextNonSpace(op + 1, end);
        if (op >= end || !isWord(t.at(op), "Like"))
            return -1;
        // The pattern may be a join as well, e.g. [Name] Like [Prefix] & "*". [Name] Not Like "A*"
        // becomes NOT jetlike(pattern, [Name]): the pattern goes first because jetLikeFunction
        // reads it from args[0].
        const int rightBegin = nextNonSpace(op + 1, end);
        const int rightEnd = joinedOperandEnd(rightBegin, end);
        if (rightEnd < 0)
            return -1;
        *out += (negated ? QStringLiteral("NOT jetlike(") : QStringLiteral("jetlike(")) + render(rightBegin, rightEnd) +
                QStringLiteral(", ") + render(i, leftEnd) + u')';
        return rightEnd;
    }
};

void jetLikeFunction(sqlite3_context *context, int, sqlite3_value **args)
{
    // A NULL value or pattern gives NULL, not 0, so both jetlike and NOT jetlike leave such a row
    // out of a WHERE.
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Text first, then its length: SQLite reads both in the text's encoding.
    const unsigned char *pattern = sqlite3_value_text(args[0]);
    const QByteArrayView patternBytes = storedBytes(pattern, sqlite3_value_bytes(args[0]));
    const unsigned char *value = sqlite3_value_text(args[1]);
    const QByteArrayView valueBytes = storedBytes(value, sqlite3_value_bytes(args[1]));
    // This is the UserTextLike handed to sqlite3_create_function_v2 in registerJetFunctions; that
    // one instance serves every call on the connection.
    auto *like = static_cast<UserTextLike *>(sqlite3_user_data(context));
    sqlite3_result_int(context, like->matches(valueBytes, patternBytes) ? 1 : 0);
}

void deleteLike(void *like)
{
    // SQLite calls this with that same pointer when the function is removed or the connection
    // closes.
    delete static_cast<UserTextLike *>(like);
}

// Whether SQL text is one expression as SQLite reads it: quoted literals and
// names ('..', "..", [..], `..`) are passed over whole, parentheses balance
// and never close more than they opened, and no ";", "--" or "/*" appears.
bool isOneExpression(const QString &sql)
{
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        // Backquotes count as quoting here even though tokenize never makes them, since SQLite
        // reads them as quoted names.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            // A doubled closing quote stands for itself (not inside [..]).
            while (j < n && (sql.at(j) != close || (c != u'[' && j + 1 < n && sql.at(j + 1) == close)))
                j += sql.at(j) == close ? 2 : 1;
            if (j >= n)
                return false; // unterminated
            i = j;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth < 0)
                return false;
        } else if (c == u';' || (c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
            return false;
        }
    }
    // A parenthesis left open rejects the text as well.
    return depth == 0;
}

} // namespace

QString criterionCondition(const QString &criterion)
{
    // WHERE at the start is dropped only as a whole word, so a name such as WHEREVER stays.
    static const QRegularExpression where(QStringLiteral("^\\s*WHERE\\b"), QRegularExpression::CaseInsensitiveOption);
    QString condition = criterion.trimmed();
    condition.remove(where);
    condition = condition.trimmed();
    // Example: "  WHERE [Age] > 3 ;;" leaves [Age] > 3.
    while (condition.endsWith(u';'))
        condition = condition.chopped(1).trimmed();
    const QString sql = translateCriteria(condition).trimmed();
    // The check runs on the translated text, while the error carries the criterion as the user
    // wrote it.
    if (sql.isEmpty() || !isOneExpression(sql))
        raiseJetError(JetErr::SyntaxError, criterion);
    return sql;
}

QString translateCriteria(const QString &jetText)
{
    // No check is made here; callers that need one checked condition go through
    // criterionCondition.
    const QList<Token> tokens = tokenize(jetText);
    return Translator(tokens).render(0, int(tokens.size()));
}

bool jetLike(const QString &value, const QString &pattern)
{
    // Uses a fresh UserTextLike, the matcher jetlike also uses, on the storableUtf8 forms of both
    // texts.
    return UserTextLike().matches(storableUtf8(value), storableUtf8(pattern));
}

void registerJetFunctions(sqlite3 *db)
{
    // Must run on each connection before a translated Like executes. SQLITE_UTF8 makes
    // sqlite3_value_text return UTF-8, and SQLITE_DETERMINISTIC lets SQLite assume equal arguments
    // give equal results. SQLite owns the new UserTextLike and frees it through deleteLike.
    sqlite3_create_function_v2(db, "jetlike", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, new UserTextLike, jetLikeFunction,
                               nullptr, nullptr, deleteLike);
}
