#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>

// How the returned-mail rules read the words of a notice from the mail
// system, in the languages mail systems write them in: where a server's
// answer stands and of which class, whether the notice tells of a delay, a
// permanent failure, or a message that got through, is held or waits, and
// which addresses its transcript gives as failed. `notice` is the notice's
// own text, before the copy of the returned message.

// Whether a line quotes a subject ("Subject: ...", "Betreff: ...", "The
// subject of the message is: ...", "제목: ..."): its words are the sender's,
// so no answer, delay or statement of the notice stands in it.
bool quotesSubject(QStringView line);

// The classes ('2', '4' or '5') of the server's answers in lines, in
// order. A code at a line's start is read with what the line above makes
// of it: a line that ends with an answer's label ("Remote host said:",
// "Reason:") introduces an answer as that label does, one that merely ends
// with a colon ("Order status:") or an address alone leaves it to the
// reply's shape and a server's words. A notice repeats its lines ("550
// 5.1.1 User unknown" under address after address) and its transcript's
// entries are lines the notice has read, so each line is read once, and
// again only where the line above makes something else of a code at its
// start. The lines are held as the views they are given: the texts they
// stand in outlive it.
class LineAnswers
{
  public:
    // The answers of a line of a notice's own text.
    QString inLine(QStringView line, QStringView above);
    // The class of the first answer in a line of a transcript's entry: a
    // code at its start is read as under an address, or as the line above
    // introduces it; a line that quotes a subject gives none.
    std::optional<QChar> inEntry(QStringView line, QStringView above);

  private:
    struct Read
    {
        bool readsAbove = false; // else the line above changes nothing
        QString classes;
        QList<std::pair<int, QString>> byAbove; // by what the line above makes of a code
    };
    QString read(QStringView line, QStringView above, bool inEntry);

    QHash<QStringView, Read> m_read;
};

// A notice's own text, read once: its lines apart from those that quote a
// subject, and the answers in each (see LineAnswers), which every rule
// below asks, read through `answers`; and whether it says its mail system
// gave up (see statesGivingUp).
class NoticeReading
{
  public:
    struct Line
    {
        QStringView text;
        QString answers;
    };

    NoticeReading(const QString &notice, LineAnswers &answers);
    // Its lines are views into its own text.
    NoticeReading(const NoticeReading &) = delete;
    NoticeReading &operator=(const NoticeReading &) = delete;

    const QString &text() const { return m_text; }
    // The text without the lines that quote a subject.
    const QString &ownText() const { return m_ownText; }
    const QList<Line> &lines() const { return m_lines; }
    bool givesUp() const { return m_givesUp; }

  private:
    QString m_text;
    QString m_ownText;
    QList<Line> m_lines;
    bool m_givesUp = false;
};

// Whether a notice gives a server's answer of this class anywhere.
bool givesAnswerOfClass(const NoticeReading &notice, QChar replyClass);

// Whether a notice reports a temporary failure only: a 4xx answer or a
// 4.x.x status anywhere, or words saying the mail system tries again or
// has not delivered yet (in the subject too), and neither a permanent
// answer nor words saying it gave up.
bool isDelayNotice(const QString &subject, const NoticeReading &notice);

// Whether the notice's own sentences about this message tell of a message
// that got through, is held or waits (delivered, passed on, quarantined,
// held for review, awaiting approval, an attachment removed, released when
// nothing answers after). Quoted subjects and server answers are not its
// sentences; after its last permanent answer only a sentence that names
// this message counts, not a footer's general words.
bool reportsNoFailure(const NoticeReading &notice);

// Whether a notice says its mail failed for good: a permanent (5xx) answer,
// or words of failure in its subject or text.
bool statesPermanentFailure(const QString &subject, const NoticeReading &notice);

// Whether a notice speaks as a mail system's own failure notice does
// ("could not be delivered to one or more recipients", "failed
// permanently"): believed without a reply code, even marked automatic.
bool speaksAsAFailureNotice(const QString &notice);

// Whether a notice says its mail system gave up on the mail after retrying
// ("could not be delivered for 5 days", "in the queue too long"): its last
// temporary answer then ends in failure.
bool statesGivingUp(const QString &notice);

// A line that introduces the recipients that failed for good ("Delivery to
// the following recipient failed permanently:"): those listed under it
// need no code.
bool introducesPermanentFailures(QStringView line);

// A line that begins with an answer's label ("Reason: 550 ...",
// "退信原因：...") or holds it alone, as a heading ("退信原因"): the reason
// stands after it or on the lines under it.
bool headsAReason(QStringView line);

// The words a mail system gives for a recipient it failed for good without
// a reply code ("unknown user", "Host or domain name not found", "User not
// found", "收件人地址不存在"), in a text that holds no number where a code
// could stand.
bool givesFailureWithoutCode(QStringView text);

// Whether a reply code on an entry's line after the address and words
// ("ann@x.test <words> 550 ...") is a server's answer: the words do not name
// an error by it ("Error 550: user not found in the app"), and what follows
// reads as an answer by its shape or a server's words ("Mailbox not
// found"), not a person's ("Room 550 is full until Friday").
bool readsAsAnswerAfterWords(QStringView words, QStringView tail);
