#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The forms one mailbox comes in as users bring addresses: pasted from a
// mail client (in angle brackets, as a mailto: link) or a web page (after a
// no-break space), copied from a To box (a semicolon or comma after it) or
// a mail server's address book ("SMTP:" before it), typed in quotes, a
// spreadsheet cell with blanks or a tab, the letter case of any script, a
// decomposed letter, the domain's Unicode and "xn--" forms. Every road
// into a list stores each mailbox once, as the first of its forms cleaned,
// and sets none of them apart. No two forms differ in ASCII case alone, so
// a list keyed as lists are can hold them all. A mailbox with a name
// ("Ann Lee <ann@example.com>") is its address as mail readers read it
// (Python's email.utils.parseaddr): the name is never stored, nor taken
// for an address when it holds one.
// Where Python's email.utils.parseaddr reads a form otherwise than we do.
enum class PythonParseaddr {
    Same,
    // It takes the scheme of "<mailto:ann@x.test>" for the address: we read
    // the address after it, as mail clients mean it. (Bare, "mailto:" and
    // "SMTP:" are a group's name to it as to us, and the address is read.)
    TakesScheme,
    // It takes the first of two mailboxes (its strict reading, from 3.13,
    // gives none): we refuse the text.
    TakesFirstOfTwo,
    // It joins the words on either side of a comment into one local part:
    // we refuse the text, as we refuse words parted by a blank.
    JoinsWords,
};

struct MailboxForm
{
    QString written; // as the source gives it
    QString stored;  // as the list stores it; empty for a repeat of a mailbox above
    // Its display name holds an address of another mailbox: a scanner of
    // free text, which takes every address a line holds, finds that one too.
    bool addressInName = false;
    PythonParseaddr python = PythonParseaddr::Same;
};

inline const QList<MailboxForm> &mailboxForms()
{
    static const QList<MailboxForm> forms = {
        {QStringLiteral("ann@example.com"), QStringLiteral("ann@example.com")},
        {QStringLiteral(" ann@example.com "), {}},
        {QStringLiteral("ANN@EXAMPLE.COM\t"), {}},
        {QStringLiteral("<bo@example.com>"), QStringLiteral("bo@example.com")},
        {QStringLiteral("cy@example.com\t"), QStringLiteral("cy@example.com")},
        {QStringLiteral("\u00A0dee@example.com"), QStringLiteral("dee@example.com")},
        {QStringLiteral("< DEE@example.com >"), {}},
        {QStringLiteral("b@b\u00FCcher.example"), QStringLiteral("b@b\u00FCcher.example")},
        {QStringLiteral("B@B\u00DCCHER.EXAMPLE"), {}},
        {QStringLiteral("b@xn--bcher-kva.example"), {}},
        {QStringLiteral("\u00C9mile@example.com"), QStringLiteral("\u00C9mile@example.com")},
        {QStringLiteral("\u00E9mile@example.com"), {}},
        {QStringLiteral("e\u0301mile@example.com"), {}},
        {QStringLiteral("Marta Kowalska <m301@klub-example.pl>"), QStringLiteral("m301@klub-example.pl")},
        {QStringLiteral("Ann Lee <ann@example.com>"), {}},
        {QStringLiteral("=?utf-8?Q?Marta?= <M301@klub-example.pl>"), {}},
        {QStringLiteral("\"bo@example.com\" <zed@example.com>"), QStringLiteral("zed@example.com"), true},
        {QStringLiteral("\"Cy, <cy@example.com>\" <li@example.com>"), QStringLiteral("li@example.com"), true},
        {QStringLiteral("Carl <mailto:carl@example.com>"), QStringLiteral("carl@example.com"), false,
         PythonParseaddr::TakesScheme},
        {QStringLiteral("ann@example.com <mailto:ann@example.com>"), {}, true},
        {QStringLiteral("<mailto:dan@example.com>"), QStringLiteral("dan@example.com"), false,
         PythonParseaddr::TakesScheme},
        {QStringLiteral("<MAILTO:Dan@Example.com>\t"), {}, false, PythonParseaddr::TakesScheme},
        {QStringLiteral("mailto:DAN@example.com"), {}},
        {QStringLiteral("fay@example.com;"), QStringLiteral("fay@example.com")},
        {QStringLiteral("FAY@example.com, "), {}},
        {QStringLiteral("Fay <Fay@Example.com>;"), {}},
        {QStringLiteral("SMTP:gus@example.com"), QStringLiteral("gus@example.com")},
        {QStringLiteral("smtp: Gus@Example.com"), {}},
        {QStringLiteral("\"hal@example.com\""), QStringLiteral("hal@example.com")},
    };
    return forms;
}

// Cells that are no one mailbox's address: words, blanks or specials inside
// the angle brackets, brackets inside brackets, a bracket that closes or
// opens nothing, or more than one mailbox (even where one of them is no
// valid address). Every road refuses them and names them; none is stored
// with its words joined or cut to one mailbox.
struct RefusedForm
{
    QString written;
    bool twoAddresses = false; // refused as holding two addresses
    PythonParseaddr python = PythonParseaddr::Same;
};

inline const QList<RefusedForm> &refusedMailboxForms()
{
    static const QList<RefusedForm> forms = {
        {QStringLiteral("Cy Dee <cy dee@example.com>")},
        {QStringLiteral("<mailto: dee@example.com>")},
        {QStringLiteral("Ed <ed:fox@example.com>")},
        {QStringLiteral("Gil <gil(x)bert@example.com>"), false, PythonParseaddr::JoinsWords},
        {QStringLiteral("<eve@example.com> <finn@example.com>"), true, PythonParseaddr::TakesFirstOfTwo},
        {QStringLiteral("Ann <ann@example.com> <bo@example.com>"), true, PythonParseaddr::TakesFirstOfTwo},
        {QStringLiteral("Ann <ann@example.com> bo@example.com"), true, PythonParseaddr::TakesFirstOfTwo},
        {QStringLiteral("<SMTP:lee@example.com>")},
        {QStringLiteral("<<kim@example.com>>")},
        {QStringLiteral("aa>@example.com (Ann)")},
        {QStringLiteral("[jon]@example.com (Jon)")},
        {QStringLiteral("ann@example.com; bo@example"), true, PythonParseaddr::TakesFirstOfTwo},
        {QStringLiteral("Kim <kim@example.com>, Lou <lou@example.com>"), true, PythonParseaddr::TakesFirstOfTwo},
    };
    return forms;
}

inline QStringList writtenRefusedForms()
{
    QStringList written;
    for (const RefusedForm &form : refusedMailboxForms())
        written << form.written;
    return written;
}

// The forms a scanner of free text reads as the list's roads do: those
// whose display name holds no further address.
inline QList<MailboxForm> formsWithoutAddressInName()
{
    QList<MailboxForm> forms;
    for (const MailboxForm &form : mailboxForms())
        if (!form.addressInName)
            forms << form;
    return forms;
}

// The forms as written, in order.
inline QStringList writtenMailboxForms(const QList<MailboxForm> &forms = mailboxForms())
{
    QStringList written;
    for (const MailboxForm &form : forms)
        written << form.written;
    return written;
}

// What the list holds after the forms in order: one row a mailbox.
inline QStringList storedMailboxes(const QList<MailboxForm> &forms = mailboxForms())
{
    QStringList stored;
    for (const MailboxForm &form : forms)
        if (!form.stored.isEmpty())
            stored << form.stored;
    return stored;
}

// The places (from 1) of the forms that repeat a mailbox above them.
inline QList<int> repeatedMailboxForms(const QList<MailboxForm> &forms = mailboxForms())
{
    QList<int> places;
    for (int i = 0; i < forms.size(); ++i)
        if (forms.at(i).stored.isEmpty())
            places << i + 1;
    return places;
}
