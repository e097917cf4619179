#include "mailbox/noticereading.h"

#include "common/generalprocedures.h"
#include "mailbox/failuredecision.h"
#include "mailbox/noticewords.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// A match in a view of a line that answersInLine made sure is valid
// UTF-16: the pattern then reads what it needs, not the whole rest of the
// line again for each code the line holds.
QRegularExpressionMatch matchInLine(const QRegularExpression &words, QStringView text, qsizetype from = 0)
{
    return words.match(text, from, QRegularExpression::NormalMatch,
                       QRegularExpression::DontCheckSubjectStringMatchOption);
}

bool holdsInLine(const QRegularExpression &words, QStringView text)
{
    return matchInLine(words, text).hasMatch();
}

// A line as valid UTF-16, a lone surrogate made a replacement character.
QString validLine(QStringView line)
{
    return QString::fromUtf8(line.toUtf8());
}

// ---------------------------------------------------------------------------
// Subjects

// The labels of a quoted subject in the languages mail systems write.
const QString SubjectLabels = QStringLiteral(
    "(?:(?<!\\p{L})(?:subject|betreff|objet|sujet|oggetto|asunto|assunto|onderwerp|temat|\\x{E4}mne|emne|aihe|"
    "t\\x{E1}rgy|p\\x{159}edm\\x{11B}t|predmet|subiect|konu|perihal|subjek|\\x{3B8}\\x{3AD}\\x{3BC}\\x{3B1}|"
    "\\x{442}\\x{435}\\x{43C}\\x{430})(?!\\p{L})|\\x{5E0}\\x{5D5}\\x{5E9}\\x{5D0}|"
    "\\x{627}\\x{644}\\x{645}\\x{648}\\x{636}\\x{648}\\x{639}|\\x{4E3B}\\x{9898}|\\x{4E3B}\\x{984C}|"
    "\\x{4E3B}\\x{65E8}|\\x{4EF6}\\x{540D}|\\x{C81C}\\x{BAA9}|ti\\x{EA}u \\x{111}\\x{1EC1}|"
    "ch\\x{1EE7} \\x{111}\\x{1EC1})");

// The lines of a text that quote no subject, each without its line end
// and trailing blanks.
QList<QStringView> ownLines(const QString &text)
{
    QList<QStringView> lines;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (!quotesSubject(line))
            lines << line;
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Server answers

// The words that introduce a server's answer, in the languages mail systems
// write them in. A verb of answering with its subject ("Remote host said:",
// "Le serveur distant a renvoyé") introduces an answer by itself; a noun
// ("Reason:", "Grund:", "Remote server:", "原因：") needs the words of a
// reply after the code. Words of Latin, Greek or Cyrillic letters start a
// word; the others stand anywhere.
const QString VerbWords = QStringLiteral(
    "(?:(?<!\\p{L})(?:said|replied|respon(?:ded|ds)|answered|returned|reported|told|wrote|sagte|antwortete|meldete|"
    "zur\\x{FC}ckgegeben|zei|antwoordde|geantwoord|\\p{L}*retourneerd|gaf|svarade|sade|sagde|returnerade|dit|"
    "r\\x{E9}pondu|renvoy\\p{L}*|retourn\\p{L}+|detto|rispost[oa]|restituit\\p{L}*|dijo|respondi\\p{L}*|"
    "devolvi\\p{L}*|devuelt\\p{L}*|disse|respondeu|retornou|devolveu|odpowiedzia\\x{142}\\p{L}*|zwr\\x{F3}ci\\p{L}*|"
    "powiedzia\\x{142}\\p{L}*|vr\\x{E1}ti\\p{L}*|odpov\\x{11B}d\\x{11B}l\\p{L}*|v\\x{E1}laszolt|palautti|vastasi|"
    "yan\\x{131}tlad\\x{131}|\\x{3B5}\\x{3C0}\\x{3AD}\\x{3C3}\\x{3C4}\\x{3C1}\\x{3B5}\\x{3C8}\\x{3B5}|"
    "\\x{432}\\x{435}\\x{440}\\x{43D}\\x{443}\\x{43B}\\p{L}*|"
    "\\x{441}\\x{43E}\\x{43E}\\x{431}\\x{449}\\x{438}\\x{43B}\\p{L}*|"
    "\\x{43E}\\x{442}\\x{432}\\x{435}\\x{442}\\x{438}\\x{43B}\\p{L}*|"
    "\\x{43F}\\x{43E}\\x{432}\\x{435}\\x{440}\\x{43D}\\x{443}\\p{L}*)(?!\\p{L})|\\x{8FD4}\\x{56DE}|"
    "\\x{8FD4}\\x{7B54}|\\x{50B3}\\x{56DE}|\\x{C751}\\x{B2F5}\\x{D588}|\\x{BC18}\\x{D658}\\x{D588}|"
    "\\x{D68C}\\x{C2E0}\\x{D588})");
const QString ServerWords =
    QStringLiteral("(?:(?<!\\p{L})\\p{L}*(?:server|serveur|servidor|serwer|szerver|sunucu|palvelin|host|"
                   "\\x{441}\\x{435}\\x{440}\\x{432}\\x{435}\\x{440})\\p{L}*(?!\\p{L})|(?<!\\p{L})mx(?!\\p{L})|"
                   "\\x{C11C}\\x{BC84}\\p{L}*|\\x{30B5}\\x{30FC}\\x{30D0}\\x{30FC}?\\p{L}*|\\x{670D}\\x{52A1}\\x{5668}|"
                   "\\x{4F3A}\\x{670D}\\x{5668})");
const QString NounWords = QStringLiteral(
    "(?:(?<!\\p{L})(?:repl(?:y|ies)|respon(?:se|ses)|answer\\p{L}*|error\\p{L}*|reason\\p{L}*|cause|diagnos\\p{L}*|"
    "fail\\p{L}*|reject\\p{L}*|refus\\p{L}*|status|"
    // German, Dutch, Scandinavian
    "antwort\\p{L}*|fehler\\p{L}*|grund|ursache|\\p{L}*meldung|antwoord\\p{L}*|fout\\p{L}*|reden|oorzaak|reactie|"
    "svar\\p{L}*|fel|felmeddelande|felkod\\p{L}*|feil\\p{L}*|fejl\\p{L}*|orsak|\\x{E5}rsa[kg]|anledning|"
    // French, Italian, Spanish, Portuguese, Romanian
    "r\\x{E9}pon\\p{L}*|erreur\\p{L}*|raison|motif|\\x{E9}chec|rispost\\p{L}*|errore|errori|motivo|causa|respuesta|"
    "razon|raz\\x{F3}n|resposta|erro|erros|r\\x{103}spuns|eroare|motiv|"
    // Polish, Czech, Slovak, Hungarian, Finnish, Turkish, others
    "odpowied\\p{L}*|b\\x{142}\\x{105}d|b\\x{142}\\x{119}d\\p{L}*|powod|pow\\x{F3}d|przyczyn\\p{L}*|chyb\\p{L}*|"
    "odpov\\p{L}*|d\\x{16F}vod|d\\x{F4}vod|v\\x{E1}lasz\\p{L}*|hiba\\p{L}*|vastaus|virhe\\p{L}*|syy|"
    "yan\\x{131}t\\p{L}*|cevap\\p{L}*|hata\\p{L}*|sebep|neden|l\\x{1ED7}i|ph\\x{1EA3}n h\\x{1ED3}i|kesalahan|balasan|"
    "alasan|"
    // Greek, Cyrillic
    "\\x{3C3}\\x{3C6}\\x{3AC}\\x{3BB}\\x{3BC}\\x{3B1}\\p{L}*|"
    "\\x{3B1}\\x{3C0}\\x{3AC}\\x{3BD}\\x{3C4}\\x{3B7}\\x{3C3}\\x{3B7}|\\x{3B1}\\x{3B9}\\x{3C4}\\x{3AF}\\x{3B1}|"
    "\\x{43E}\\x{442}\\x{432}\\x{435}\\x{442}\\p{L}*|\\x{43E}\\x{448}\\x{438}\\x{431}\\x{43A}\\p{L}*|"
    "\\x{43F}\\x{440}\\x{438}\\x{447}\\x{438}\\x{43D}\\p{L}*|"
    "\\x{432}\\x{456}\\x{434}\\x{43F}\\x{43E}\\x{432}\\x{456}\\x{434}\\p{L}*|"
    "\\x{43F}\\x{43E}\\x{43C}\\x{438}\\x{43B}\\x{43A}\\p{L}*|\\x{433}\\x{440}\\x{435}\\x{448}\\x{43A}\\p{L}*|"
    "\\x{43E}\\x{442}\\x{433}\\x{43E}\\x{432}\\x{43E}\\x{440}\\p{L}*)(?!\\p{L})|"
    // Hebrew, Arabic, Chinese, Japanese, Korean
    "(?:\\x{5E9}\\x{5D2}\\x{5D9}\\x{5D0}\\x{5D4}|\\x{5EA}\\x{5D2}\\x{5D5}\\x{5D1}\\x{5D4}|"
    "\\x{5E1}\\x{5D9}\\x{5D1}\\x{5D4}|\\x{62E}\\x{637}\\x{623}|\\x{627}\\x{644}\\x{631}\\x{62F}|"
    "\\x{627}\\x{644}\\x{633}\\x{628}\\x{628}|\\x{9519}\\x{8BEF}|\\x{932F}\\x{8AA4}|\\x{56DE}\\x{590D}|"
    "\\x{56DE}\\x{8986}|\\x{56DE}\\x{5E94}|\\x{56DE}\\x{61C9}|\\x{54CD}\\x{5E94}|\\x{97FF}\\x{61C9}|"
    "\\x{5E94}\\x{7B54}|\\x{61C9}\\x{7B54}|\\x{539F}\\x{56E0}|\\x{7406}\\x{7531}|\\x{8BCA}\\x{65AD}|"
    "\\x{8A3A}\\x{65B7}|\\x{8A3A}\\x{65AD}|\\x{30A8}\\x{30E9}\\x{30FC}|\\x{5FDC}\\x{7B54}|\\x{C624}\\x{B958}|"
    "\\x{C5D0}\\x{B7EC}|\\x{C751}\\x{B2F5}|\\x{C6D0}\\x{C778}|\\x{C774}\\x{C720}|\\x{C0AC}\\x{C720}|"
    "\\x{C9C4}\\x{B2E8})\\p{L}*)");

// A word that names a count, a measure or an identifier ("time", "ID",
// "Anzahl", "attempts"): a label holding one before the colon ("Response
// time:", "Error ID:", "Tiempo de respuesta:") is no answer's.
const QRegularExpression &labelNoun()
{
    static const QRegularExpression Noun = insensitive(QStringLiteral(
        "^(?:ids?|no|nr|n\\x{B0}|num|n[u\\x{FA}\\x{E9}]m\\p{L}*|ref\\p{L}*|ticket\\p{L}*|case|order|invoice|count|"
        "counts|total\\p{L}*|sum|average|mean|quantity|attempts|tries|times|messages|mails|e-?mails|connections|"
        "users|time|size|limit|amount|price|duration|rate|load|"
        // German, Dutch, Scandinavian
        "anzahl|zahl|summe|durchschnitt\\p{L}*|zeit|dauer|gr\\x{F6}\\x{DF}e|betrag|preis|versuche|aantal|tijd|duur|"
        "grootte|bedrag|prijs|gemiddeld\\p{L}*|pogingen|antal|antall|tid|storlek|belopp|pris|f\\x{F6}rs\\x{F6}k|"
        // French, Spanish, Portuguese, Italian
        "nombre|temps|dur\\x{E9}e|taille|montant|prix|moyen\\p{L}*|tentatives|cantidad|tiempo|duraci\\x{F3}n|"
        "tama\\x{F1}o|importe|precio|promedio|intentos|quantidade|tempo|dura\\x{E7}\\x{E3}o|tamanho|valor|"
        "pre\\x{E7}o|m\\x{E9}dia|tentativas|quantit\\x{E0}|durata|dimensione|importo|prezzo|medio|tentativi|"
        // Polish, Korean, Chinese, Japanese
        "liczba|czas|rozmiar|kwota|cena|\\x{15B}redni\\p{L}*|pr\\x{F3}b\\p{L}*|\\x{C2DC}\\x{AC04}|\\x{D06C}\\x{AE30}|"
        "\\x{C218}|\\x{AE08}\\x{C561}|\\x{AC00}\\x{ACA9}|\\x{D69F}\\x{C218}|\\x{D3C9}\\x{ADE0})$"));
    return Noun;
}

// The end of a compound answer word that names a count or a measure
// ("Antwortzeit", "Fehleranzahl", "Foutaantal", "Svarstid", "응답시간").
const QRegularExpression &compoundLabelEnd()
{
    static const QRegularExpression End = insensitive(QStringLiteral(
        "(?:zeit|dauer|anzahl|zahl|gr\\x{F6}\\x{DF}e|betrag|preis|summe|tijd|duur|aantal|grootte|bedrag|prijs|tid|"
        "antal|antall|storlek|belopp|pris|\\x{C2DC}\\x{AC04}|\\x{C218}|\\x{D06C}\\x{AE30}|\\x{65F6}\\x{95F4}|"
        "\\x{6642}\\x{9593}|\\x{6B21}\\x{6570}|\\x{6570}\\x{91CF}|\\x{5927}\\x{5C0F}|\\x{4EF6}\\x{6570}|"
        "\\x{56DE}\\x{6570})$"));
    return End;
}

// A word that makes a label name a code after an answer's word ("Error
// number:", "Status code:", "오류 코드:"), or before it ("Código de error:"),
// or ends a compound ("Fehlercode", "felkod"): a bare number after it is a
// reply code.
const QRegularExpression &codeNoun()
{
    static const QRegularExpression Noun = insensitive(QStringLiteral(
        "^(?:codes?|c\\x{F3}digo|codice|kod|number|nummer|numer|nr\\.?|no\\.?|\\x{CF54}\\x{B4DC}|\\x{BC88}\\x{D638}|"
        "\\x{4EE3}\\x{7801}|\\x{4EE3}\\x{78BC}|\\x{30B3}\\x{30FC}\\x{30C9}|\\x{756A}\\x{53F7}|\\x{7F16}\\x{53F7})$"));
    return Noun;
}

const QRegularExpression &compoundCodeEnd()
{
    static const QRegularExpression End = insensitive(
        QStringLiteral("(?:code|kod|nummer|\\x{CF54}\\x{B4DC}|\\x{BC88}\\x{D638}|\\x{4EE3}\\x{7801}|\\x{4EE3}\\x{78BC}|"
                       "\\x{30B3}\\x{30FC}\\x{30C9}|\\x{756A}\\x{53F7}|\\x{7F16}\\x{53F7})$"));
    return End;
}

// Whether a word is a compound that ends with what `end` finds.
bool endsCompound(const QRegularExpression &end, const QString &word)
{
    const QRegularExpressionMatch m = end.match(word);
    return m.hasMatch() && m.capturedStart() > 0;
}

// How strongly what stands before a code (on its line, or the line above
// for a code at a line's start) makes it an answer.
enum class Label {
    None,      // nothing, or a label that names a count or a measure
    Continued, // a line's start: an answer by a reply's continuation alone
    Shape,     // a colon or an address above: by its shape, or a server's words
    Noun,      // "Reason:": an answer when the words of a reply follow the code
    Strong,    // a verb of answering, a server, a code: a bare code is an answer too
};

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The words of a text, apart by blanks.
QStringList wordsOf(QStringView text)
{
    QStringList words;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype start = at;
        while (at < text.size() && !isBlank(text[at]))
            ++at;
        if (at > start)
            words << text.sliced(start, at - start).toString();
        while (at < text.size() && isBlank(text[at]))
            ++at;
    }
    return words;
}

QStringView withoutTrailingBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Whether a text ends with a character of a word, perhaps before blanks: a
// letter, a mark, an apostrophe, a full stop or a hyphen (a character
// beyond the basic plane is left to the patterns).
bool endsWithWord(QStringView text)
{
    text = withoutTrailingBlanks(text);
    if (text.isEmpty())
        return false;
    const QChar c = text.back();
    return c.isLetter() || c.isMark() || c.isLowSurrogate() || QStringLiteral("'\u2019.-").contains(c);
}

// Whether a lead may end with a label: a word, then a colon or a quote, or
// a word such as "with", after its blanks. Most codes of a long line stand
// after no such end, and are judged without reading their lead.
bool mayEndWithLabel(QStringView lead)
{
    static const QString Marks = QStringLiteral(":\uFF1A'\u2018\u2019\u201C\u201E\u00AB\u300C\"");
    static const QRegularExpression With(
        QStringLiteral("(?<![\\p{L}\\p{M}'\\x{2019}.-])(?:with|mit|met|avec|con|com|med)$"), Insensitive);
    lead = withoutTrailingBlanks(lead);
    if (lead.isEmpty())
        return false;
    if (Marks.contains(lead.back()))
        return endsWithWord(lead.chopped(1));
    return lead.back().isLetter() && holdsInLine(With, lead.right(5));
}

// The end of a lead that a label takes: its last words apart by blanks, as
// many as a label and the two words before it hold. Reading no further
// keeps a line's many codes from reading it again each.
QStringView labelWindow(QStringView lead)
{
    constexpr int LabelWords = 8;
    qsizetype start = lead.size();
    for (int words = 0; words < LabelWords && start > 0; ++words) {
        while (start > 0 && isBlank(lead[start - 1]))
            --start;
        while (start > 0 && !isBlank(lead[start - 1]))
            --start;
    }
    return lead.mid(start);
}

// The label that ends `lead` (the line before a reply code): an answer's
// word, up to three words more, then a colon or a quote, or a verb of
// answering and "with" ("responded with 550"). The words before the answer's
// word count too: "Tiempo de respuesta:" is a measure, "Código de error:" a
// code.
Label labelBefore(QStringView fullLead)
{
    if (!mayEndWithLabel(fullLead))
        return Label::None;
    const QStringView lead = labelWindow(fullLead);
    static const QRegularExpression Phrase(
        QStringLiteral("(") + VerbWords + QLatin1Char('|') + ServerWords + QLatin1Char('|') + NounWords +
            QStringLiteral(")((?:[ \\t]+[\\p{L}\\p{M}'\\x{2019}.-]+){0,3}?)[ \\t]*(?:[:\\x{FF1A}'\\x{2018}\\x{2019}"
                           "\\x{201C}\\x{201E}\\x{AB}\\x{300C}\"]|[ \\t](with|mit|met|avec|con|com|med))[ \\t]*$"),
        Insensitive);
    static const QRegularExpression Verb(QStringLiteral("^") + VerbWords + QStringLiteral("$"), Insensitive);
    static const QRegularExpression Link(QStringLiteral("^(?:de|di|del|della|do|da|du|des|d'|of|van|von|the)$"),
                                         Insensitive);
    const QRegularExpressionMatch m = matchInLine(Phrase, lead);
    if (!m.hasMatch())
        return Label::None;
    const QString word = m.captured(1);
    const QStringList after = wordsOf(m.captured(2));
    QStringList before = wordsOf(lead.left(m.capturedStart()));
    before = before.mid(std::max<qsizetype>(0, before.size() - 2));
    while (!before.isEmpty() && Link.match(before.last()).hasMatch())
        before.removeLast();
    if (!before.isEmpty() && before.last().endsWith(QLatin1String("d'"), Qt::CaseInsensitive))
        before.last().chop(2);

    bool code = endsCompound(compoundCodeEnd(), word);
    bool measure = endsCompound(compoundLabelEnd(), word);
    for (const QString &w : after) {
        code = code || holds(codeNoun(), w);
        measure = measure || holds(labelNoun(), w);
    }
    if (!before.isEmpty()) {
        static const QRegularExpression CodeBefore(QStringLiteral("^(?:codes?|c\\x{F3}digo|codice|kod)$"), Insensitive);
        code = code || holds(CodeBefore, before.last());
        measure = measure || holds(labelNoun(), before.last());
    }
    if (measure && !code)
        return Label::None;
    // A verb answers for its subject ("Remote host said:", "The server
    // returned"); alone at the start ("Returned: 503") it labels a count.
    const QStringList phrase = QStringList{word} + after;
    const qsizetype verbAt =
        std::find_if(phrase.cbegin(), phrase.cend(), [&](const QString &w) { return holds(Verb, w); }) -
        phrase.cbegin();
    const bool verb = verbAt < phrase.size();
    const bool subject = verbAt > 0 || !before.isEmpty();
    if (!m.captured(3).isEmpty() && !verb)
        return Label::None; // "with" follows a verb alone
    if (code || (verb && subject))
        return Label::Strong;
    // A status is a form's or an order's as readily as a server's
    // ("Status: 550 - rejected, please resubmit the form."): a server's
    // words must follow.
    if (word.compare(QLatin1String("status"), Qt::CaseInsensitive) == 0)
        return Label::Shape;
    return Label::Noun;
}

// What follows a reply code where an answer stands: more words, an
// enhanced status code ("550 5.1.1", "550 - 5.1.1"), a reply's continuation
// ("550-5.1.1", "550-Mailbox", "550-<ann@x.test>"), a mark that closes it
// ("'550'", "(reason: 550)"), or the line's end; never another number (a
// telephone number "555 0100", "550-0199"), nor a letter or digit glued to
// it (an identifier "550A-1F2B", "550-ABC123").
const QRegularExpression &codeEnd()
{
    static const QRegularExpression End(
        QStringLiteral("^(?:[ \\t]*$|[ \\t]+[^\\s\\d.,]|[:;)\\]'\"\\x{2019}\\x{201D}\\x{BB}\\x{300D}>]|"
                       "[ \\t]+\\d\\.\\d{1,3}\\.\\d{1,3}(?!\\d)|-(?:\\d\\.\\d|[^\\s\\p{L}\\p{N}]|"
                       "\\p{L}\\p{Ll}+(?![\\p{L}\\p{N}])))"));
    return End;
}

// Nothing after a code but blanks and closing marks.
bool isBare(QStringView tail)
{
    static const QRegularExpression Bare(
        QStringLiteral("^[ \\t]*[:;)\\]'\"\\x{2019}\\x{201D}\\x{BB}\\x{300D}>]*[ \\t]*$"));
    return holdsInLine(Bare, tail);
}

// Nothing after a code but a comment in parentheses.
bool isComment(QStringView tail)
{
    static const QRegularExpression Comment(QStringLiteral("^[ \\t]*\\([^()]*\\)[ \\t]*$"));
    return holdsInLine(Comment, tail);
}

// A unit, a currency, a count or a time after a number ("500 ms", "500
// kr", "512 this week", "551 of 600", "500 €"), perhaps after a word
// or two such as "per" or "this": the number is a measure, no reply code.
bool unitFollows(QStringView tail)
{
    static const QRegularExpression Unit = insensitive(QStringLiteral(
        "^[ \\t]*(?:\\p{Sc}|(?:(?:this|these|last|next|per|a|an|each|every|in|within|over|diese[mnrs]?|letzte[mnrs]?|"
        "pro|je|im|deze|dit|vorige|afgelopen|cette|ces|ce|par|en|derni\\p{L}+|esta|este|estos|estas|por|al|essa|esse|"
        "nesta|neste|questa|questo|nella|nel|denna|detta|den|senaste|i|p\\x{E5}|w|tym|ten|ta|na|za|przez|"
        "\\x{C774}\\x{BC88}|\\x{B9E4}|\\x{C9C0}\\x{B09C})[ \\t]+){0,2}(?:"
        // time
        "ms|msec\\p{L}*|millisec\\p{L}*|s|secs?|seconds?|mins?|minutes?|h|hrs?|hours?|days?|d|weeks?|months?|years?|"
        "sekunden?|minuten?|stunden?|std|tage?n?|wochen?|monate?n?|jahre?n?|seconden?|minuut|uur|uren|dagen|dag|"
        "weken|maanden?|jaar|jaren|secondes?|heures?|jours?|semaines?|mois|ans|ann\\x{E9}es?|segundos?|minutos?|"
        "horas?|d\\x{ED}as?|dias?|semanas?|mes|meses|a\\x{F1}os?|anos?|m\\x{EA}s|secondi|minuti|ore|ora|giorni|"
        "giorno|settiman[ae]|mesi|mese|anni|anno|sekund(?:er|y|a)?|minut(?:er|y|a)?|timm(?:e|ar)|dagar|veckor|vecka|"
        "m\\x{E5}nad(?:er)?|\\x{E5}r|godzin[ay]?|dni|dzie\\x{144}|tygodni[aeu]?|tydzie\\x{144}|miesi\\p{L}*|lat|"
        "roku?|\\x{CD08}|\\x{BD84}|\\x{C2DC}\\x{AC04}|\\x{C77C}|\\x{C8FC}|\\x{AC1C}\\x{C6D4}|\\x{B144}|"
        // currency
        "eur|euros?|usd|dollars?|gbp|pounds?|chf|francs?|sek|nok|dkk|kr|kronor|kroner|pln|z\\x{142}|zl|"
        "z\\x{142}otych|jpy|yen|krw|won|cny|rmb|yuan|brl|reais|inr|rub|rubles?|cents?|\\x{C6D0}|\\x{5143}|\\x{5186}|"
        "\\x{440}\\x{443}\\x{431}\\p{L}*|"
        // size
        "b|bytes?|octets?|kb|kib|mb|mib|gb|gib|tb|ko|mo|go|kilobytes?|megabytes?|\\x{BC14}\\x{C774}\\x{D2B8}|"
        // count
        "times|x|attempts?|tries|messages|mails|e-?mails|errors|connections|users|items|pieces|pcs|st\\x{FC}ck|stk|"
        "stuks?|keer|pogingen|berichten|fouten|fois|tentatives|erreurs|veces|intentos|mensajes|errores|vezes|"
        "tentativas|mensagens|erros|volte|tentativi|messaggi|errori|g\\x{E5}nger|f\\x{F6}rs\\x{F6}k|meddelanden|razy|"
        "pr\\x{F3}b|wiadomo\\x{15B}ci|b\\x{142}\\x{119}d\\x{F3}w|percent|prozent|procent|\\x{BC88}|\\x{D68C}|"
        "\\x{AC74}|\\x{AC1C}|\\x{D1B5}|\\x{BA85})(?![\\p{L}\\p{N}])|"
        // a count of a whole: "551 of 600", "554 von 600"
        "(?:of|von|van|de|du|des|di|da|do|av|af|z|ze|na|sur|su|em|out of|aus|uit)[ \\t]+\\d)"));
    return holdsInLine(Unit, tail);
}

// The words of a server's reply, in the languages mail systems write
// them in: what it says of the recipient or the mail (unknown, not found,
// rejected, full, try again later, OK). A number followed by other words
// ("550 new users", "512 so far") is a count, not a reply.
bool holdsWordsOfAReply(QStringView tail)
{
    static const QRegularExpression Reply = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:unknown|not\\s+found|no\\s+such|does\\s*n[o'\\x{2019}]t\\s+exist|not\\s+exist|reject\\p{L}*|"
        "refus\\p{L}*|denied|unavailable|invalid|disabled|inactive|suspended|blocked|quota|full|exceed\\p{L}*|"
        "not\\s+taken|aborted|error|fail\\p{L}*|permanent\\p{L}*|unrout\\p{L}*|closed|prohibit\\p{L}*|forbidden|"
        "not\\s+allowed|not\\s+permitted|sorry|try\\s+again|later|greylist\\p{L}*|temporar\\p{L}*|defer\\p{L}*|busy|"
        "too\\s+many|insufficient|blacklist\\p{L}*|listed|detected|violat\\p{L}*|ok|accepted|queued|unable|cannot|"
        "can['\\x{2019}]t|unverifi\\p{L}*|expired|loop\\p{L}*|timed?\\s*out|no\\s+mailbox|not\\s+local|relaying|"
        // German, Dutch, Swedish
        "unbekannt|nicht\\s+gefunden|existiert\\s+nicht|nicht\\s+vorhanden|abgelehnt|verweigert|ung\\x{FC}ltig|"
        "gesperrt|voll|unzustellbar|fehler|sp\\x{E4}ter|\\x{FC}berschritten|onbekend|niet\\s+gevonden|"
        "bestaat\\s+niet|geweigerd|ongeldig|geblokkeerd|vol|fout|overschreden|ok\\x{E4}nd|finns\\s+inte|"
        "hittades\\s+inte|avvis\\p{L}*|nekad|ogiltig|blockerad|\\x{F6}verskrid\\p{L}*|senare|"
        // French, Spanish, Portuguese, Italian
        "inconnu\\p{L}*|introuvable|n['\\x{2019}]existe\\s+pas|refus\\x{E9}\\p{L}*|rejet\\x{E9}\\p{L}*|invalide|"
        "bloqu\\x{E9}\\p{L}*|pleine?|erreur|d\\x{E9}pass\\p{L}*|desconocid\\p{L}*|no\\s+existe|"
        "no\\s+encontrad\\p{L}*|rechazad\\p{L}*|denegad\\p{L}*|inv\\x{E1}lid\\p{L}*|bloquead\\p{L}*|llen[oa]|"
        "excedid\\p{L}*|desconhecid\\p{L}*|n\\x{E3}o\\s+existe|n\\x{E3}o\\s+encontrad\\p{L}*|rejeitad\\p{L}*|"
        "recusad\\p{L}*|chei[oa]|sconosciut\\p{L}*|inesistente|non\\s+esiste|non\\s+trovat\\p{L}*|rifiutat\\p{L}*|"
        "respint\\p{L}*|non\\s+valid\\p{L}*|bloccat\\p{L}*|pien[oa]|superat\\p{L}*|"
        // Polish, Russian
        "nieznan\\p{L}*|nie\\s+istnieje|nie\\s+ma\\s+takiego|odrzucon\\p{L}*|odmow\\p{L}*|nieprawid\\x{142}ow\\p{L}*|"
        "zablokowan\\p{L}*|pe\\x{142}n\\p{L}*|przekroczon\\p{L}*|"
        "\\x{43D}\\x{435}\\x{438}\\x{437}\\x{432}\\x{435}\\x{441}\\x{442}\\x{43D}\\p{L}*|"
        "\\x{43D}\\x{435}\\s+\\x{441}\\x{443}\\x{449}\\x{435}\\x{441}\\x{442}\\x{432}\\p{L}*|"
        "\\x{43D}\\x{435}\\x{442}\\s+\\x{442}\\x{430}\\x{43A}\\x{43E}\\x{433}\\x{43E}|"
        "\\x{43D}\\x{435}\\s+\\x{43D}\\x{430}\\x{439}\\x{434}\\x{435}\\x{43D}\\p{L}*|"
        "\\x{43E}\\x{442}\\x{43A}\\x{43B}\\x{43E}\\x{43D}\\x{435}\\x{43D}\\p{L}*|"
        "\\x{43E}\\x{442}\\x{43A}\\x{430}\\x{437}\\p{L}*|"
        "\\x{437}\\x{430}\\x{431}\\x{43B}\\x{43E}\\x{43A}\\x{438}\\x{440}\\x{43E}\\x{432}\\x{430}\\x{43D}\\p{L}*|"
        "\\x{43F}\\x{435}\\x{440}\\x{435}\\x{43F}\\x{43E}\\x{43B}\\x{43D}\\x{435}\\x{43D}\\p{L}*)(?!\\p{L})|"
        // Korean, Japanese, Chinese
        "\\x{C874}\\x{C7AC}\\x{D558}\\x{C9C0}|\\x{C5C6}\\x{B294}|\\x{C5C6}\\x{C2B5}\\x{B2C8}\\x{B2E4}|"
        "\\x{C54C}\\s*\\x{C218}\\s*\\x{C5C6}|\\x{AC70}\\x{BD80}|\\x{CC28}\\x{B2E8}|\\x{CD08}\\x{ACFC}|"
        "\\x{C2E4}\\x{D328}|\\x{C624}\\x{B958}|\\x{5B58}\\x{5728}\\x{3057}\\x{307E}\\x{305B}\\x{3093}|"
        "\\x{4E0D}\\x{660E}|\\x{62D2}\\x{5426}|\\x{898B}\\x{3064}\\x{304B}\\x{308A}\\x{307E}\\x{305B}\\x{3093}|"
        "\\x{30A8}\\x{30E9}\\x{30FC}|\\x{5931}\\x{6557}|\\x{8D85}\\x{904E}|\\x{4E0D}\\x{5B58}\\x{5728}|"
        "\\x{672A}\\x{77E5}|\\x{62D2}\\x{7EDD}|\\x{62D2}\\x{7D55}|\\x{627E}\\x{4E0D}\\x{5230}|\\x{5DF2}\\x{6EE1}|"
        "\\x{5DF2}\\x{6EFF}|\\x{9519}\\x{8BEF}|\\x{932F}\\x{8AA4}|\\x{5931}\\x{8D25}"));
    return holdsInLine(Reply, tail);
}

// A reply's own shape right after its code: an enhanced code, an
// address, or a continuation ("550-Mailbox", "550-<ann@x.test>").
bool continuesAsAReply(QStringView tail)
{
    static const QRegularExpression Shape(
        QStringLiteral("^(?:[ \\t]*-?[ \\t]*\\d\\.\\d{1,3}\\.\\d{1,3}(?!\\d)|[ \\t]*[-:]?[ \\t]*(?:<|[^\\s<>@]{1,64}@)|"
                       "-\\p{L}\\p{Ll}+)"));
    return holdsInLine(Shape, tail);
}

// The nouns a server's answer speaks of: the recipient, its mailbox,
// address, account or domain, the mail, its sender or its delivery, in the
// languages mail systems write them in.
const QRegularExpression &mailNoun()
{
    static const QRegularExpression Noun = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:users?|user\\p{L}+|recipients?|addressees?|mailbox\\p{L}*|mail|e-?mails?|address\\p{L}*|"
        "accounts?|domains?|hosts?|servers?|relay\\p{L}*|messages?|senders?|deliver\\p{L}*|quota|rcpt|smtp|mx|"
        // German, Dutch, Scandinavian
        "benutzer\\p{L}*|empf\\x{E4}nger\\p{L}*|postfach|postf\\x{E4}cher|adresse\\p{L}*|konto|dom\\x{E4}ne|"
        "nachricht\\p{L}*|absender\\p{L}*|zustell\\p{L}*|gebruiker\\p{L}*|ontvanger\\p{L}*|postvak|postbus|adres|"
        "bericht\\p{L}*|afzender|anv\\x{E4}ndare\\p{L}*|mottagare\\p{L}*|brevl\\x{E5}d\\p{L}*|postl\\x{E5}d\\p{L}*|"
        "adress\\p{L}*|dom\\x{E4}n\\p{L}*|meddelande\\p{L}*|avs\\x{E4}ndare\\p{L}*|"
        // French, Spanish, Portuguese, Italian
        "utilisateur\\p{L}*|destinataire\\p{L}*|bo\\x{EE}te|compte|domaine|courriel|exp\\x{E9}diteur|usuario\\p{L}*|"
        "destinatari\\p{L}*|buz\\x{F3}n|direcci\\x{F3}n|cuenta|dominio|mensaje\\p{L}*|correo|remitente|"
        "usu\\x{E1}rio\\p{L}*|utilizador\\p{L}*|destinat\\x{E1}rio\\p{L}*|caixa|endere\\x{E7}o\\p{L}*|conta|"
        "dom\\x{ED}nio|mensage\\p{L}*|remetente|utente|casella|indirizzo|messaggi\\p{L}*|mittente|posta|"
        // Polish, Russian
        "u\\x{17C}ytkownik\\p{L}*|odbiorc\\p{L}*|skrzynk\\p{L}*|domen\\p{L}*|wiadomo\\x{15B}\\p{L}*|nadawc\\p{L}*|"
        "\\x{43F}\\x{43E}\\x{43B}\\x{44C}\\x{437}\\x{43E}\\x{432}\\x{430}\\x{442}\\x{435}\\x{43B}\\p{L}*|"
        "\\x{43F}\\x{43E}\\x{43B}\\x{443}\\x{447}\\x{430}\\x{442}\\x{435}\\x{43B}\\p{L}*|\\x{44F}\\x{449}\\x{438}\\x{"
        "43A}\\p{L}*|"
        "\\x{430}\\x{434}\\x{440}\\x{435}\\x{441}\\p{L}*|\\x{434}\\x{43E}\\x{43C}\\x{435}\\x{43D}\\p{L}*|"
        "\\x{441}\\x{43E}\\x{43E}\\x{431}\\x{449}\\x{435}\\x{43D}\\x{438}\\p{L}*)(?!\\p{L})|"
        // Korean, Japanese, Chinese
        "\\x{C0AC}\\x{C6A9}\\x{C790}|\\x{C218}\\x{C2E0}\\x{C790}|\\x{BC1B}\\x{B294}|\\x{BA54}\\x{C77C}|\\x{C8FC}\\x{"
        "C18C}|"
        "\\x{ACC4}\\x{C815}|\\x{B3C4}\\x{BA54}\\x{C778}|\\x{D3B8}\\x{C9C0}\\x{D568}|\\x{30E6}\\x{30FC}\\x{30B6}|"
        "\\x{5B9B}\\x{5148}|\\x{30E1}\\x{30FC}\\x{30EB}|\\x{30A2}\\x{30C9}\\x{30EC}\\x{30B9}|\\x{30A2}\\x{30AB}\\x{"
        "30A6}"
        "\\x{30F3}\\x{30C8}|\\x{30C9}\\x{30E1}\\x{30A4}\\x{30F3}|\\x{53D7}\\x{4FE1}\\x{8005}|\\x{7528}\\x{6237}|"
        "\\x{7528}\\x{6236}|\\x{6536}\\x{4EF6}\\x{4EBA}|\\x{6536}\\x{4FE1}\\x{4EBA}|\\x{90AE}\\x{7BB1}|\\x{90F5}\\x{"
        "7BB1}|"
        "\\x{4FE1}\\x{7BB1}|\\x{90AE}\\x{4EF6}|\\x{90F5}\\x{4EF6}|\\x{5730}\\x{5740}|\\x{5E10}\\x{6237}|\\x{8D26}\\x{"
        "6237}|"
        "\\x{5E33}\\x{6236}|\\x{57DF}\\x{540D}"));
    return Noun;
}

// Whether the words after a code are a server's: the standard words of a
// reply ("Requested action not taken", "no mailbox here by that name"), or
// a first clause that tells of the recipient or the mail in the words of a
// reply ("User unknown", "Mailbox not found", "delivery error"), not a
// person's words about rooms, forms or parcels.
bool speaksAsAServer(QStringView words)
{
    static const QRegularExpression Standard = insensitive(QStringLiteral(
        "requested\\s+(?:mail\\s+)?action|action\\s+not\\s+taken|no\\s+mailbox\\s+here|transaction\\s+failed|"
        "service\\s+(?:is\\s+)?(?:not\\s+available|unavailable)"));
    static const QRegularExpression ClauseEnd(QStringLiteral("[,;:.(!?\\x{3002}\\x{FF0C}\\x{FF1B}\\x{FF1A}\\x{3001}]"));
    static const QRegularExpression Lead(QStringLiteral("^[\\s:;,.-]*"));
    if (holdsInLine(Standard, words))
        return true;
    const QStringView clause = words.mid(matchInLine(Lead, words).capturedEnd());
    const QRegularExpressionMatch end = matchInLine(ClauseEnd, clause);
    const QStringView first = end.hasMatch() ? clause.left(end.capturedStart()) : clause;
    return holdsInLine(mailNoun(), first) && holdsWordsOfAReply(first);
}

// Whether what follows a code reads as a server's answer, after what
// `label` makes of it: a reply's shape (an enhanced code, an address, a
// continuation) after any label; a server's words after a colon or an
// address above; the words of a reply that do not begin with a unit, a
// currency, a count or a time after an answer's word; nothing but closing
// marks after a strong label. `words` is the tail up to the line's next
// code, where the reply's words stand.
bool readsAsAnswer(Label label, QStringView tail, QStringView words)
{
    if (label == Label::None)
        return false;
    if (isBare(tail))
        return label == Label::Strong;
    if (!holdsInLine(codeEnd(), tail))
        return false;
    if (continuesAsAReply(tail))
        return true;
    if (label == Label::Continued || unitFollows(tail))
        return false;
    return label == Label::Shape ? speaksAsAServer(words) : holdsWordsOfAReply(words);
}

// An enhanced status code of the class right after a reply code ("550
// 5.1.1", "452-4.2.2", "550 - 5.1.1"): the shape of a server's answer
// wherever it stands.
bool enhancedCodeFollows(QStringView tail, QChar replyClass)
{
    // Most codes are followed by no such thing: only a class digit and a
    // full stop after the blanks or the dash call for the pattern.
    const qsizetype digit =
        std::find_if(tail.begin(), tail.end(), [](QChar c) { return !isBlank(c) && c != QLatin1Char('-'); }) -
        tail.begin();
    if (digit + 1 >= tail.size() || tail[digit] != replyClass || tail[digit + 1] != QLatin1Char('.'))
        return false;
    static const QRegularExpression Enhanced(
        QStringLiteral("^(?:[ \\t]*-[ \\t]*|[ \\t]+)([245])\\.\\d{1,3}\\.\\d{1,3}(?![\\d\\p{L}])"));
    const QRegularExpressionMatch m = matchInLine(Enhanced, tail);
    return m.hasMatch() && m.capturedView(1).front() == replyClass;
}

// Where an answer stands by the layout of a transcript or report: after
// "<<<" or "<--", after "host mx.x.test[192.0.2.1]:" and its like, "after
// <an SMTP command>:" or "smtp;"; and at a lead's start, after the ":" that
// follows an entry's address or in a Diagnostic-Code field.
const QString PositionWords = QStringLiteral(
    "<<<|<--|\\bhost[ \\t]+[a-z0-9-]+(?:(?:\\.[a-z0-9-]+)+[ \\t]*(?:\\[[^\\]]{1,64}\\])?|"
    "[ \\t]*\\[[^\\]]{1,64}\\]|(?=[ \\t]+(?:said|refused)))(?:[ \\t]+said|[ \\t]+refused to talk to me)?[ \\t]*:|"
    "\\bafter (?:RCPT TO|MAIL FROM|DATA|end of data|[EH][EH]LO|initial connection)(?::[ \\t]*<[^>]{0,255}>)?"
    "[ \\t]*:|smtp;");

// Whether a lead is a colon alone between blanks, as "^[ \t]*:[ \t]*$"
// reads it (its "$" also before a last line feed).
bool isColonAlone(QStringView lead)
{
    qsizetype at = 0;
    while (at < lead.size() && isBlank(lead[at]))
        ++at;
    if (at == lead.size() || lead[at] != QLatin1Char(':'))
        return false;
    for (++at; at < lead.size() && isBlank(lead[at]); ++at) {
    }
    return at == lead.size() || (at + 1 == lead.size() && lead[at] == QLatin1Char('\n'));
}

bool isReplyPosition(QStringView lead)
{
    static const QRegularExpression Position =
        insensitive(QStringLiteral("(?:^[ \\t]*:|") + PositionWords +
                    QStringLiteral("|^[ \\t]*Diagnostic-Code[ \\t]*:[^;]{0,64};?)"
                                   "[ \\t]*$"));
    // Every other position holds one of these.
    static const AnyWord Marks{u"<<<", u"<--", u"host", u"after", u"smtp;", u"diagnostic-code"};
    return (isColonAlone(lead) || Marks.in(lead)) && holds(Position, lead);
}

// The reply positions of one line, found in one pass when a code stands
// after a long lead, so that each of a line's many codes does not read the
// line again.
class ReplyPositions
{
  public:
    explicit ReplyPositions(QStringView line)
        : m_line(line)
    {}

    // Whether the code at `at` stands where an answer stands.
    bool at(qsizetype offset)
    {
        // A position at a lead's start is short; every position ends with
        // one of these marks.
        constexpr qsizetype ShortLead = 128;
        const QStringView lead = m_line.left(offset);
        if (lead.size() <= ShortLead)
            return isReplyPosition(lead);
        const QStringView end = withoutTrailingBlanks(lead);
        if (end.isEmpty() || !QStringLiteral(":<-;").contains(end.back()))
            return false;
        if (!m_ends) {
            static const QRegularExpression Ends =
                insensitive(QStringLiteral("(?:") + PositionWords + QStringLiteral(")[ \\t]*"));
            m_ends.emplace();
            for (QRegularExpressionMatchIterator it = Ends.globalMatch(m_line); it.hasNext();)
                m_ends->insert(it.next().capturedEnd());
        }
        return m_ends->contains(offset);
    }

  private:
    QStringView m_line;
    std::optional<QSet<qsizetype>> m_ends;
};

// A reply code ("550", "#550") or an enhanced status code ("5.1.1",
// "#5.1.1") in a line, not part of a word, a number, a version or a path.
struct Code
{
    qsizetype start = -1; // at its "#" when it has one
    qsizetype end = -1;
    QChar replyClass;
    bool hash = false;
    bool reply = false; // three digits, no enhanced status code

    bool found() const { return start >= 0; }
};

// The letter or number of the character (of one or two UTF-16 units) that
// ends before `at`, or starts at it.
bool letterOrNumberBefore(QStringView line, qsizetype at)
{
    if (at <= 0)
        return false;
    if (at >= 2 && line[at - 1].isLowSurrogate() && line[at - 2].isHighSurrogate())
        return QChar::isLetterOrNumber(QChar::surrogateToUcs4(line[at - 2], line[at - 1]));
    return line[at - 1].isLetterOrNumber();
}

bool letterOrNumberAt(QStringView line, qsizetype at)
{
    if (at >= line.size())
        return false;
    if (at + 1 < line.size() && line[at].isHighSurrogate() && line[at + 1].isLowSurrogate())
        return QChar::isLetterOrNumber(QChar::surrogateToUcs4(line[at], line[at + 1]));
    return line[at].isLetterOrNumber();
}

bool isAsciiDigit(QStringView line, qsizetype at)
{
    return at < line.size() && line[at] >= QLatin1Char('0') && line[at] <= QLatin1Char('9');
}

// Where nothing glued to a code stands before it.
bool codeMayStartAt(QStringView line, qsizetype at)
{
    return !letterOrNumberBefore(line, at) && (at == 0 || !QStringLiteral("_.,/+-").contains(line[at - 1]));
}

// The code whose class digit stands at `digit`, starting at `start`.
Code codeAt(QStringView line, qsizetype start, qsizetype digit)
{
    if (isAsciiDigit(line, digit + 1) && isAsciiDigit(line, digit + 2) && !letterOrNumberAt(line, digit + 3))
        return Code{start, digit + 3, line[digit], start < digit, true};
    // x.y.z, each of one to three digits, not followed by more of a number.
    qsizetype at = digit + 1;
    for (int part = 0; part < 2; ++part) {
        if (at >= line.size() || line[at] != QLatin1Char('.'))
            return {};
        const qsizetype digits = at + 1;
        for (at = digits; isAsciiDigit(line, at); ++at) {
        }
        if (at == digits || at - digits > 3)
            return {};
    }
    // Joined to more digits ("5.1.1-2231", an order's number) it is none.
    const bool joined = at < line.size() && (line[at] == QLatin1Char('.') || line[at] == QLatin1Char('-')) &&
                        isAsciiDigit(line, at + 1);
    if (letterOrNumberAt(line, at) || joined)
        return {};
    return Code{start, at, line[digit], start < digit, false};
}

// The first code at or after `from`, found by hand: a line of many numbers
// is read in one pass.
Code nextCode(QStringView line, qsizetype from)
{
    for (qsizetype at = from; at < line.size(); ++at) {
        const QChar c = line[at];
        const bool hash = c == QLatin1Char('#');
        const qsizetype digit = hash ? at + 1 : at;
        if (digit >= line.size() || !isClassDigit(line[digit]) || !codeMayStartAt(line, at))
            continue;
        if (const Code code = codeAt(line, at, digit); code.found())
            return code;
    }
    return {};
}

Label introductionBy(QStringView line);

// The line above a line, and what it makes of a code at that line's start
// (never less than `least`), read only once such a code is met: most lines
// begin with none.
class LineAbove
{
  public:
    explicit LineAbove(QStringView line, Label least = Label::None)
        : m_line(line)
        , m_least(least)
    {}

    Label label()
    {
        if (!m_label)
            m_label = std::max(introductionBy(m_line), m_least);
        return *m_label;
    }
    // Whether a code at the line's start asked for the label.
    bool asked() const { return m_label.has_value(); }

  private:
    QStringView m_line;
    Label m_least;
    std::optional<Label> m_label;
};

// What stands before a code makes of it: a reply position, the label that
// ends its lead, or at a line's start what the line above makes of it (a
// code that merely begins a line, "550 new users", answers only by a
// reply's continuation).
Label labelOf(QStringView lead, LineAbove &above, ReplyPositions &positions)
{
    if (positions.at(lead.size()))
        return Label::Strong;
    if (withoutTrailingBlanks(lead).isEmpty())
        return std::max(above.label(), Label::Continued);
    return labelBefore(lead);
}

// The places of what a pattern finds in a text, in order.
QList<std::pair<qsizetype, qsizetype>> spansOf(const QRegularExpression &pattern, QStringView text)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        spans.emplaceBack(m.capturedStart(), m.capturedEnd());
    }
    return spans;
}

// The places of what a pattern finds in a text (a view that outlives
// them), in order, found only as far as they are asked for.
class SpansSoFar
{
  public:
    using Span = std::pair<qsizetype, qsizetype>;

    SpansSoFar() = default;
    SpansSoFar(const QRegularExpression &pattern, QStringView text)
        : m_next(pattern.globalMatch(text))
    {}

    // The spans up to the first that ends after `place`, if any.
    const QList<Span> &toEndAfter(qsizetype place)
    {
        return foundWhile([place](const Span &span) { return span.second <= place; });
    }
    // The spans up to the first that starts at `place` or after, if any.
    const QList<Span> &toStartAt(qsizetype place)
    {
        return foundWhile([place](const Span &span) { return span.first < place; });
    }

  private:
    template <typename Before> const QList<Span> &foundWhile(Before before)
    {
        while ((m_found.isEmpty() || before(m_found.last())) && m_next.hasNext()) {
            const QRegularExpressionMatch m = m_next.next();
            m_found.emplaceBack(m.capturedStart(), m.capturedEnd());
        }
        return m_found;
    }

    QRegularExpressionMatchIterator m_next;
    QList<Span> m_found;
};

// Whether the words of a text's part (a sentence, a clause: what `breaks`
// ends) before a place hold what `words` finds. Breaks and words are found
// once, and only as far as a place asks, so the many places of a long
// sentence are asked without reading it again for each, and a place near
// its start without reading it all.
class WordsBefore
{
  public:
    WordsBefore() = default;
    WordsBefore(const QRegularExpression &breaks, const QRegularExpression &words, QStringView text)
        : m_breaks(breaks, text)
        , m_words(words, text)
    {}

    bool at(qsizetype place)
    {
        const QList<SpansSoFar::Span> &breaks = m_breaks.toEndAfter(place);
        const auto nextBreak = std::upper_bound(breaks.cbegin(), breaks.cend(), place,
                                                [](qsizetype at, const auto &span) { return at < span.second; });
        const qsizetype partStart = nextBreak == breaks.cbegin() ? 0 : std::prev(nextBreak)->second;
        const QList<SpansSoFar::Span> &words = m_words.toStartAt(partStart);
        const auto word = std::lower_bound(words.cbegin(), words.cend(), partStart,
                                           [](const auto &span, qsizetype start) { return span.first < start; });
        return word != words.cend() && word->second <= place;
    }

  private:
    SpansSoFar m_breaks;
    SpansSoFar m_words;
};

// Where a text's sentences tell of a failure to come, or of one that would
// be ("will be rejected with", "would be returned", "would not be
// delivered"): a warning, no failure of this message.
WordsBefore warningsOf(QStringView text)
{
    static const QRegularExpression SentenceEnd(QStringLiteral("[.!?\\x{3002}](?:\\s|$)"));
    static const QRegularExpression Future = insensitive(QStringLiteral(
        "(?:(?<!\\p{L})(?:will|shall|would|may|might)(?:\\s+not)?\\s+(?:\\S+\\s+){0,2}?|['\\x{2019}]ll\\s+)(?:be\\s+)?"
        "(?:rejected|refused|returned|bounced|blocked|bounce|fail|failed|undeliverable)(?!\\p{L})|"
        "(?<!\\p{L})(?:would|may|might)\\s+not\\s+(?:be\\s+)?delivered(?!\\p{L})"));
    // Every warning holds one of these words: a text without them is not
    // read by the patterns.
    static const AnyWord Auxiliaries{u"will", u"shall", u"would", u"may", u"might", u"'ll", u"\u2019ll"};
    return Auxiliaries.in(text) ? WordsBefore(SentenceEnd, Future, text) : WordsBefore();
}

// Whether a code of `line` stands where a server's answer
// stands; `above` is what the line above makes of a code at its start, and
// `next` where the line's next code begins.
bool isAnswer(QStringView line, const Code &code, qsizetype next, LineAbove &above, ReplyPositions &positions)
{
    const QStringView lead = line.left(code.start);
    const QStringView tail = line.mid(code.end);
    const QStringView words = line.mid(code.end, next - code.end);
    if (code.reply) {
        if (enhancedCodeFollows(tail, code.replyClass))
            return true;
        if (code.hash)
            return false; // Exchange's "#550" goes with an enhanced code
        return readsAsAnswer(labelOf(lead, above, positions), tail, words);
    }
    // An enhanced status code: qmail's and Exchange's "#5.1.1", a Status
    // field's alone or with a comment ("Status: 5.0.0 (permanent failure)")
    // or a server's words, not a person's sentence ("Status: 5.1.1
    // deelnemers ingeschreven."), or one where an answer stands.
    static const QRegularExpression StatusField(QStringLiteral("^[ \\t]*Status[ \\t]*:[ \\t]*$"), Insensitive);
    if (code.hash)
        return true;
    if (holdsInLine(StatusField, lead))
        return isBare(tail) || isComment(tail) || readsAsAnswer(Label::Shape, tail, words);
    const Label label = labelOf(lead, above, positions);
    return label >= Label::Noun ? holdsInLine(codeEnd(), tail) : readsAsAnswer(label, tail, words);
}

// The classes ('2', '4' or '5') of the server's answers in a line, in
// order; `above` is what the line above makes of a code at its start.
QString answersInLine(QStringView line, LineAbove &above)
{
    if (!line.isValidUtf16())
        return answersInLine(validLine(line), above);
    QString classes;
    ReplyPositions positions(line);
    std::optional<WordsBefore> warnings; // read once an answer is found
    for (Code code = nextCode(line, 0); code.found();) {
        const Code next = nextCode(line, code.end);
        if (isAnswer(line, code, next.found() ? next.start : line.size(), above, positions)) {
            if (!warnings)
                warnings.emplace(warningsOf(line));
            // An answer told as one to come or one that would be is a warning.
            if (!warnings->at(code.start))
                classes += code.replyClass;
        }
        code = next;
    }
    return classes;
}

// What a line makes of a code at the start of the line below it: one that
// ends with the label of an answer ("Remote host said:", "Reason:") or
// where an answer stands ("after RCPT TO:<ann@x.test>:") introduces it as
// that label does; any other that ends with a colon ("Order status:"), or
// an entry's address alone, leaves it to the reply's shape and words.
Label introductionBy(QStringView line)
{
    static const QRegularExpression Address(QStringLiteral("^[ \\t]*<?[^\\s<>@]+@[^\\s<>]+>?[ \\t]*:?$"));
    if (!line.isValidUtf16())
        return introductionBy(validLine(line));
    line = withoutTrailingBlanks(line);
    if (line.isEmpty())
        return Label::None;
    if (line.back() == QLatin1Char(':') || line.back() == QChar(0xFF1A)) {
        if (isReplyPosition(line))
            return Label::Strong;
        return std::max(labelBefore(line), Label::Shape);
    }
    return holds(Address, line) ? Label::Shape : Label::None;
}
// ---------------------------------------------------------------------------
// Delays

// A 4.x.x status anywhere ("(4.2.2 mailbox full)", "#4.4.7"), not a
// program's version number.
bool givesTemporaryStatus(QStringView line)
{
    static const QRegularExpression Status = insensitive(QStringLiteral(
        "(?<![\\p{L}\\p{N}_.,/+-])(?<!version )(?<!v)#?4\\.\\d{1,3}\\.\\d{1,3}(?![\\p{L}\\p{N}]|[.-]\\d)"));
    return holdsClassAndStop(line, [](QChar c) { return c == QLatin1Char('4'); }) && holds(Status, line);
}

// Words saying the mail system has not delivered yet and goes on trying,
// in the languages the rules read: never an imperative to the reader ("try
// again", "versuchen Sie es erneut", "réessayez").
bool promisesRetry(const QString &text)
{
    static const QRegularExpression Retry = insensitive(QStringLiteral(
        // English
        "(?<!\\p{L})(?:will|shall)\\s+(?:be\\s+)?(?:re-?tried|re-?attempted|retrying)|(?:(?<!\\p{L})(?:will|shall)|"
        "['\\x{2019}]ll)\\s+(?:(?:continue|keep)\\s+(?:on\\s+)?(?:to\\s+)?(?:try|attempt|retry|deliver)\\p{L}*|"
        "re-?try|re-?attempt|(?:try|attempt)\\s+(?:\\S+\\s+){0,5}?(?:again|later)(?!\\p{L}))|(?<!\\p{L})keep(?:s|"
        "ing)?\\s+(?:on\\s+)?trying|(?<!\\p{L})still\\s+(?:being\\s+)?(?:tr(?:y|ied|ying)|retr(?:y|ied|ying)|"
        "attempt\\p{L}*)|(?<!\\p{L})(?:attempt|try)(?:ing)?\\s+(?:delivery|to\\s+deliver(?:\\s+it)?|"
        "delivering(?:\\s+it)?)\\s+again|delivery\\s+attempts\\s+will\\s+continue|"
        "will\\s+continue\\s+to\\s+be\\s+attempted|(?<!\\p{L})not(?:\\s+\\S+){0,6}?\\s+yet(?!\\p{L})|"
        "n['\\x{2019}]t(?:\\s+\\S+){0,6}?\\s+yet(?!\\p{L})|(?<!\\p{L})yet\\s+to\\s+be\\s+delivered|"
        "(?<!\\p{L})delay\\p{L}*|(?<!\\p{L})retr(?:y|ied|ying|ies)(?!\\p{L})|could not send message for past|"
        "still undelivered|(?<!\\p{L})deferred(?!\\p{L})|"
        // German
        "(?<!\\p{L})noch\\s+nicht(?!\\p{L})|(?:erneut|weiter(?:hin)?|wieder|nochmals|"
        "sp\\x{E4}ter)\\s+(?:\\S+\\s+){0,2}?versucht|versuchen\\s+es\\s+(?:\\S+\\s+){0,4}?(?:erneut|weiter|nochmals?|"
        "sp\\x{E4}ter)|wird\\s+(?:\\S+\\s+){0,3}?wiederholt|verz\\x{F6}ger\\p{L}*|"
        // French
        "(?<!\\p{L})pas\\s+encore|r\\x{E9}essaier(?:a|ai|ons|ont)|sera\\s+(?:\\S+\\s+){0,2}?r\\x{E9}essay\\p{L}*|"
        "nouvelle\\s+tentative|(?:continuer(?:a|ons)|poursuivr(?:a|"
        "ons))\\s+(?:\\S+\\s+){0,2}?(?:d['\\x{2019}]essayer|les\\s+tentatives|la\\s+livraison|la\\s+distribution)|"
        "(?<!\\p{L})retard\\p{L}*|"
        // Spanish
        "todav\\x{ED}a\\s+no(?!\\p{L})|(?<!\\p{L})a\\x{FA}n\\s+no(?!\\p{L})|"
        "(?<!\\p{L})no\\s+(?:\\S+\\s+){0,3}?(?:todav\\x{ED}a|a\\x{FA}n)(?!\\p{L})|seguir(?:emos|"
        "\\x{E1})\\s+intent\\p{L}*|volver(?:emos|\\x{E1})\\s+a\\s+intent\\p{L}*|reintentar(?:emos|\\x{E1})|"
        "(?<!\\p{L})retras\\p{L}*|"
        // Portuguese
        "ainda\\s+n\\x{E3}o|n\\x{E3}o\\s+(?:\\S+\\s+){0,3}?ainda|tentaremos|tentar\\x{E1}\\s+novamente|"
        "continuar(?:emos|\\x{E1})\\s+(?:a\\s+)?tentar|nova\\s+tentativa|atrasad\\p{L}*|(?<!\\p{L})atraso|"
        // Italian
        "(?<!\\p{L})non\\s+(?:\\S+\\s+){0,3}?ancora(?!\\p{L})|ancora\\s+non(?!\\p{L})|riprover(?:emo|\\x{E0})|"
        "ritenter(?:emo|\\x{E0})|verr\\x{E0}\\s+(?:\\S+\\s+){0,2}?(?:ri)?tentat\\p{L}*|nuovo\\s+tentativo|"
        "continuer(?:emo|\\x{E0})\\s+a\\s+(?:tentare|provare)|(?<!\\p{L})ritard\\p{L}*|"
        // Dutch
        "(?<!\\p{L})nog\\s+niet(?!\\p{L})|blijven\\s+(?:\\S+\\s+){0,4}?proberen|opnieuw\\s+(?:ge)?probeerd|"
        "zullen\\s+(?:\\S+\\s+){0,3}?opnieuw|wordt\\s+(?:\\S+\\s+){0,3}?opnieuw|vertraag\\p{L}*|vertraging|"
        // Swedish
        "(?<!\\p{L})inte\\s+(?:\\S+\\s+){0,2}?\\x{E4}nnu|\\x{E4}nnu\\s+inte|"
        "f\\x{F6}rs\\x{F6}ker\\s+(?:\\S+\\s+){0,3}?igen|kommer\\s+att\\s+f\\x{F6}rs\\x{F6}ka|f\\x{F6}rsenad\\p{L}*|"
        "f\\x{F6}rdr\\x{F6}jd\\p{L}*|"
        // Polish
        "jeszcze\\s+nie(?!\\p{L})|(?<!\\p{L})nie\\s+(?:\\S+\\s+){0,3}?jeszcze|ponowimy|spr\\x{F3}bujemy|"
        "b\\x{119}dziemy\\s+pr\\x{F3}bowa\\p{L}*|zostanie\\s+ponowion\\p{L}*|op\\x{F3}\\x{17A}ni\\p{L}*|"
        // Korean, Japanese, Chinese
        "\\x{C544}\\x{C9C1}|\\x{B2E4}\\x{C2DC}\\s*\\x{C2DC}\\x{B3C4}(?:\\x{D569}\\x{B2C8}\\x{B2E4}|"
        "\\x{D558}\\x{AC9F}|\\x{D560}\\s*\\x{C608}\\x{C815}|\\x{B429}\\x{B2C8}\\x{B2E4})|"
        "\\x{C7AC}\\x{C2DC}\\x{B3C4}(?:\\x{D569}\\x{B2C8}\\x{B2E4}|\\x{D558}\\x{AC9F}|"
        "\\x{D560}\\s*\\x{C608}\\x{C815}|\\x{B429}\\x{B2C8}\\x{B2E4}|\\s*\\x{C911})|\\x{C9C0}\\x{C5F0}|"
        "\\x{307E}\\x{3060}|\\x{518D}\\x{9001}(?:\\x{3057}\\x{307E}\\x{3059}|\\x{3092}\\x{8A66}\\x{307F}|"
        "\\x{3055}\\x{308C}\\x{307E}\\x{3059})|\\x{518D}\\x{8A66}\\x{884C}|\\x{9045}\\x{5EF6}|"
        "\\x{7A0D}\\x{540E}\\x{91CD}\\x{8BD5}|\\x{5C06}\\x{91CD}\\x{8BD5}|\\x{4ECD}\\x{5728}\\x{5C1D}\\x{8BD5}|"
        "\\x{5EF6}\\x{8FDF}|\\x{5C1A}\\x{672A}|"
        // Russian: not yet, delay, attempts repeated
        "(?<!\\p{L})(?:\\x{43F}\\x{43E}\\x{43A}\\x{430}|\\x{435}\\x{449}[\\x{435}\\x{451}])\\s+\\x{43D}\\x{435}"
        "(?!\\p{L})|(?<!\\p{L})\\x{437}\\x{430}\\x{434}\\x{435}\\x{440}\\x{436}\\x{43A}\\p{L}*|"
        "\\x{43F}\\x{43E}\\x{432}\\x{442}\\x{43E}\\x{440}\\p{L}*\\s+\\x{43F}\\x{43E}\\x{43F}\\x{44B}\\x{442}\\x{43A}"));
    // Each alternative of the pattern holds one of these.
    static const AnyWord Needed{u"will",
                                u"shall",
                                u"'ll",
                                u"\u2019ll",
                                u"trying",
                                u"still",
                                u"again",
                                u"attempt",
                                u"yet",
                                u"delay",
                                u"retr",
                                u"past",
                                u"deferred",
                                u"nicht",
                                u"versuch",
                                u"wiederholt",
                                u"verz\u00F6ger",
                                u"encore",
                                u"r\u00E9essa",
                                u"tenta",
                                u"continuer",
                                u"poursuivr",
                                u"retard",
                                u"todav\u00EDa",
                                u"a\u00FAn",
                                u"seguir",
                                u"intent",
                                u"ainda",
                                u"atras",
                                u"ancora",
                                u"riprover",
                                u"ritenter",
                                u"ritard",
                                u"niet",
                                u"probe",
                                u"opnieuw",
                                u"vertra",
                                u"\u00E4nnu",
                                u"f\u00F6rs\u00F6k",
                                u"f\u00F6rsenad",
                                u"f\u00F6rdr\u00F6jd",
                                u"jeszcze",
                                u"ponowi",
                                u"spr\u00F3bujemy",
                                u"pr\u00F3bowa",
                                u"op\u00F3\u017Ani",
                                u"\uC544\uC9C1",
                                u"\uC2DC\uB3C4",
                                u"\uC9C0\uC5F0",
                                u"\u307E\u3060",
                                u"\u518D\u9001",
                                u"\u518D\u8A66\u884C",
                                u"\u9045\u5EF6",
                                u"\u91CD\u8BD5",
                                u"\u4ECD\u5728\u5C1D\u8BD5",
                                u"\u5EF6\u8FDF",
                                u"\u5C1A\u672A"};
    // Russian: "пока", "ещё", "задержк…", "повтор…"
    static const AnyWord RussianNeeded{u"\u043F\u043E\u043A\u0430", u"\u0435\u0449",
                                       u"\u0437\u0430\u0434\u0435\u0440\u0436\u043A",
                                       u"\u043F\u043E\u0432\u0442\u043E\u0440"};
    return (Needed.in(text) || RussianNeeded.in(text)) && holds(Retry, text);
}

// ---------------------------------------------------------------------------
// Statements of no failure

// Words each of which a statement of a hold holds (see tellsOfAHold).
const AnyWord &holdWords()
{
    static const AnyWord Words{u"held",
                               u"hold",
                               u"retained",
                               u"moder",
                               u"await",
                               u"pend",
                               u"waiting",
                               u"quar",
                               u"karant",
                               u"carant",
                               u"kwarantann",
                               u"cuarentena",
                               u"gehalten",
                               u"warte",
                               u"retenu",
                               u"attente",
                               u"mod\u00E9ration",
                               u"retenid",
                               u"espera",
                               u"retid",
                               u"aguard",
                               u"an\u00E1lise",
                               u"trattenut",
                               u"attesa",
                               u"gehouden",
                               u"afwachting",
                               u"wacht",
                               u"h\u00E5ll",
                               u"v\u00E4ntar",
                               u"trzyman",
                               u"oczekuj",
                               u"\u043A\u0430\u0440\u0430\u043D\u0442\u0438\u043D",
                               u"\uBCF4\uB958",
                               u"\uACA9\uB9AC",
                               u"\uB300\uAE30",
                               u"\u9694\u79BB",
                               u"\u9694\u96E2",
                               u"\u4FDD\u7559",
                               u"\u5F85\u5BA1",
                               u"\u627F\u8A8D\u5F85\u3061"};
    return Words;
}

// A message held or waiting ("quarantined", "awaiting approval",
// "zurückgehalten").
bool tellsOfAHold(const QString &sentence)
{
    static const QRegularExpression Held = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:held|holds?|holding|withheld|retained|moderat\\p{L}*|await\\p{L}*|pending|waiting)(?!\\p{L})|"
        "quar[ae]nt\\p{L}*|(?<!\\p{L})[ck]arant[e\\x{E4}\\x{E9}i]n\\p{L}*|kwarantann\\p{L}*|cuarentena|"
        "zur\\x{FC}ckgehalten|festgehalten|angehalten|(?<!\\p{L})wartet|warten\\s+auf|"
        "(?<!\\p{L})retenue?s?(?!\\p{L})|en\\s+attente|mod\\x{E9}ration|retenid[oa]s?|en\\s+espera|pendiente|"
        "moderaci\\x{F3}n|retid[oa]s?|aguard\\p{L}*|pendente|modera\\x{E7}\\x{E3}o|em\\s+an\\x{E1}lise|"
        "trattenut\\p{L}|in\\s+attesa|moderazione|vastgehouden|tegengehouden|in\\s+afwachting|wacht\\s+op|moderatie|"
        "kvarh\\x{E5}ll\\p{L}*|h\\x{E5}ll(?:its|s)\\s+kvar|v\\x{E4}ntar\\s+p\\x{E5}|moderering|wstrzyman\\p{L}*|"
        "zatrzyman\\p{L}*|oczekuj\\p{L}*|moderacj\\p{L}*|"
        "\\x{43A}\\x{430}\\x{440}\\x{430}\\x{43D}\\x{442}\\x{438}\\x{43D}\\p{L}*|\\x{BCF4}\\x{B958}|"
        "\\x{ACA9}\\x{B9AC}|\\x{B300}\\x{AE30}|\\x{9694}\\x{79BB}|\\x{9694}\\x{96E2}|\\x{4FDD}\\x{7559}|"
        "\\x{5F85}\\x{5BA1}|\\x{627F}\\x{8A8D}\\x{5F85}\\x{3061}"));
    return holdWords().in(sentence) && holds(Held, sentence);
}

// Words each of which a statement of a release holds (see tellsOfARelease).
const AnyWord &releaseWords()
{
    static const AnyWord Words{u"released",     u"freigegeben",  u"lib\u00E9r",  u"libera",
                               u"vrijgegeven",  u"sl\u00E4ppt",  u"zwolnion",    u"\uD574\uC81C",
                               u"\u91CA\u653E", u"\u91CB\u653E", u"\u89E3\u9664"};
    return Words;
}

// A held message released ("released", "freigegeben", "libéré").
bool tellsOfARelease(const QString &sentence)
{
    static const QRegularExpression Released = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:released|freigegeben|lib\\x{E9}r\\p{L}*|liberad\\p{L}*|liberat\\p{L}*|vrijgegeven|"
        "sl\\x{E4}ppt|zwolnion\\p{L}*)(?!\\p{L})|\\x{D574}\\x{C81C}|\\x{91CA}\\x{653E}|\\x{91CB}\\x{653E}|"
        "\\x{89E3}\\x{9664}"));
    return releaseWords().in(sentence) && holds(Released, sentence);
}

// Words of holding that tell of a copy kept ("A copy of your message has
// been held in the sender archive for 30 days") or of a wait that ended in
// giving up ("Message was held for 5 days, giving up"): no hold of the
// message, so the failure the notice states stands.
bool holdKeepsACopyOrEnded(const QString &sentence)
{
    static const QRegularExpression Copy = insensitive(
        QStringLiteral("(?<!\\p{L})(?:cop(?:y|ies)|archiv\\p{L}*|kopie|copie|copia|c\\x{F3}pia|kopia|kopi)(?!\\p{L})"));
    return holds(Copy, sentence) || statesGivingUp(sentence);
}

// Words each of which a word of an attachment holds (see tellsOfAChange).
const AnyWord &attachmentWords()
{
    static const AnyWord Words{u"attachment",
                               u"anhang",
                               u"anh\u00E4nge",
                               u"anlage",
                               u"jointe",
                               u"adjunto",
                               u"anexo",
                               u"allegat",
                               u"bijlage",
                               u"bilag",
                               u"za\u0142\u0105cznik",
                               u"\uCCA8\uBD80",
                               u"\u6DFB\u4ED8",
                               u"\u9644\u4EF6"};
    return Words;
}

// Words each of which a word of the message holds (see tellsOfAChange).
const AnyWord &messageWords()
{
    static const AnyWord Words{u"message", u"mail",       u"nachricht",          u"mensaje", u"messaggio", u"mensagem",
                               u"bericht", u"meddelande", u"wiadomo\u015B\u0107"};
    return Words;
}

// An attachment removed, with any words between ("The attachment
// 'winter-catalogue.zip' ... was rejected and removed"), or the message
// changed on its way.
bool tellsOfAChange(const QString &sentence)
{
    static const QRegularExpression Attachment = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:attachments?|anhang|anh\\x{E4}nge|anlage|pi\\x{E8}ces?\\s+jointes?|adjuntos?|anexos?|"
        "allegat[oi]|bijlagen?|bilag(?:or|an|a)?|za\\x{142}\\x{105}cznik\\p{L}*)(?!\\p{L})|\\x{CCA8}\\x{BD80}|"
        "\\x{6DFB}\\x{4ED8}|\\x{9644}\\x{4EF6}"));
    static const QRegularExpression Removed = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:removed|stripped|deleted|dropped|entfernt|gel\\x{F6}scht|supprim\\p{L}*|retir\\x{E9}\\p{L}*|"
        "eliminad\\p{L}*|eliminat\\p{L}*|rimoss\\p{L}*|removid\\p{L}*|exclu\\x{ED}d\\p{L}*|apagad\\p{L}*|verwijderd|"
        "borttag\\p{L}*|raderad\\p{L}*|usuni\\x{119}t\\p{L}*)(?!\\p{L})|\\x{C0AD}\\x{C81C}|\\x{C81C}\\x{AC70}|"
        "\\x{524A}\\x{9664}|\\x{5220}\\x{9664}"));
    static const QRegularExpression Message =
        insensitive(QStringLiteral("(?<!\\p{L})(?:message|mail|e-?mail|nachricht|mensaje|messaggio|mensagem|bericht|"
                                   "meddelande\\p{L}*|wiadomo\\x{15B}\\x{107})(?!\\p{L})"));
    static const QRegularExpression Changed = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:modified|altered|changed|ge\\x{E4}ndert|ver\\x{E4}ndert|modifi\\x{E9}\\p{L}*|modificad\\p{L}*|"
        "modificat\\p{L}*|alterad\\p{L}*|gewijzigd|\\x{E4}ndrad\\p{L}*|zmienion\\p{L}*|zmodyfikowan\\p{L}*)(?!\\p{L}"
        ")"));
    if (attachmentWords().in(sentence) && holds(Attachment, sentence) && holds(Removed, sentence))
        return true;
    if (!messageWords().in(sentence))
        return false;
    // The message named first, changed after: each word looked for once.
    const QRegularExpressionMatch message = Message.match(sentence);
    return message.hasMatch() && Changed.match(sentence, message.capturedEnd()).hasMatch();
}

// Where a sentence's clauses deny what stands in them ("was not
// delivered", "n'a pas été remis", "nicht zugestellt").
WordsBefore denialsOf(QStringView sentence)
{
    static const QRegularExpression ClauseBreak = insensitive(QStringLiteral(
        "[,;:()]|\\s(?:but|aber|mais|pero|ma|mas|maar|men|ale|however|jedoch|cependant|sin embargo|per\\x{F2}|"
        "por\\x{E9}m)\\s"));
    static const QRegularExpression Denial = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:not|never|no|cannot|unable|failed\\s+to|nicht|kein\\p{L}*|nie|niemals|pas|jamais|ne|non|"
        "n\\x{E3}o|nao|niet|geen|nooit|inte|ej|aldrig|nem|ei)(?!\\p{L})|n['\\x{2019}]t(?!\\p{L})|"
        "(?<!\\p{L})n['\\x{2019}]|\\x{C54A}|\\x{BABB}"));
    return WordsBefore(ClauseBreak, Denial, sentence);
}

// Words each of which a statement of delivery holds (see tellsOfDelivery).
const AnyWord &deliveryWords()
{
    static const AnyWord Words{u"delivered",
                               u"passed",
                               u"sent",
                               u"forwarded",
                               u"relayed",
                               u"zugestellt",
                               u"weitergeleitet",
                               u"ausgeliefert",
                               u"remis",
                               u"distribu\u00E9",
                               u"d\u00E9livr\u00E9",
                               u"transmis",
                               u"entreg",
                               u"reenviad",
                               u"consegnat",
                               u"recapitat",
                               u"inoltrat",
                               u"encaminhad",
                               u"afgeleverd",
                               u"bezorgd",
                               u"doorgestuurd",
                               u"levererat",
                               u"vidarebefordrat",
                               u"dostarczon",
                               u"przekazan",
                               u"succe",
                               u"erfolgreich",
                               u"r\u00E9ussi",
                               u"exitos",
                               u"lyckades",
                               u"pomy\u015Blnie",
                               u"\uC804\uB2EC\uB418\uC5C8",
                               u"\uBC30\uB2EC\uB418\uC5C8",
                               u"\uC804\uC1A1\uB418\uC5C8",
                               u"\u914D\u4FE1\u3055\u308C\u307E\u3057\u305F",
                               u"\u5DF2\u9001\u8FBE",
                               u"\u5DF2\u6295\u9012"};
    return Words;
}

// A message that got through ("was delivered", "passed on", "zugestellt",
// "a été remis", "전달되었습니다"), not denied in its clause ("was not
// delivered", "n'a pas été remis", "nicht zugestellt").
bool tellsOfDelivery(const QString &sentence)
{
    static const QRegularExpression Delivered = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:delivered(?![-\\p{L}])|passed\\s+on|sent\\s+on|forwarded|relayed|zugestellt|weitergeleitet|"
        "ausgeliefert|remis|distribu\\x{E9}\\p{L}*|d\\x{E9}livr\\x{E9}\\p{L}*|transmis\\p{L}*|entregad\\p{L}*|"
        "reenviad\\p{L}*|consegnat\\p{L}*|recapitat\\p{L}*|inoltrat\\p{L}*|entregue|encaminhad\\p{L}*|afgeleverd|"
        "bezorgd|doorgestuurd|levererats?|vidarebefordrat\\p{L}*|dostarczon\\p{L}*|przekazan\\p{L}*|success\\p{L}*|"
        "succeeded|erfolgreich|r\\x{E9}ussi\\p{L}*|exitos[oa]|succesvol|lyckades|pomy\\x{15B}lnie)(?!\\p{L})|"
        "\\x{C804}\\x{B2EC}\\x{B418}\\x{C5C8}|\\x{BC30}\\x{B2EC}\\x{B418}\\x{C5C8}|"
        "\\x{C804}\\x{C1A1}\\x{B418}\\x{C5C8}|\\x{914D}\\x{4FE1}\\x{3055}\\x{308C}\\x{307E}\\x{3057}\\x{305F}|"
        "\\x{5DF2}\\x{9001}\\x{8FBE}|\\x{5DF2}\\x{6295}\\x{9012}"));
    if (!deliveryWords().in(sentence))
        return false;
    const QList<std::pair<qsizetype, qsizetype>> deliveries = spansOf(Delivered, sentence);
    if (deliveries.isEmpty())
        return false;
    WordsBefore denied = denialsOf(sentence);
    return std::any_of(deliveries.cbegin(), deliveries.cend(),
                       [&](const auto &delivery) { return !denied.at(delivery.first); });
}

// Whether a sentence names this message ("your message", "the message",
// "it was", "Ihre Nachricht", "votre message", "메일"), as a notice's own
// statement does and a footer's general words ("messages are
// quarantined") do not.
bool namesThisMessage(const QString &sentence)
{
    static const QRegularExpression This = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:your|the|this|that|its)\\s+(?:\\S+\\s+){0,2}?(?:message|mail|e-?mail|attachment)(?!\\p{L})|"
        "(?<!\\p{L})it\\s+(?:was|has|is|will)(?!\\p{L})|(?<!\\p{L})(?:ihre|die|diese)\\s+(?:nachricht|e-?mail)|"
        "(?:votre|le|ce)\\s+(?:message|courriel)|(?:su|el|este)\\s+(?:mensaje|correo)|(?:il|questo|tuo|"
        "suo)\\s+messaggio|(?:a|sua|esta)\\s+mensagem|(?:uw|het|dit)\\s+bericht|meddelandet|ditt\\s+meddelande|"
        "wiadomo\\x{15B}\\x{107}|\\x{BA54}\\x{C77C}|\\x{BA54}\\x{C2DC}\\x{C9C0}"));
    return holds(This, sentence);
}

// The sentences of a paragraph's lines.
QStringList sentencesOf(const QList<QStringView> &lines)
{
    static const QRegularExpression End(QStringLiteral("(?<=[.!?\\x{3002}\\x{FF01}\\x{FF1F}])\\s+"));
    QString paragraph;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (n > 0)
            paragraph += QLatin1Char(' ');
        paragraph += lines[n];
    }
    return paragraph.split(End, Qt::SkipEmptyParts);
}

// The sentences of a text, each within its paragraph: a statement never
// runs across a blank line, nor into a line that begins with a label of its
// own ("Returned: 0 of 1 recipients").
QStringList statementsOf(const QString &text)
{
    static const QRegularExpression Label(QStringLiteral("^[\\p{L}][\\p{L}\\p{M} '\\x{2019}-]{0,40}[:\\x{FF1A}]"));
    QStringList statements;
    QList<QStringView> lines;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || holds(Label, line)) {
            statements += sentencesOf(lines);
            lines.clear();
        }
        if (!line.isEmpty())
            lines << line;
    }
    return statements + sentencesOf(lines);
}

// Russian words of a mail system that could not deliver ("не удалось
// доставить").
const QString CouldNotDeliverRu =
    QStringLiteral("\\x{43D}\\x{435}\\s+\\x{443}\\x{434}\\x{430}\\x{43B}\\x{43E}\\x{441}\\x{44C}\\s+\\x{434}"
                   "\\x{43E}\\x{441}\\x{442}\\x{430}\\x{432}\\x{438}\\x{442}\\x{44C}");

// Whether a sentence tells of a failure of the message or its recipient
// ("could not be delivered", "was rejected", "user unknown") that is
// neither denied in its clause ("was not rejected", "has not been
// returned") nor told as one to come or one that would be.
bool tellsOfAFailure(const QString &sentence)
{
    static const QRegularExpression Failed = insensitive(
        QStringLiteral(
            "(?<!\\p{L})(?:not|n['\\x{2019}]t)\\s+(?:\\S+\\s+){0,2}?(?:be\\s+|been\\s+)?delivered|undeliver\\p{L}*|"
            "no\\s+such\\s+(?:user|recipient|mailbox|address)|does\\s+not\\s+exist|"
            "(?<!\\p{L})unknown\\s+(?:user|recipient|mailbox|address|account|addressee|alias|domain|host)|(?:user|"
            "recipient|mailbox|address|account|addressee)\\s+(?:is\\s+)?unknown|") +
        CouldNotDeliverRu);
    // A failure that happened to the message, which a denial cancels: the
    // event is the first group.
    static const QRegularExpression Event = insensitive(QStringLiteral(
        "(?|(?:was|were|has\\s+been|have\\s+been|is|been)\\s+(?:\\S+\\s+)?(rejected|refused|returned|bounced)|"
        "deliver\\p{L}*\\s+(?:\\S+\\s+){0,3}?(failed|failure)|(fail(?:ed|ure))\\s+(?:\\S+\\s+){0,2}?deliver|"
        "(failed)\\s+to\\s+(?:deliver|send|reach)|(returned)\\s+to\\s+(?:the\\s+)?sender|"
        "(permanent(?:ly)?)\\s+(?:error|fail\\p{L}*))"));
    WordsBefore warned = warningsOf(sentence);
    for (QRegularExpressionMatchIterator it = Failed.globalMatch(sentence); it.hasNext();)
        if (!warned.at(it.next().capturedEnd()))
            return true;
    WordsBefore denied = denialsOf(sentence);
    for (QRegularExpressionMatchIterator it = Event.globalMatch(sentence); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!denied.at(m.capturedStart(1)) && !warned.at(m.capturedEnd(1)))
            return true;
    }
    return false;
}

// A paragraph of the notice's own prose (views into the notice's text) and
// whether a permanent answer came before it.
struct Prose
{
    QList<QStringView> lines;
    bool afterPermanentAnswer = false;
};

// The notice's own prose: its lines without quoted subjects, each server
// answer (from its code to the end of its paragraph) left out, up to a
// signature line ("-- ").
QList<Prose> proseOf(const NoticeReading &notice, bool &givesPermanentAnswer)
{
    QList<Prose> paragraphs{Prose{}};
    bool inAnswer = false;
    givesPermanentAnswer = false;
    for (const NoticeReading::Line &noticeLine : notice.lines()) {
        const QStringView line = noticeLine.text;
        if (line == QLatin1String("--"))
            break;
        if (line.trimmed().isEmpty()) {
            inAnswer = false;
            if (!paragraphs.last().lines.isEmpty())
                paragraphs << Prose{{}, givesPermanentAnswer};
            continue;
        }
        if (inAnswer)
            continue;
        inAnswer = !noticeLine.answers.isEmpty();
        givesPermanentAnswer = givesPermanentAnswer || noticeLine.answers.startsWith(QLatin1Char('5'));
        if (!inAnswer)
            paragraphs.last().lines << line;
    }
    return paragraphs;
}

} // namespace

bool quotesSubject(QStringView line)
{
    // A subject's label stands before the line's first colon.
    static const QRegularExpression Labels = insensitive(SubjectLabels);
    // The shortest label ("件名") is of two letters.
    constexpr qsizetype ShortestLabel = 2;
    const auto colon =
        std::find_if(line.begin(), line.end(), [](QChar c) { return c == QLatin1Char(':') || c == QChar(0xFF1A); });
    // Each label is one of these.
    static const AnyWord Words{u"subject",
                               u"betreff",
                               u"objet",
                               u"sujet",
                               u"oggetto",
                               u"asunto",
                               u"assunto",
                               u"onderwerp",
                               u"temat",
                               u"\u00E4mne",
                               u"emne",
                               u"aihe",
                               u"t\u00E1rgy",
                               u"p\u0159edm\u011Bt",
                               u"predmet",
                               u"subiect",
                               u"konu",
                               u"perihal",
                               u"subjek",
                               u"\u03B8\u03AD\u03BC\u03B1",
                               u"\u0442\u0435\u043C\u0430",
                               u"\u05E0\u05D5\u05E9\u05D0",
                               u"\u0627\u0644\u0645\u0648\u0636\u0648\u0639",
                               u"\u4E3B\u9898",
                               u"\u4E3B\u984C",
                               u"\u4E3B\u65E8",
                               u"\u4EF6\u540D",
                               u"\uC81C\uBAA9",
                               u"ti\u00EAu \u0111\u1EC1",
                               u"ch\u1EE7 \u0111\u1EC1"};
    const qsizetype lead = colon - line.begin();
    return colon != line.end() && lead >= ShortestLabel && Words.in(line.left(lead)) && holds(Labels, line.left(lead));
}

QString LineAnswers::inLine(QStringView line, QStringView above)
{
    return read(line, above, false);
}

std::optional<QChar> LineAnswers::inEntry(QStringView line, QStringView above)
{
    if (quotesSubject(line))
        return std::nullopt;
    const QString classes = read(line, above, true);
    return classes.isEmpty() ? std::nullopt : std::optional<QChar>(classes.front());
}

// Whether the line above asks for the label depends on the line alone: a
// line read once without it reads the same under any line.
QString LineAnswers::read(QStringView line, QStringView above, bool inEntry)
{
    LineAbove lineAbove(above, inEntry ? Label::Shape : Label::None);
    const auto known = m_read.find(line);
    if (known == m_read.end()) {
        Read fresh{false, answersInLine(line, lineAbove), {}};
        fresh.readsAbove = lineAbove.asked();
        if (fresh.readsAbove)
            fresh.byAbove.emplaceBack(int(lineAbove.label()), fresh.classes);
        return m_read.insert(line, fresh)->classes;
    }
    if (!known->readsAbove)
        return known->classes;
    const int label = int(lineAbove.label());
    for (const auto &[readUnder, classes] : std::as_const(known->byAbove))
        if (readUnder == label)
            return classes;
    const QString classes = answersInLine(line, lineAbove);
    known->byAbove.emplaceBack(label, classes);
    return classes;
}

NoticeReading::NoticeReading(const QString &notice, LineAnswers &answers)
    : m_text(notice)
    , m_givesUp(statesGivingUp(notice))
{
    m_ownText.reserve(m_text.size() + 1);
    QStringView previous;
    for (const QStringView line : ownLines(m_text)) {
        m_lines << Line{line, answers.inLine(line, previous)};
        // Appended apart: a built text appended grows the whole again.
        m_ownText += line;
        m_ownText += QLatin1Char('\n');
        previous = line;
    }
}

bool givesAnswerOfClass(const NoticeReading &notice, QChar replyClass)
{
    const QList<NoticeReading::Line> &lines = notice.lines();
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&](const NoticeReading::Line &line) { return line.answers.contains(replyClass); });
}

bool isDelayNotice(const QString &subject, const NoticeReading &notice)
{
    if (notice.givesUp() || givesAnswerOfClass(notice, QLatin1Char('5')))
        return false;
    const QList<NoticeReading::Line> &lines = notice.lines();
    const bool temporaryStatus = std::any_of(
        lines.cbegin(), lines.cend(), [](const NoticeReading::Line &line) { return givesTemporaryStatus(line.text); });
    return temporaryStatus || givesAnswerOfClass(notice, QLatin1Char('4')) || promisesRetry(subject) ||
           promisesRetry(notice.ownText());
}

bool reportsNoFailure(const NoticeReading &notice)
{
    // Every statement of no failure holds one of these, and none stands
    // across lines: a paragraph without them is not cut into sentences.
    static const AnyWord Words{&releaseWords(), &holdWords(), &attachmentWords(), &messageWords(), &deliveryWords()};
    const auto holdsWords = [](QStringView line) { return Words.in(line); };
    bool permanent = false;
    const QList<Prose> paragraphs = proseOf(notice, permanent);
    for (const Prose &paragraph : paragraphs) {
        if (std::none_of(paragraph.lines.cbegin(), paragraph.lines.cend(), holdsWords))
            continue;
        for (const QString &sentence : sentencesOf(paragraph.lines)) {
            if (paragraph.afterPermanentAnswer && !namesThisMessage(sentence))
                continue;
            // A release tells what happened before: what answered after it
            // tells the rest.
            if (tellsOfARelease(sentence)) {
                if (!permanent)
                    return true;
                continue;
            }
            if ((tellsOfAHold(sentence) && !holdKeepsACopyOrEnded(sentence)) || tellsOfAChange(sentence) ||
                tellsOfDelivery(sentence))
                return true;
        }
    }
    return false;
}

bool statesPermanentFailure(const QString &subject, const NoticeReading &notice)
{
    // A subject is the notice's own title ("Mail delivery failed",
    // "Returned mail"); in the text a failure is told of the message or its
    // recipient ("could not be delivered", "was rejected", "user unknown"),
    // not of whatever else a line counts ("Failed login attempts: 512").
    // Russian: could not deliver, undelivered
    static const QRegularExpression FailedSubject = insensitive(
        CouldNotDeliverRu +
        QStringLiteral("|\\x{43D}\\x{435}\\x{434}\\x{43E}\\x{441}\\x{442}\\x{430}\\x{432}\\x{43B}\\x{435}\\x{43D}|"
                       "fail|undeliver|not (?:be )?delivered|rejected|returned|no such|does not exist|"
                       "(?<!\\p{L})unknown\\s+(?:user|recipient|mailbox|address|account|addressee|alias|domain|host)|"
                       "(?:user|recipient|mailbox|address|account|addressee)\\s+(?:is\\s+)?unknown"));
    if (givesAnswerOfClass(notice, QLatin1Char('5')) || holds(FailedSubject, subject))
        return true;
    const QStringList statements = statementsOf(notice.ownText());
    return std::any_of(statements.cbegin(), statements.cend(), tellsOfAFailure);
}

bool speaksAsAFailureNotice(const QString &notice)
{
    // Russian: could not be delivered to one or more recipients
    static const QRegularExpression Words(
        QStringLiteral("could not\\s+be\\s+delivered\\s+to\\s+one\\s+or\\s+more|permanent\\s+fatal\\s+errors|"
                       "failed\\s+permanently|this is a permanent error|delivery to the following recipients? failed|"
                       "^[ \\t]*was not delivered to:[ \\t]*$|") +
            CouldNotDeliverRu +
            QStringLiteral("\\s+\\x{43E}\\x{434}\\x{43D}\\x{43E}\\x{43C}\\x{443}\\s+\\x{438}\\x{43B}\\x{438}\\s+"
                           "\\x{43D}\\x{435}\\x{441}\\x{43A}\\x{43E}\\x{43B}\\x{44C}\\x{43A}\\x{438}\\x{43C}"),
        Insensitive | QRegularExpression::MultilineOption);
    return holds(Words, notice);
}

bool statesGivingUp(const QString &notice)
{
    static const QRegularExpression GaveUp = insensitive(QStringLiteral(
        "not going to try again|in the queue too long|could not be delivered for \\d+ days|retry timeout exceeded|"
        "could not deliver the message in the time limit|(?<!\\p{L})(?:giving|given|gave)\\s+up(?!\\p{L})|"
        "(?:delivery|message|retry)\\s+(?:time|lifetime|period)\\s+(?:has\\s+)?expired"));
    // Each alternative of the pattern holds one of these.
    static const AnyWord Needed{u"going", u"queue", u"could", u"retry", u"giv", u"gave", u"expired"};
    return Needed.in(notice) && holds(GaveUp, notice);
}

bool introducesPermanentFailures(QStringView line)
{
    static const QRegularExpression Intro =
        insensitive(QStringLiteral("^delivery to the following recipients? failed\\.?$|^was not delivered to:$"));
    const QStringView trimmed = line.trimmed();
    return (trimmed.endsWith(QLatin1Char(':')) && trimmed.contains(QLatin1String("permanent"), Qt::CaseInsensitive)) ||
           holds(Intro, trimmed);
}

bool headsAReason(QStringView line)
{
    // A word of another script may stand glued before the noun ("退信原因").
    static const QRegularExpression Label =
        insensitive(QStringLiteral("^[ \\t]*\\p{L}*?") + NounWords + QStringLiteral("[ \\t]*(?:[:\\x{FF1A}]|$)"));
    // A label stands at the start, in a few words.
    constexpr qsizetype LongestLabel = 40;
    const QRegularExpressionMatch m = Label.match(line.left(LongestLabel + 1));
    return m.hasMatch() && m.capturedLength() <= LongestLabel;
}

bool givesFailureWithoutCode(QStringView text)
{
    static const QRegularExpression Failure = insensitive(QStringLiteral(
        "host or domain name not found|(?<!\\p{L})unknown (?:user|recipient)(?!\\p{L})|(?<!\\p{L})(?:user|"
        "recipient) unknown(?!\\p{L})|(?<!\\p{L})(?:user|recipient|mailbox) not found|(?<!\\p{L})no such (?:user|"
        "recipient|mailbox)|mail forwarding loop|file too large|recipient name is not recognized|"
        "no route found to domain|unrouteable address"));
    // A number where a code could stand that is no answer ("Error 550 in
    // the app: user not found") makes the line a person's.
    return (holds(Failure, text) || tellsOfUnknownRecipient(text)) && !nextCode(text, 0).found();
}

bool readsAsAnswerAfterWords(QStringView words, QStringView tail)
{
    if (!words.isValidUtf16() || !tail.isValidUtf16())
        return readsAsAnswerAfterWords(validLine(words), validLine(tail));
    // A server gives its code first; an error named by its number ("Error
    // 550: user not found in the app", "Fehler 550") is a person's, unless
    // a reply's shape follows ("Error 550 5.1.1").
    static const QRegularExpression ErrorName = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:errors?|fehler|erreur|errore|erro|fout|fel|feil|fejl|b\\x{142}\\x{105}d|chyba|hiba|virhe|hata|"
        "\\x{3C3}\\x{3C6}\\x{3AC}\\x{3BB}\\x{3BC}\\x{3B1}|\\x{43E}\\x{448}\\x{438}\\x{431}\\x{43A}\\p{L}*)[ \\t]*$|"
        "(?:\\x{9519}\\x{8BEF}|\\x{932F}\\x{8AA4}|\\x{30A8}\\x{30E9}\\x{30FC}|\\x{C624}\\x{B958})[ \\t]*$"));
    return readsAsAnswer(Label::Shape, tail, tail) && (continuesAsAReply(tail) || !holdsInLine(ErrorName, words));
}
