/*
 * Builds a recipient's greeting from a message's greeting settings and the recipient's row, and
 * places it into the text and HTML parts. InitGreetingManager reads the settings once per mailing.
 * BuildGreetingText then gives, for each recipient, either the greeting line or a display name,
 * and InsertTextGreeting puts that line into the plain text. ParseHTMLGreeting fills the
 * template's {Prefix} and {Salutation} placeholders, and InsertAfterBodyTag places text right
 * after a page's opening body tag.
 */
#include "engine/greeting.h"

#include "common/stringfunctions.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString kPlainTextHead = QStringLiteral("Content-Type: text/plain\r\n\r\n");

bool hasValue(const QVariant &v)
{
    // An empty string counts as no value, as Null does; any other type counts as present whatever
    // it holds, so 0 or false is a value.
    return !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString textOrEmpty(const QVariant &v)
{
    return hasValue(v) ? v.toString() : QString();
}

QString fieldIfTrue(const QVariant &v, const QString &column)
{
    // Null or false leaves the field unchosen, and the empty name is what the other functions test
    // for.
    return !v.isNull() && v.toBool() ? column : QString();
}

QString columnValue(const FieldRecord &recipient, const QString &field)
{
    // An unchosen field reads as empty without touching the record.
    return field.isEmpty() ? QString() : GetFieldText(recipient, field);
}

QString joinWords(const QStringList &words)
{
    // Only non-empty words are joined, so a missing title leaves no double blank: {"Dear", "",
    // "Ann"} gives "Dear Ann".
    QStringList present;
    for (const QString &word : words) {
        if (!word.isEmpty())
            present.append(word);
    }
    return present.join(QLatin1Char(' '));
}

// Where the template's body begins: after the opening body tag, which the
// editor writes with attributes.
qsizetype bodyStart(const QString &html)
{
    const qsizetype tag = indexOfNoCase(html, u"<BODY");
    const qsizetype close = tag < 0 ? -1 : html.indexOf(QLatin1Char('>'), tag);
    // With no body tag, or no ">" after it, the body is taken to start at offset 5.
    return close < 0 ? 5 : close + 1;
}

// True when the template shows a blank between its two placeholders, markup
// aside ("{Prefix} {Salutation}", "{Prefix}</b> <b>{Salutation}").
bool blankBetween(const QString &body, qsizetype prefixAt, qsizetype nameAt)
{
    // A {Salutation} that comes before {Prefix} never counts as separated by a blank.
    if (nameAt < prefixAt)
        return false;
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // 8 is the length of "{Prefix}", so the slice runs from just past that placeholder to the
    // start of {Salutation}. Tags are removed, and only the last shown character (a space) or a
    // trailing "&nbsp;" decides.
    const QString shown = body.mid(prefixAt + 8, nameAt - prefixAt - 8).remove(tags);
    return (!shown.isEmpty() && shown.back().isSpace()) ||
           shown.endsWith(QStringLiteral("&nbsp;"), Qt::CaseInsensitive);
}

// True when the template's body sets the placeholders in a block of its own
// (a paragraph, a division, a heading, a table ...) or breaks the line after
// them: the greeting then ends its line without help.
bool greetingEndsItsLine(const QString &body, qsizetype firstPlaceholder, qsizetype afterPlaceholders)
{
    static const QRegularExpression blockTag(
        QStringLiteral("<\\s*(/?)\\s*(p|div|h[1-6]|table|ul|ol|li|dl|blockquote|pre|center|address)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    int openBlocks = 0;
    // Counts the block tags opened before the first placeholder, with each closing tag taking one
    // off but never going below zero. Any block still open means the placeholders sit inside one:
    // "<p><b>" gives 1, "<p></p>" gives 0.
    for (const QRegularExpressionMatch &tag : blockTag.globalMatch(QStringView(body).left(firstPlaceholder)))
        openBlocks = tag.captured(1).isEmpty() ? openBlocks + 1 : qMax(0, openBlocks - 1);
    static const QRegularExpression lineBreak(QStringLiteral("<\\s*br\\b"), QRegularExpression::CaseInsensitiveOption);
    // A <br> anywhere after the placeholders counts, however far below them it is.
    return openBlocks > 0 || body.indexOf(lineBreak, afterPlaceholders) >= 0;
}

} // namespace

GreetingSettings InitGreetingManager(const FieldRecord &message)
{
    GreetingSettings s;
    // Every column is read with field, so a Message row lacking any of them raises the
    // item-not-found error rather than falling back to a default.
    s.titleField = fieldIfTrue(message.field(QStringLiteral("UseTitle")), QStringLiteral("Title"));
    s.firstNameField = fieldIfTrue(message.field(QStringLiteral("UseFName")), QStringLiteral("FirstName"));
    s.lastNameField = fieldIfTrue(message.field(QStringLiteral("UseLName")), QStringLiteral("LastName"));
    s.salutation = textOrEmpty(message.field(QStringLiteral("Salutation")));
    s.punctuation = textOrEmpty(message.field(QStringLiteral("Punctuation")));
    s.genericName = textOrEmpty(message.field(QStringLiteral("GenericName")));
    s.groupGreeting = textOrEmpty(message.field(QStringLiteral("GroupGreeting")));
    s.groupAddress = textOrEmpty(message.field(QStringLiteral("GroupAddress")));
    const auto flag = [&](const char *column) {
        const QVariant v = message.field(QLatin1String(column));
        return hasValue(v) && v.toBool();
    };
    s.missingFNameOption = flag("MissingFNameOption");
    s.missingLNameOption = flag("MissingLNameOption");
    s.greetingManagerOn = flag("UseGreetingManager");
    const QVariant greetingType = message.field(QStringLiteral("GreetingType"));
    // An empty or Null type means no greeting (-1); an empty address type falls back to 0.
    s.greetingType = hasValue(greetingType) ? greetingType.toInt() : -1;
    const QVariant addressType = message.field(QStringLiteral("AddressType"));
    s.addressType = hasValue(addressType) ? addressType.toInt() : 0;
    const QVariant html = message.field(QStringLiteral("HTMLGreeting"));
    s.htmlGreeting = html.isNull() ? QString() : html.toString();
    return s;
}

bool IsGreetingManagerOn(const GreetingSettings &settings)
{
    return settings.greetingManagerOn;
}

bool IsGreetingType(const GreetingSettings &settings, int value)
{
    return settings.greetingType == value;
}

bool IsPersonalGreetingType(const GreetingSettings &settings)
{
    return IsGreetingType(settings, 1);
}

bool HasNameFields(const GreetingSettings &settings)
{
    return !settings.firstNameField.isEmpty() || !settings.lastNameField.isEmpty();
}

bool HasPersonalGreeting(const GreetingSettings &settings)
{
    return IsGreetingManagerOn(settings) && IsPersonalGreetingType(settings) &&
           (!settings.genericName.isEmpty() || HasNameFields(settings));
}

QString BuildGreetingText(const FieldRecord &recipient, const GreetingSettings &settings, bool greetingMode)
{
    // Greeting mode needs a personal greeting to be set up, and name mode needs at least one name
    // field; an empty record gives nothing in either mode.
    if ((greetingMode && !HasPersonalGreeting(settings)) || recipient.isEmpty() ||
        (!greetingMode && !HasNameFields(settings)))
        return {};
    const QString title = columnValue(recipient, settings.titleField);
    const QString first = columnValue(recipient, settings.firstNameField);
    const QString last = columnValue(recipient, settings.lastNameField);
    // Name mode leaves the salutation out, so the result is a bare display name.
    const QString salutation = greetingMode ? settings.salutation : QString();
    const bool firstChosen = !settings.firstNameField.isEmpty();
    const bool lastChosen = !settings.lastNameField.isEmpty();

    // generic is empty when no generic name is set, so the fallback cases below then give no
    // greeting at all.
    const QString generic = settings.genericName.isEmpty() ? QString() : joinWords({salutation, settings.genericName});
    QString result;
    // Take salutation "Dear", title "Dr" and generic "Friend". With both names empty the result is
    // "Dear Friend", and Ann Lee gives "Dear Dr Ann Lee". Only Lee gives "Dear Dr Lee" when the
    // first name is unchosen or missingFNameOption is set, else "Dear Friend". Only Ann gives
    // "Dear Ann" (no title) unless the last name is chosen without missingLNameOption.
    if (first.isEmpty() && last.isEmpty())
        result = generic;
    else if (!last.isEmpty() && !first.isEmpty())
        result = joinWords({salutation, title, first, last});
    else if (!last.isEmpty())
        result = !firstChosen || settings.missingFNameOption ? joinWords({salutation, title, last}) : generic;
    else
        result = lastChosen && !settings.missingLNameOption ? generic : joinWords({salutation, first});

    // Punctuation and CR LF are added only in greeting mode, and only to a non-empty result: "Dear
    // Ann" with "," becomes "Dear Ann,\r\n".
    if (!result.isEmpty() && greetingMode)
        result += settings.punctuation + QStringLiteral("\r\n");
    return result;
}

void InsertTextGreeting(QString &text, const QString &greeting, bool plain)
{
    if (plain) {
        text.prepend(greeting);
        return;
    }
    // When plain is false, the greeting goes right after the plain-text content-type head and its
    // blank line; a text without that head is left unchanged.
    const qsizetype head = indexOfNoCase(text, kPlainTextHead);
    if (head >= 0)
        text.insert(head + kPlainTextHead.size(), greeting);
}

QString ParseHTMLGreeting(const GreetingSettings &settings, const QString &greeting)
{
    // No greeting, greeting type -1 or an empty template gives the empty text. So does a template
    // without both placeholders, or one whose body end comes before its start.
    if (greeting.isEmpty() || settings.greetingType == -1 || settings.htmlGreeting.isEmpty())
        return {};
    const QString &html = settings.htmlGreeting;
    const qsizetype start = bodyStart(html);
    const qsizetype end = indexOfNoCase(html, u"</BODY>");
    if (end < 0 || end < start)
        return {};
    QString body = html.mid(start, end - start);
    // Any type other than 0 counts as personal here; type 0 takes the group greeting and no
    // prefix.
    const bool personal = settings.greetingType != 0;
    // The greeting's words are text, whether typed by the user or read from
    // the list: they go into the page escaped, never as markup.
    const QString prefix = personal ? settings.salutation.toHtmlEscaped() : QString();
    const qsizetype prefixAt = body.indexOf(QStringLiteral("{Prefix}"));
    const qsizetype nameAt = body.indexOf(QStringLiteral("{Salutation}"));
    if (prefixAt < 0 || nameAt < 0)
        return {};
    // The salutation's length is cut from the front, so the names keep the joining blank, the
    // punctuation and the CR LF: "Dear Ann,\r\n" gives " Ann,\r\n".
    QString names = greeting.mid(settings.salutation.size());
    // The line joins the names to the salutation with a blank; a template's
    // own blank between the placeholders stands in its place, so the HTML
    // reads as the text part does.
    if (!prefix.isEmpty() && names.startsWith(QLatin1Char(' ')) && blankBetween(body, prefixAt, nameAt))
        names.remove(0, 1);
    const QString name = (personal ? names : settings.groupGreeting).toHtmlEscaped();
    // The greeting stands on a line of its own, not run into the message's
    // first sentence.
    if (!greetingEndsItsLine(body, qMin(prefixAt, nameAt), qMax(prefixAt + 8, nameAt + 12)))
        body += QStringLiteral("<br>");
    // Fill the later placeholder first, so the earlier one's position holds.
    if (nameAt > prefixAt) {
        body.replace(nameAt, 12, name);
        body.replace(prefixAt, 8, prefix);
    } else {
        body.replace(prefixAt, 8, prefix);
        body.replace(nameAt, 12, name);
    }
    return body;
}

void InsertAfterBodyTag(QString &text, const QString &insert)
{
    const qsizetype tag = indexOfNoCase(text, u"<BODY");
    if (tag < 0)
        return;
    const qsizetype close = text.indexOf(QLatin1Char('>'), tag);
    // A body tag without a ">" gets the insert at the very front of the text; with no body tag at
    // all, the text is left unchanged.
    if (close < 0)
        text.prepend(insert);
    else
        text.insert(close + 1, insert);
}
