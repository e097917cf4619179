#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The forms one mailbox comes in as users bring addresses: pasted from a
// mail client (in angle brackets) or a web page (after a no-break space), a
// spreadsheet cell with blanks or a tab, the letter case of any script, a
// decomposed letter, the domain's Unicode and "xn--" forms. Every road
// into a list stores each mailbox once, as the first of its forms cleaned,
// and sets none of them apart. No two forms differ in ASCII case alone, so
// a list keyed as lists are can hold them all.
struct MailboxForm
{
    QString written; // as the source gives it
    QString stored;  // as the list stores it; empty for a repeat of a mailbox above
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
    };
    return forms;
}

// The forms as written, in order.
inline QStringList writtenMailboxForms()
{
    QStringList written;
    for (const MailboxForm &form : mailboxForms())
        written << form.written;
    return written;
}

// What the list holds after the forms in order: one row a mailbox.
inline QStringList storedMailboxes()
{
    QStringList stored;
    for (const MailboxForm &form : mailboxForms())
        if (!form.stored.isEmpty())
            stored << form.stored;
    return stored;
}

// The places (from 1) of the forms that repeat a mailbox above them.
inline QList<int> repeatedMailboxForms()
{
    QList<int> places;
    for (int i = 0; i < mailboxForms().size(); ++i)
        if (mailboxForms().at(i).stored.isEmpty())
            places << i + 1;
    return places;
}
