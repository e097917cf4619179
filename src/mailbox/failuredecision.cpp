#include "mailbox/failuredecision.h"

#include "common/generalprocedures.h"
#include "mailbox/noticewords.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// What the enhanced statuses of a failure say, each read whole (X.2.121 is
// no X.2.1): of our sender (X.1.7, X.1.8, and X.1.90, a hosted suite's
// daily limit of our account's recipients); of the recipient's own address,
// mailbox or domain (X.1.x but our sender's, X.2.1 disabled, X.2.2 full,
// X.4.4 unroutable); of a refusal of our mail (security or policy X.7.x,
// content X.6.x, size X.3.4); or of something else that is no failure of
// the recipient's own, told as permanent (a limit of rate or volume, our
// message's size 5.2.3, a list's expansion 5.2.4, the mail system 5.3.x, a
// loop or another routing failure 5.4.x; a temporary one a mail system gave
// up on, such as 4.4.7, is the destination's). X.0.x and X.5.x tell
// nothing.
struct StatusMeanings
{
    bool ourSender = false;
    bool recipient = false;
    bool refusal = false;
    bool other = false;
    bool permanent = false; // a 5.x.x status among them
    bool temporary = false; // a 4.x.x status among them
};

StatusMeanings statusMeaningsOf(const QString &failure)
{
    // An enhanced status anywhere, also after a reply's dash ("550-5.7.26")
    // or qmail's "#", never inside an address, a version or another number.
    static const QRegularExpression Status(
        QStringLiteral("(?:(?<=\\d\\d\\d-)|(?<![\\p{L}\\p{N}_.,/+-]))#?([245])\\.(\\d{1,3})\\.(\\d{1,3})"
                       "(?![\\p{L}\\p{N}]|[.-]\\d)"));
    StatusMeanings meanings;
    if (!holdsClassAndStop(failure, isClassDigit))
        return meanings;
    for (QRegularExpressionMatchIterator it = Status.globalMatch(failure); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool permanent = m.capturedView(1) == QLatin1String("5");
        const int subject = m.capturedView(2).toInt();
        const int detail = m.capturedView(3).toInt();
        const bool ourSender = subject == 1 && (detail == 7 || detail == 8 || detail == 90);
        const bool recipient = (subject == 1 && !ourSender) || (subject == 2 && (detail == 1 || detail == 2)) ||
                               (subject == 4 && detail == 4);
        const bool refusal = subject == 7 || subject == 6 || (subject == 3 && detail == 4);
        meanings.ourSender = meanings.ourSender || ourSender;
        meanings.recipient = meanings.recipient || recipient;
        meanings.refusal = meanings.refusal || refusal;
        meanings.other =
            meanings.other || (permanent && !ourSender && !recipient && !refusal && subject != 0 && subject != 5);
        meanings.permanent = meanings.permanent || permanent;
        meanings.temporary = meanings.temporary || m.capturedView(1) == QLatin1String("4");
    }
    return meanings;
}

// Whether a failure gives a permanent answer: a 5xx reply code or a 5.x.x
// status, not inside an address, a version or another number ("554.30").
bool givesPermanentCode(QStringView failure)
{
    static const QRegularExpression Permanent(
        QStringLiteral("(?:(?<=\\d\\d\\d-)|(?<![\\p{L}\\p{N}_.,/+-]))#?5(?:\\d\\d|\\.\\d{1,3}\\.\\d{1,3})"
                       "(?![\\p{L}\\p{N}]|[.,]\\d)"));
    return failure.contains(QLatin1Char('5')) && holds(Permanent, failure);
}

// Whether a text holds words of a full mailbox ("mailbox full", "over
// quota", "File too large" where a mailbox file reached its limit,
// "Postfach voll", "邮箱已满").
bool tellsOfFullMailbox(QStringView text)
{
    // Each alternative holds one of these.
    static const AnyWord Needed{u"mailbox",  u"quota",        u"large",        u"inbox",       u"postfach",
                                u"postvak",  u"bo\u00EEte",   u"buz\u00F3n",   u"caixa",       u"casella",
                                u"skrzynka", u"\u90AE\u7BB1", u"\u90F5\u7BB1", u"\u4FE1\u7BB1"};
    static const QRegularExpression Words = insensitive(QStringLiteral(
        "mailbox\\s+(?:\\S+\\s+){0,2}?(?:full|exceeded|quota)|over\\s+quota|quota\\s+exceeded|file\\s+too\\s+large|"
        "(?:inbox|mailbox)\\s+(?:\\S+\\s+){0,2}?out\\s+of\\s+(?:storage|space)|"
        "(?:postfach|postvak|mailbox|bo\\x{EE}te|buz\\x{F3}n|caixa|casella|skrzynka)\\p{L}*\\s+(?:\\S+\\s+){0,3}?"
        "(?:voll|vol|pleine|llen[oa]|chei[ao]|pien[oa]|pe\\x{142}n[ao]|przepe\\x{142}nion\\p{L}*)(?!\\p{L})|"
        "(?:\\x{90AE}\\x{7BB1}|\\x{90F5}\\x{7BB1}|\\x{4FE1}\\x{7BB1})[^\\s\\x{3002}\\x{FF0C},.]{0,6}?"
        "(?:\\x{6EE1}|\\x{6EFF})"));
    return Needed.in(text) && holds(Words, text);
}

// Whether a text holds words of a failure that is no failure of the
// recipient's own: a limit of rate or volume ("Rate limit exceeded for this
// recipient", "Too many messages for this recipient today", "per hour
// message receive limit"), a mail loop ("Hop count exceeded - possible mail
// loop").
bool tellsOfNoOwnFailure(QStringView text)
{
    // Each alternative holds one of these.
    static const AnyWord Needed{u"loop", u"hop", u"rate", u"throttl", u"many", u"limit", u"hour", u"day", u"minute"};
    static const QRegularExpression Words = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:loop(?:s|ing)?|hop\\s+count|too\\s+many\\s+hops|rate\\s+limit\\p{L}*|rate-limit\\p{L}*|"
        "throttl\\p{L}*|too\\s+many\\s+(?:messages|mails|e-?mails|recipients|connections)|"
        "(?:receive|receiving|sending|message|hourly|daily)\\s+limit|limit\\s+(?:\\S+\\s+){0,6}?exceeded|"
        "exceeded\\s+(?:\\S+\\s+){0,3}?limit|per\\s+(?:hour|day|minute))(?!\\p{L})"));
    return Needed.in(text) && holds(Words, text);
}

// Whether a text tells of our own account's limits: a quota or limit of
// sending ("Daily sending quota exceeded", "Sending quota exceeded for this
// account", "you've reached your daily limit for message recipients"). A
// run past such a limit has the answer for every recipient left.
bool tellsOfOurLimits(QStringView text)
{
    // Each alternative holds one of these.
    static const AnyWord Needed{u"sending", u"send", u"outbound", u"outgoing", u"daily", u"your"};
    static const QRegularExpression Words = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:(?:sending|send|outbound|outgoing)\\s+(?:message\\s+|mail\\s+)?(?:quota|limit)|"
        "daily\\s+(?:message\\s+|recipient\\s+)?quota|daily\\s+limit\\s+for\\s+(?:message\\s+)?recipients|"
        "your\\s+(?:daily|hourly)\\s+(?:message\\s+|recipient\\s+)?limit)(?!\\p{L})"));
    return Needed.in(text) && holds(Words, text);
}

// Whether a text says that a mailbox is unavailable, which a server says
// of a mailbox it does not have ("Requested action not taken: mailbox
// unavailable") and no more: it counts only where no status says otherwise.
bool tellsOfUnavailableMailbox(QStringView text)
{
    static const QRegularExpression Words =
        insensitive(QStringLiteral("mailbox\\s+(?:is\\s+)?(?:unavailable|not\\s+available)"));
    static const AnyWord Needed{u"available"};
    return Needed.in(text) && holds(Words, text);
}

// Whether a text tells of the recipient's account closed, suspended,
// frozen or gone ("User suspended", "Mailbox is frozen", "User no longer
// exists", "Benutzer gesperrt", "Cuenta suspendida", "用户已冻结",
// "アカウントは停止されています", "Учетная запись заблокирована"), in the
// languages the rules read; our own account ("Your account has been
// suspended", "Sending account disabled") is not the recipient's.
bool tellsOfClosedAccount(QStringView text)
{
    static const QRegularExpression Latin = insensitive(QStringLiteral(
        "(?<!\\p{L})(?<!your\\s|our\\s|sending\\s|sender\\s|ihr\\s|votre\\s|su\\s|tu\\s|tuo\\s|seu\\s|sua\\s|uw\\s)"
        "(?:user|account|mailbox|recipient|addressee|inbox|benutzer|konto|postfach|empf\\x{E4}nger|compte|"
        "utilisateur|bo\\x{EE}te|cuenta|usuario|buz\\x{F3}n|utente|casella|conta|usu\\x{E1}rio|utilizador|caixa|"
        "gebruiker|postvak|u\\x{17C}ytkownik|skrzynka|anv\\x{E4}ndare|brevl\\x{E5}da)\\p{L}*\\s+(?:\\S+\\s+){0,3}?"
        "(?:suspended|frozen|closed|terminated|locked|deactivated|deleted|expired|no\\s+longer\\s+(?:exists?|active|"
        "available|valid|in\\s+use)|gesperrt|geschlossen|gel\\x{F6}scht|stillgelegt|eingefroren|gek\\x{FC}ndigt|"
        "suspendu\\p{L}*|ferm\\x{E9}\\p{L}*|bloqu\\x{E9}\\p{L}*|gel\\x{E9}\\p{L}*|supprim\\x{E9}\\p{L}*|"
        "suspendid\\p{L}*|cerrad\\p{L}*|bloquead\\p{L}*|congelad\\p{L}*|eliminad\\p{L}*|sospes\\p{L}*|chius\\p{L}*|"
        "bloccat\\p{L}*|congelat\\p{L}*|suspens\\p{L}*|encerrad\\p{L}*|opgeschort|geblokkeerd|gesloten|bevroren|"
        "zawieszon\\p{L}*|zamkni\\x{119}t\\p{L}*|avst\\x{E4}ngd|sp\\x{E4}rrad|st\\x{E4}ngd)(?!\\p{L})|"
        "(?<!your\\s)(?:user|account|mailbox|address)\\s+(?:\\S+\\s+){0,2}?no\\s+longer\\s+exists?"));
    static const AnyWord LatinWords{
        u"user",      u"account",    u"mailbox",         u"recipient", u"addressee",      u"inbox",         u"benutzer",
        u"konto",     u"postfach",   u"empf\u00E4nger",  u"compte",    u"utilisat",       u"bo\u00EEte",    u"cuenta",
        u"usu",       u"buz\u00F3n", u"utente",          u"casella",   u"conta",          u"utilizador",    u"caixa",
        u"gebruiker", u"postvak",    u"u\u017Cytkownik", u"skrzynka",  u"anv\u00E4ndare", u"brevl\u00E5da", u"address"};
    // Russian; Chinese, Japanese, Korean: a noun of the account, the user
    // or the mailbox, then its state
    static const QRegularExpression OtherScripts = insensitive(QStringLiteral(
        "(?:\\x{443}\\x{447}[\\x{435}\\x{451}]\\x{442}\\x{43D}\\p{L}*\\s+\\x{437}\\x{430}\\x{43F}\\x{438}\\x{441}"
        "\\p{L}*|\\x{430}\\x{43A}\\x{43A}\\x{430}\\x{443}\\x{43D}\\x{442}\\p{L}*|\\x{43F}\\x{43E}\\x{43B}\\x{44C}"
        "\\x{437}\\x{43E}\\x{432}\\x{430}\\x{442}\\x{435}\\x{43B}\\p{L}*|\\x{44F}\\x{449}\\x{438}\\x{43A}\\p{L}*)"
        "\\s+(?:\\S+\\s+){0,3}?(?:\\x{437}\\x{430}\\x{431}\\x{43B}\\x{43E}\\x{43A}\\x{438}\\x{440}\\x{43E}\\x{432}"
        "\\x{430}\\x{43D}|\\x{43F}\\x{440}\\x{438}\\x{43E}\\x{441}\\x{442}\\x{430}\\x{43D}\\x{43E}\\x{432}\\x{43B}"
        "\\x{435}\\x{43D}|\\x{437}\\x{430}\\x{43C}\\x{43E}\\x{440}\\x{43E}\\x{436}\\x{435}\\x{43D}|\\x{443}\\x{434}"
        "\\x{430}\\x{43B}[\\x{435}\\x{451}]\\x{43D}|\\x{43E}\\x{442}\\x{43A}\\x{43B}\\x{44E}\\x{447}\\x{435}\\x{43D}|"
        "\\x{437}\\x{430}\\x{43A}\\x{440}\\x{44B}\\x{442})\\p{L}*|"
        "(?:\\x{7528}\\x{6237}|\\x{7528}\\x{6236}|\\x{5E10}\\x{6237}|\\x{8D26}\\x{6237}|\\x{5E33}\\x{6236}|"
        "\\x{5E10}\\x{53F7}|\\x{8D26}\\x{53F7}|\\x{5E33}\\x{865F}|\\x{90AE}\\x{7BB1}|\\x{90F5}\\x{7BB1}|"
        "\\x{4FE1}\\x{7BB1})[^\\s\\x{3002}\\x{FF0C},.]{0,6}?(?:\\x{51BB}\\x{7ED3}|\\x{51CD}\\x{7D50}|\\x{505C}"
        "\\x{7528}|\\x{6CE8}\\x{9500}|\\x{8A3B}\\x{92B7}|\\x{7981}\\x{7528}|\\x{9501}\\x{5B9A}|\\x{9396}\\x{5B9A}|"
        "\\x{5173}\\x{95ED}|\\x{95DC}\\x{9589}|\\x{6682}\\x{505C}|\\x{66AB}\\x{505C})|"
        "(?:\\x{30A2}\\x{30AB}\\x{30A6}\\x{30F3}\\x{30C8}|\\x{30E6}\\x{30FC}\\x{30B6}|\\x{30E1}\\x{30FC}\\x{30EB}"
        "\\x{30DC}\\x{30C3}\\x{30AF}\\x{30B9})[^\\s\\x{3002}\\x{3001}]{0,8}?(?:\\x{505C}\\x{6B62}|\\x{51CD}\\x{7D50}|"
        "\\x{7121}\\x{52B9}|\\x{9589}\\x{9396}|\\x{524A}\\x{9664})|"
        "(?:\\x{ACC4}\\x{C815}|\\x{C0AC}\\x{C6A9}\\x{C790}|\\x{BA54}\\x{C77C}\\x{D568})[^.!?]{0,12}?(?:\\x{C815}"
        "\\x{C9C0}|\\x{C911}\\x{C9C0}|\\x{BE44}\\x{D65C}\\x{C131}|\\x{D3D0}\\x{C1C4}|\\x{C0AD}\\x{C81C})"));
    constexpr char16_t FirstCyrillic = 0x400;
    return (LatinWords.in(text) && holds(Latin, text)) ||
           (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= FirstCyrillic; }) &&
            holds(OtherScripts, text));
}

// An address, up to the colon of a tag after it ("ann@x.test:blocked").
const QRegularExpression &addressWord()
{
    static const QRegularExpression Address(QStringLiteral("[^\\s<>()\\[\\]]+@[^\\s<>()\\[\\]:]+"));
    return Address;
}

// A text without its addresses: an address is no word
// ("blocked.list@example.com").
QString withoutAddresses(const QString &text)
{
    return text.contains(QLatin1Char('@')) ? QString(text).remove(addressWord()) : text;
}

// Whether a statement gives a server's answer: it begins with a reply
// code, or holds an enhanced status.
bool givesAnswer(QStringView statement)
{
    static const QRegularExpression Answer(QStringLiteral(
        "^\\s*[245]\\d\\d[- ]|(?<![\\p{L}\\p{N}_.,/+-])#?[245]\\.\\d{1,3}\\.\\d{1,3}(?![\\p{L}\\p{N}])"));
    return holds(Answer, statement);
}

// A failure without its statements that name only addresses of ours, and
// whether one of those gives an answer: a statement runs from a reply code,
// a line that begins with an address, or a blank line to the next of them.
struct OfRecipient
{
    QString failure;
    bool answerOfOurs = false;
};

OfRecipient withoutStatementsOf(const QString &failure, const OurAddresses &ours)
{
    if (!ours.mayBeIn(failure))
        return {failure};
    static const QRegularExpression Start(
        QStringLiteral("(?:^|(?<=\\s))(?=[245]\\d\\d[- ])|\\n(?=[ \\t]*\\n|[ \\t]*<?[^\\s<>@]+@)"));
    // The marks that quote or end an address in running text.
    static const QString Marks = QStringLiteral("\"'.,;:");
    const auto namesOnlyOurs = [&](QStringView statement) {
        bool named = false;
        for (QRegularExpressionMatchIterator it = addressWord().globalMatch(statement); it.hasNext();) {
            QStringView address = it.next().capturedView();
            while (!address.isEmpty() && Marks.contains(address.back()))
                address.chop(1);
            while (!address.isEmpty() && Marks.contains(address.front()))
                address = address.sliced(1);
            if (!ours.contains(address.toString()))
                return false;
            named = true;
        }
        return named;
    };
    OfRecipient kept;
    qsizetype from = 0;
    const auto keep = [&](qsizetype to) {
        const QStringView statement = QStringView(failure).sliced(from, to - from);
        if (!namesOnlyOurs(statement))
            kept.failure += statement;
        else
            kept.answerOfOurs = kept.answerOfOurs || givesAnswer(statement);
        from = to;
    };
    for (QRegularExpressionMatchIterator it = Start.globalMatch(failure); it.hasNext();)
        if (const qsizetype at = it.next().capturedStart(); at > from)
            keep(at);
    keep(failure.size());
    return kept;
}

} // namespace

OurAddresses::OurAddresses(const QSet<QString> &keys)
    : m_keys(keys)
{
    for (const QString &key : keys)
        m_domains << key.sliced(key.lastIndexOf(QLatin1Char('@')) + 1);
}

bool OurAddresses::contains(const QString &address) const
{
    return m_keys.contains(mailboxKey(address));
}

bool OurAddresses::mayBeIn(QStringView text) const
{
    // A domain of a key is in lower case; a text's is compared letter by
    // letter, as most differ at once.
    const auto startsWithDomain = [](QStringView after, const QString &domain) {
        if (after.size() < domain.size())
            return false;
        for (qsizetype n = 0; n < domain.size(); ++n)
            if (after[n].toLower() != domain[n])
                return false;
        return true;
    };
    for (qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0; at = text.indexOf(QLatin1Char('@'), at + 1)) {
        const QStringView after = text.sliced(at + 1);
        if (std::any_of(m_domains.cbegin(), m_domains.cend(),
                        [&](const QString &domain) { return startsWithDomain(after, domain); }))
            return true;
    }
    return false;
}

bool failsBeforeAnyRecipient(const QString &failure)
{
    static const QRegularExpression Before = insensitive(QStringLiteral(
        "(?:after|reply\\s+to)\\s+(?:pipelined\\s+)?(?:MAIL\\s+FROM|[EH][EH]LO|STARTTLS|AUTH|initial\\s+connection|"
        "(?:the\\s+)?greeting)(?!\\p{L})|refused\\s+to\\s+talk\\s+to\\s+me"));
    // Each such failure holds one of these.
    static const AnyWord Words{u"after", u"reply", u"refused"};
    if (Words.in(failure) && holds(Before, failure))
        return true;
    // A session's transcript: the command on its line ("--> MAIL
    // From:<news@ourcompany.test>"), the server's refusal on the next
    // ("<-- 550 5.1.0 Address rejected.").
    static const QRegularExpression Session(
        QStringLiteral("^[^\\n]*?(?<!\\p{L})(?:MAIL\\s+FROM|[EH][EH]LO|STARTTLS|AUTH)(?!\\p{L})[^\\n]*\\n"
                       "(?:[ \\t]*|[^\\n]{0,60}?(?:<--|<<<|<-|S:|received:|response:)[ \\t]*)[45]\\d\\d(?![\\d.])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    static const AnyWord Commands{u"mail from", u"helo", u"ehlo", u"starttls", u"auth"};
    return Commands.in(failure) && holds(Session, failure);
}

bool tellsOfUnknownRecipient(QStringView text)
{
    static const QRegularExpression English = insensitive(QStringLiteral(
        "(?<!\\p{L})(?:unknown|invalid|non-?existent|unrouteable|disabled|inactive)\\s+(?:local\\s+)?(?:user|"
        "recipient|mailbox|address|account|addressee|alias|domain|e-?mail\\s+address)|(?<!\\p{L})(?<!your\\s|our\\s)(?:"
        "user|recipient|"
        "mailbox|addressee|account|alias|domain)(?:\\s+(?:name|address))?\\s+(?:is\\s+)?(?:unknown|not\\s+found|"
        "does\\s*n[o'\\x{2019}]t\\s+exist|not\\s+exist|invalid|disabled|inactive|deactivated|not\\s+recognized)|"
        "no\\s+such\\s+(?:local\\s+)?(?:user|recipient|mailbox|address|account|domain)|"
        "not\\s+a\\s+valid\\s+(?:user|recipient|mailbox|address|account|e-?mail\\s+address)|"
        "address\\s+does\\s*n[o'\\x{2019}]t\\s+exist|does\\s*n[o'\\x{2019}]t\\s+have\\s+an?\\s+(?:\\S+\\s+)?account|"
        "host\\s+or\\s+domain\\s+name\\s+not\\s+found|no\\s+route|unrouteable\\s+address|recip(?:ient)?notfound|"
        "(?<!\\p{L})(?:host|domain)\\s+(?:name\\s+)?(?:is\\s+)?(?:unknown|not\\s+found)|unknown\\s+host|"
        "domain\\s+(?:\\S+\\s+){0,2}?does\\s*n[o'\\x{2019}]t\\s+exist|domain\\s*non-?existent|"
        // a loop of the recipient's own forwarding; an edge's directory
        // that holds no such recipient
        "mail\\s+forwarding\\s+loop|recipient\\s+address\\s+rejected:\\s*access\\s+denied|"
        "(?:user|recipient|addressee)\\s+(?:\\S+\\s+){0,3}?not\\s+listed|no\\s+mailbox\\s+here|"
        "domain\\s+(?:\\S+\\s+){0,2}?(?:could\\s*n[o'\\x{2019}]t|can\\s*n[o'\\x{2019}]t)\\s+be\\s+found"));
    static const AnyWord EnglishWords{u"unknown",  u"valid", u"exist",      u"unrouteable", u"disabled",
                                      u"inactive", u"found", u"recognized", u"such",        u"account",
                                      u"route",    u"loop",  u"denied",     u"listed",      u"here"};
    static const QRegularExpression European = insensitive(QStringLiteral(
        "(?:benutzer|empf\\x{E4}nger|postfach|adresse|konto|gebruiker|ontvanger|adres|postvak|utilisateur|"
        "destinataire|bo\\x{EE}te|compte|usuario|destinatario|direcci\\x{F3}n|buz\\x{F3}n|cuenta|usu\\x{E1}rio|"
        "utilizador|destinat\\x{E1}rio|endere\\x{E7}o|caixa|conta|utente|indirizzo|casella|anv\\x{E4}ndare|"
        "mottagare|adress|brevl\\x{E5}da|u\\x{17C}ytkownik|adresat|odbiorca|skrzynka|konto)\\p{L}*\\s+"
        "(?:\\S+\\s+){0,3}?(?:unbekannt|existiert\\s+nicht|gibt\\s+es\\s+nicht|deaktiviert|onbekend|bestaat\\s+niet|"
        "inconnu\\p{L}*|inexistant\\p{L}*|n['\\x{2019}]existe\\s+pas|introuvable|d\\x{E9}sactiv\\p{L}*|"
        "desconocid\\p{L}*|no\\s+existe|inexistente|desactivad\\p{L}*|desconhecid\\p{L}*|n\\x{E3}o\\s+existe|"
        "desativad\\p{L}*|inesistente|non\\s+esiste|sconosciut\\p{L}*|disattivat\\p{L}*|ok\\x{E4}nd|finns\\s+inte|"
        "nieznan\\p{L}*|nie\\s+istnieje|zablokowan\\p{L}*)(?!\\p{L})|"
        "(?<!\\p{L})(?:unbekannte[rn]?|onbekende|unknown)\\s+(?:empf\\x{E4}nger|benutzer|ontvanger|gebruiker)"));
    static const AnyWord EuropeanWords{
        u"benutzer",  u"empf\u00E4nger", u"postfach",        u"konto",     u"gebruiker",  u"ontvanger",
        u"adres",     u"postvak",        u"utilisateur",     u"destinat",  u"bo\u00EEte", u"compte",
        u"usu",       u"direcci\u00F3n", u"buz\u00F3n",      u"cuenta",    u"utilizador", u"endere\u00E7o",
        u"caixa",     u"conta",          u"utente",          u"indirizzo", u"casella",    u"anv\u00E4ndare",
        u"mottagare", u"brevl\u00E5da",  u"u\u017Cytkownik", u"odbiorca",  u"skrzynka",   u"unbekannt",
        u"onbekend"};
    // Russian; Chinese, Japanese, Korean: a noun of the recipient, its
    // mailbox, address, user or account, then "does not exist"
    static const QRegularExpression OtherScripts = insensitive(QStringLiteral(
        "(?:\\x{430}\\x{434}\\x{440}\\x{435}\\x{441}|\\x{44F}\\x{449}\\x{438}\\x{43A}|"
        "\\x{43F}\\x{43E}\\x{43B}\\x{44C}\\x{437}\\x{43E}\\x{432}\\x{430}\\x{442}\\x{435}\\x{43B}|"
        "\\x{43F}\\x{43E}\\x{43B}\\x{443}\\x{447}\\x{430}\\x{442}\\x{435}\\x{43B}|\\x{430}\\x{43A}\\x{43A}"
        "\\x{430}\\x{443}\\x{43D}\\x{442})\\p{L}*\\s+(?:\\S+\\s+){0,3}?(?:\\x{43D}\\x{435}\\s+\\x{441}\\x{443}"
        "\\x{449}\\x{435}\\x{441}\\x{442}\\x{432}\\x{443}\\x{435}\\x{442}|\\x{43D}\\x{435}\\x{438}\\x{437}\\x{432}"
        "\\x{435}\\x{441}\\x{442}\\x{435}\\x{43D}\\p{L}*|\\x{43E}\\x{442}\\x{43A}\\x{43B}\\x{44E}\\x{447}\\x{435}"
        "\\x{43D}\\p{L}*)|\\x{43D}\\x{435}\\x{442}\\s+\\x{442}\\x{430}\\x{43A}\\x{43E}\\x{433}\\x{43E}\\s+"
        "(?:\\x{43F}\\x{43E}\\x{43B}\\x{44C}\\x{437}\\x{43E}\\x{432}\\x{430}\\x{442}\\x{435}\\x{43B}\\x{44F}|"
        "\\x{44F}\\x{449}\\x{438}\\x{43A}\\x{430}|\\x{430}\\x{434}\\x{440}\\x{435}\\x{441}\\x{430})|"
        "(?:\\x{6536}\\x{4EF6}|\\x{90AE}\\x{7BB1}|\\x{90F5}\\x{7BB1}|\\x{4FE1}\\x{7BB1}|\\x{5730}\\x{5740}|"
        "\\x{7528}\\x{6237}|\\x{7528}\\x{6236}|\\x{4F7F}\\x{7528}\\x{8005}|\\x{5E10}|\\x{8D26}|\\x{5E33}|"
        "\\x{5B9B}\\x{5148}|\\x{30A2}\\x{30C9}\\x{30EC}\\x{30B9}|\\x{30E6}\\x{30FC}\\x{30B6}|"
        "\\x{30E1}\\x{30FC}\\x{30EB}\\x{30DC}\\x{30C3}\\x{30AF}\\x{30B9}|\\x{30A2}\\x{30AB}\\x{30A6}\\x{30F3}"
        "\\x{30C8})[^\\s\\x{3002}\\x{FF0C},.!?]{0,10}?(?:\\x{4E0D}\\x{5B58}\\x{5728}|\\x{5B58}\\x{5728}\\x{3057}"
        "\\x{307E}\\x{305B}\\x{3093}|\\x{5B58}\\x{5728}\\x{3057}\\x{306A}\\x{3044}|\\x{4E0D}\\x{660E})|"
        "\\x{65E0}\\x{6B64}\\x{7528}\\x{6237}|\\x{67E5}\\x{65E0}\\x{6B64}\\x{4EBA}|"
        "(?:\\x{C218}\\x{C2E0}\\x{C790}|\\x{C8FC}\\x{C18C}|\\x{ACC4}\\x{C815}|\\x{C0AC}\\x{C6A9}\\x{C790}|"
        "\\x{BA54}\\x{C77C}\\x{D568})[^.!?]{0,12}?\\x{C874}\\x{C7AC}\\x{D558}\\x{C9C0}\\s*\\x{C54A}"));
    constexpr char16_t FirstCyrillic = 0x400;
    return (EnglishWords.in(text) && holds(English, text)) || (EuropeanWords.in(text) && holds(European, text)) ||
           (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= FirstCyrillic; }) &&
            holds(OtherScripts, text));
}

FailureCause causeOf(const RecipientFailure &given, const OurAddresses &ours)
{
    // One part alone is read as it is, shared, not copied.
    QString failure;
    for (const QString *part : {&given.status, &given.answer, &given.words})
        if (!part->isEmpty())
            failure = failure.isEmpty() ? *part : failure + QLatin1Char('\n') + *part;
    // What is about us is decided first: a failure before any recipient,
    // our account's limits, an answer about one of our addresses or a status
    // of our sender tell nothing of the recipient, whatever else they say.
    if (given.stage == SmtpStage::BeforeRecipient ||
        (given.stage == SmtpStage::Unknown && failsBeforeAnyRecipient(failure)))
        return FailureCause::BeforeAnyRecipient;
    if (tellsOfOurLimits(failure))
        return FailureCause::OurLimits;
    // Our sender refused ("Sender address rejected: Domain not found",
    // "Sender verify failed", "Invalid Sender", "sender domain has no MX",
    // "your envelope sender is in my badmailfrom list", "Emetteur invalide",
    // "Absender abgelehnt"): its words of a domain not found are our
    // domain's, and a status of an address beside them our sender's.
    static const QRegularExpression SenderRefused = insensitive(QStringLiteral(
        "(?:badmailfrom|(?<!\\p{L})(?:(?:sender|mail\\s+from)(?:'s)?\\s+(?:\\S+\\s+){0,3}?(?:rejected|refused|denied|"
        "blocked|not\\s+allowed|verif\\p{L}*|fail\\p{L}*|not\\s+found|unknown|invalid|syntax|suspended|disabled|"
        "has\\s+no)|(?:invalid|unknown|unverified|bad|rejected|refused|denied|blocked)\\s+sender|sender\\s+domain|"
        // the same in the languages the rules read
        "(?:[e\\x{E9}]metteur|exp[e\\x{E9}]diteur)\\s+(?:\\S+\\s+){0,3}?(?:invalide|refus\\p{L}*|rejet\\p{L}*|"
        "inconnu\\p{L}*|interdit\\p{L}*|bloqu\\p{L}*|non\\s+autoris\\p{L}*)|absender\\p{L}*\\s+(?:\\S+\\s+){0,3}?(?:"
        "abgelehnt|abgewiesen|ung\\x{FC}ltig|unbekannt|verweigert|gesperrt|nicht\\s+erlaubt|nicht\\s+zul\\x{E4}ssig)|"
        "(?:remitente|remetente)\\s+(?:\\S+\\s+){0,3}?(?:rechazad\\p{L}*|rejeitad\\p{L}*|recusad\\p{L}*|"
        "no\\s+v\\x{E1}lid\\p{L}*|inv\\x{E1}lid\\p{L}*|desconocid\\p{L}*|denegad\\p{L}*|bloquead\\p{L}*|"
        "no\\s+permitid\\p{L}*)|mittente\\s+(?:\\S+\\s+){0,3}?(?:rifiutat\\p{L}*|respint\\p{L}*|non\\s+valid\\p{L}*|"
        "sconosciut\\p{L}*|bloccat\\p{L}*|non\\s+consentit\\p{L}*)|\\x{43E}\\x{442}\\x{43F}\\x{440}\\x{430}\\x{432}"
        "\\x{438}\\x{442}\\x{435}\\x{43B}\\p{L}*\\s+(?:\\S+\\s+){0,3}?(?:\\x{43E}\\x{442}\\x{43A}\\x{43B}\\x{43E}"
        "\\x{43D}|\\x{43D}\\x{435}\\x{434}\\x{43E}\\x{43F}\\x{443}\\x{441}\\x{442}\\x{438}\\x{43C}|\\x{43D}\\x{435}"
        "\\x{432}\\x{435}\\x{440}\\x{43D}|\\x{437}\\x{430}\\x{431}\\x{43B}\\x{43E}\\x{43A}\\x{438}\\x{440}\\x{43E}"
        "\\x{432}\\x{430}\\x{43D}|\\x{43D}\\x{435}\\s+\\x{43D}\\x{430}\\x{439}\\x{434}\\x{435}\\x{43D})\\p{L}*)|"
        "(?:\\x{53D1}\\x{4EF6}\\x{4EBA}|\\x{767C}\\x{4EF6}\\x{4EBA}|\\x{5BC4}\\x{4EF6}\\x{4EBA})[^\\s\\x{3002}"
        "\\x{FF0C},.]{0,8}?(?:\\x{62D2}\\x{7EDD}|\\x{62D2}\\x{7D55}|\\x{65E0}\\x{6548}|\\x{7121}\\x{6548}|"
        "\\x{4E0D}\\x{5B58}\\x{5728}|\\x{9519}\\x{8BEF}|\\x{932F}\\x{8AA4}|\\x{7981}\\x{6B62}))[^.;\\n]*"));
    // Every refusal in words holds one of these.
    static const AnyWord RefusalWords{
        u"block",          u"black",       u"dnsbl", u"rbl",     u"spam",   u"reputation", u"client",  u"accepted",
        u"listed",         u"unsolicited", u"virus", u"malware", u"banned", u"content",    u"polic",   u"spoof",
        u"relay",          u"authenticat", u"spf",   u"dkim",    u"dmarc",  u"message",    u"exceeds", u"size",
        u"administrative", u"your",        u"this",  u"sending"};
    static const QRegularExpression Refusal = insensitive(QStringLiteral(
        // our server or its address blocked, also by a gateway's tag
        // ("(ann@x.test:blocked)"), or denied by an access check
        "(?<!\\p{L})(?:blocked|blocklist\\p{L}*|block\\s+list|blacklist\\p{L}*|black\\s+list|dnsbl|rbl|spamhaus|"
        "spamcop|reputation|client\\s+host|not\\s+accepted\\s+from|administrative\\s+prohibition|"
        "(?:your|this|sending)\\s+ip|(?<!not\\s)listed\\s+(?:at|in|on|by)|"
        // our content
        "(?:as|like|be|is|probable|likely|suspected|possible)\\s+spam|spam\\s+(?:detected|content|message|"
        "filter\\p{L}*|score|policy|block\\p{L}*|suspect\\p{L}*)|spammy|unsolicited|virus|malware|banned|"
        "content\\s+(?:rejected|refused|blocked|policy|filter\\p{L}*|violat\\p{L}*)|"
        "(?:rejected|refused|blocked)\\s+(?:\\S+\\s+){0,2}?content|"
        // a policy, relaying, our authentication
        "(?:by|due\\s+to|per|against|violat\\p{L}*)\\s+(?:\\S+\\s+){0,3}?polic(?:y|ies)|polic(?:y|ies)\\s+"
        "(?:reasons|rejection|violation|block\\p{L}*|restriction\\p{L}*)|anti-?spoof\\p{L}*|spoof\\p{L}*|"
        "relay(?:ing)?\\s+(?:access\\s+)?(?:denied|not\\s+permitted|prohibited|not\\s+allowed)|"
        "unauthenticated|not\\s+authenticated|authentication\\s+(?:fail\\p{L}*|required)|spf|dkim|dmarc|"
        // our message too large
        "message\\s+(?:size\\s+)?(?:exceeds|is\\s+too\\s+(?:large|big)|too\\s+(?:large|big))|size\\s+exceeds|"
        "exceeds\\s+(?:\\S+\\s+){0,3}?(?:size|length)\\s+limit)(?!\\p{L})"));
    // What the failure says of our own addresses (an SPF, DMARC or
    // anti-spoofing refusal naming our sender, a callout that verified it:
    // "550 5.1.1 <news@ourcompany.test>: Recipient address rejected")
    // tells nothing of the recipient.
    const OfRecipient stripped = withoutStatementsOf(failure, ours);
    if (stripped.answerOfOurs)
        return FailureCause::AboutOurAddress;
    const QString &ofRecipient = stripped.failure;
    const StatusMeanings meanings = statusMeaningsOf(ofRecipient);
    if (meanings.ourSender)
        return FailureCause::OurSender;
    // Our sender is named by one of these words wherever it is refused;
    // a status of an address beside such words is then our sender's.
    static const AnyWord SenderWords{u"sender",
                                     u"from",
                                     u"badmailfrom",
                                     u"metteur",
                                     u"exp\u00E9diteur",
                                     u"expediteur",
                                     u"absender",
                                     u"remitente",
                                     u"remetente",
                                     u"mittente",
                                     u"\u043E\u0442\u043F\u0440\u0430\u0432",
                                     u"\u53D1\u4EF6",
                                     u"\u767C\u4EF6",
                                     u"\u5BC4\u4EF6"};
    const bool mayNameOurSender = SenderWords.in(ofRecipient);
    if (meanings.recipient && !mayNameOurSender)
        return FailureCause::RecipientsOwn;
    QString words = withoutAddresses(ofRecipient);
    const bool senderRefused = mayNameOurSender && holds(SenderRefused, words);
    if (senderRefused)
        words.remove(SenderRefused);
    else if (meanings.recipient)
        return FailureCause::RecipientsOwn;
    if (tellsOfUnknownRecipient(words) || (!meanings.other && tellsOfFullMailbox(words)))
        return FailureCause::RecipientsOwn;
    if (senderRefused)
        return FailureCause::OurSender;
    if (meanings.refusal || (RefusalWords.in(words) && holds(Refusal, words)))
        return FailureCause::RefusalOfOurMail;
    if (meanings.other || tellsOfNoOwnFailure(words))
        return FailureCause::LimitOrLoop;
    if (tellsOfUnavailableMailbox(words) || tellsOfClosedAccount(words))
        return FailureCause::RecipientsOwn;
    // A permanent answer without such words names nobody. A failure that
    // gives none, or whose statuses are all temporary ("550 4.4.7
    // QUEUE.Expired"), is a temporary one the mail system gave up on, or an
    // address listed under a statement of permanent failure; an answer
    // that gives nothing but its code ("<ann@x.test>: 550", "Status:
    // 5.0.0") leaves the notice's own words of failure to tell.
    const bool temporaryOnly = meanings.temporary && !meanings.permanent;
    const bool wordless = std::none_of(words.cbegin(), words.cend(), [](QChar c) { return c.isLetter(); });
    return temporaryOnly || wordless || !givesPermanentCode(ofRecipient) ? FailureCause::RecipientsOwn
                                                                         : FailureCause::NoCause;
}

void addCause(QList<FailureCause> &causes, FailureCause cause)
{
    if (!causes.contains(cause))
        causes << cause;
}

QString describedCause(FailureCause cause)
{
    switch (cause) {
    case FailureCause::RecipientsOwn:
        return QStringLiteral("the recipient's own failure");
    case FailureCause::BeforeAnyRecipient:
        return QStringLiteral("a refusal before any recipient was offered");
    case FailureCause::OurLimits:
        return QStringLiteral("a limit of our own account");
    case FailureCause::AboutOurAddress:
        return QStringLiteral("an answer about one of our own addresses");
    case FailureCause::OurSender:
        return QStringLiteral("a refusal of our sender");
    case FailureCause::RefusalOfOurMail:
        return QStringLiteral("a refusal of our mail");
    case FailureCause::LimitOrLoop:
        return QStringLiteral("a limit or a loop");
    case FailureCause::NoCause:
        break;
    }
    return QStringLiteral("an answer that names no cause");
}
