#pragma once

#include <QString>
#include <QStringList>

class VbError;

// The command line of the unattended sender: ";<mailing number>;<database>;
// <error file>;<launch key>". The scheduler passes it as one argument;
// several arguments are joined with single blanks.
QString senderCommandLineText(const QStringList &arguments);

// The four fields of a command line, or the message that refuses it.
struct SenderCommandLine
{
    QStringList fields;
    QString refusal;

    bool accepted() const { return refusal.isEmpty(); }
    QString mailingNumber() const { return fields.value(0); }
};

// Trims the text, drops one leading ";", splits it at ";" and checks that it
// has four fields and that the fourth is the launch key (without regard to
// case).
SenderCommandLine checkSenderCommandLine(const QString &text, const QString &launchKey);

// The message of an error that ends the sender's start: "An Error occured: "
// with the error number, a line break and the description.
QString startupErrorMessage(const VbError &error);
