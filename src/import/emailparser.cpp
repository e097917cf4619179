#include "import/emailparser.h"

#include "common/fileobject.h"
#include "common/mailheaders.h"
#include "common/mimeparts.h"
#include "import/addressscan.h"
#include "import/extractionwizard.h"
#include "import/nameconfirmation.h"
#include "listdb/extractiontarget.h"
#include "platform/conversions.h"
#include "platform/durablefile.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

bool gbExtractInterrupt = false;

namespace {

bool sameText(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Closes the reader however the scan ends.
struct ReaderCloser
{
    FileObject &reader;
    ~ReaderCloser() { reader.closefile(); }
};

constexpr qint64 PmmBlockSize = 1024;
// A line is read in pieces of at most this many bytes, so that a large file
// without line breaks is never held whole.
constexpr qint64 LinePieceBytes = 64 * 1024;
// A mailbox's message is held whole while it is read, as a mail reader holds
// it, up to this size; the rest of a larger one is read line by line.
constexpr qsizetype MaxHeldMessageBytes = 16 * 1024 * 1024;
constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

// What separates the addresses of a list and starts no one's name.
bool isListSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char(',') || c == QLatin1Char(';');
}

// A mailbox block as the line reader wants it: NUL and Ctrl-Z become blanks,
// each LF becomes CR LF.
QByteArray reformattedBlock(const QByteArray &block)
{
    QByteArray out;
    out.reserve(block.size() + block.size() / 16);
    for (const char c : block) {
        if (c == '\0' || c == '\x1a')
            out += ' ';
        else if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// Where the stretch of text that holds the first "@" from `from` ends: after
// the last delimiter before the next "@", which no address goes past, or at
// the end of the text.
qsizetype stretchEnd(const QString &text, qsizetype from)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'), from);
    const qsizetype nextAt = at < 0 ? -1 : text.indexOf(QLatin1Char('@'), at + 1);
    if (nextAt < 0)
        return text.size();
    for (qsizetype i = nextAt - 1; i > at; --i)
        if (isAddressDelimiter(text.at(i)))
            return i + 1;
    return nextAt;
}

// Where the stretch of text that holds the first "@" from `from` starts: at
// `from`, or at the "?" or "&" before it where the address is the value of
// a link's next query parameter (?cc=ann@x.com&bcc=bob@x.com), so that the
// parameter's name is cut off it as it is off the first.
qsizetype stretchStart(const QString &text, qsizetype from)
{
    static const QRegularExpression Parameter(QStringLiteral("[A-Za-z0-9_.-]*="));
    if (from == 0 || (text.at(from - 1) != QLatin1Char('?') && text.at(from - 1) != QLatin1Char('&')))
        return from;
    const bool parameter =
        Parameter.match(text, from, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
            .hasMatch();
    return parameter ? from - 1 : from;
}

// A part whose text a mail reader shows: any text, and the reports of a
// delivery, which are written as header fields.
bool readsAsText(const MimePart &part)
{
    return part.type.startsWith(QLatin1String("text/")) || part.type == QLatin1String("message/delivery-status") ||
           part.type == QLatin1String("message/global-delivery-status");
}

} // namespace

EmailParser::EmailParser(ExtractionTarget &target, QObject *parent)
    : QObject(parent)
    , m_target(target)
{}

void EmailParser::setCategoryValues(const QString &keyword1, const QString &keyword2)
{
    m_keyword1 = keyword1;
    m_keyword2 = keyword2;
}

qint32 EmailParser::FileEmailAddressesToISAM2(FileObject &f1, const EmailSrcFileObj &SrcFile)
{
    m_dateText = formatShortDate(QDate::currentDate());
    QString fileName = f1.Filename();
    m_linesRead = 0;
    m_messagesBegun = 0;
    m_afterBlankLine = true;
    m_midLine = false;
    m_fileEnded = false;
    m_held.clear();
    m_heldTooLarge = false;
    m_queued.clear();
    m_nextQueued = 0;
    m_queuedAfterBlank = true;
    if (m_wizard) {
        m_wizard->showScanProgress(QStringLiteral("Input File: ") + SrcFile.FileNameOnly +
                                       QStringLiteral(", Lines Processed"),
                                   QStringLiteral("Unique Email Addresses Extracted"));
        m_wizard->setCounter1(QString::number(m_linesRead));
        m_wizard->setCounter2(QString::number(m_target.TargetRecordCount()));
    }
    DoEventsAtIntervals();
    if (fileName.contains(QLatin1String(".pmm"), Qt::CaseInsensitive)) {
        const QString copy = fileName.left(fileName.size() - 4) + QStringLiteral("_Reformat");
        ReformatPmmFile(fileName, copy);
        f1.Filename(copy);
        fileName = copy;
    }
    if (trimSpaces(fileName).isEmpty())
        return 0;
    f1.Mode(QStringLiteral("binary"));
    // A missing file is reported, not opened: binary mode would make it.
    if (!QFileInfo(fileName).isFile() || f1.OpenFile(fileName) == 0) {
        MsgBox(QStringLiteral("Unable to open Email file, \"") + fileName + QStringLiteral("\". File may be empty"));
        return 0;
    }
    ReaderCloser closer{f1};
    DoEventsAtIntervals();
    m_sourceFileType = SrcFile.SrcFileType;
    const Mode mode = modeOf(SrcFile);
    m_readsMessages = mode == Mode::AllAddresses || mode == Mode::HeaderLines;
    switch (mode) {
    case Mode::EveryLine:
    case Mode::AllAddresses:
        return scanEveryLine(f1);
    case Mode::HeaderLines:
        return scanHeaderLines(f1, chosenHeaderWords(SrcFile));
    case Mode::None:
        break;
    }
    return 0;
}

// A mailbox's message begins with a "From " line at the file's start or
// after a blank line.
bool EmailParser::beginsMessage(const QByteArray &rawLine)
{
    const bool begins = m_afterBlankLine && rawLine.startsWith("From ");
    m_afterBlankLine = rawLine.trimmed().isEmpty();
    return begins;
}

EmailParser::Mode EmailParser::modeOf(const EmailSrcFileObj &file)
{
    if (sameText(file.SrcFileType, "Text") || sameText(file.SrcFileType, "Binary"))
        return Mode::EveryLine;
    if (sameText(file.SrcFileType, "Mailbox"))
        return sameText(file.SearchOption, "All") ? Mode::AllAddresses : Mode::HeaderLines;
    return Mode::None;
}

QStringList EmailParser::chosenHeaderWords(const EmailSrcFileObj &file)
{
    QStringList words;
    if (file.SearchFrom == 1)
        words << QStringLiteral("From:");
    if (file.SearchTo == 1)
        words << QStringLiteral("To:");
    if (file.SearchCC == 1)
        words << QStringLiteral("Cc:");
    if (file.SearchBCC == 1)
        words << QStringLiteral("Bcc:");
    if (file.SearchText == 1)
        words << file.SearchTextVal;
    return words;
}

bool EmailParser::selected(const QString &line, const QStringList &words)
{
    for (const QString &word : words)
        if (line.startsWith(word, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<EmailParser::Piece> EmailParser::readPiece(FileObject &f1)
{
    DoEventsAtIntervals();
    const qint64 before = f1.BytesRead();
    std::optional<QByteArray> raw = f1.ReadRawPiece(LinePieceBytes);
    // A read that takes nothing is the end of the file, or a failed read
    // that would fail again: either way the scan ends.
    if (!raw || f1.BytesRead() == before)
        return std::nullopt;
    Piece piece{std::move(*raw), before == 0, m_midLine, false};
    m_midLine = !f1.PieceEndedLine();
    if (!piece.continued) {
        if (++m_linesRead % 10 == 0)
            emit FileLineRead(m_linesRead);
        piece.beginsMessage = beginsMessage(piece.bytes);
    }
    return piece;
}

std::optional<EmailParser::Line> EmailParser::ReadNextLine(FileObject &f1)
{
    // A stop request ends the reading after the line being read.
    if (gbExtractInterrupt)
        return std::nullopt;
    while (m_nextQueued == m_queued.size()) {
        m_queued.clear();
        m_nextQueued = 0;
        if (m_fileEnded || gbExtractInterrupt)
            return std::nullopt;
        if (m_readsMessages)
            readMessage(f1);
        else
            readFileLine(f1);
    }
    return m_queued.at(m_nextQueued++);
}

void EmailParser::readFileLine(FileObject &f1)
{
    if (const std::optional<Piece> piece = readPiece(f1))
        queuePiece(*piece);
    else
        m_fileEnded = true;
}

// A message is held whole while it is read, as a mail reader holds it, and
// its lines are queued once the next one begins or the file ends.
void EmailParser::readMessage(FileObject &f1)
{
    while (m_queued.isEmpty() && !gbExtractInterrupt) {
        const std::optional<Piece> piece = readPiece(f1);
        if (!piece) {
            m_fileEnded = true;
            queueMessage(std::exchange(m_held, {}));
            return;
        }
        if (piece->beginsMessage) {
            queueMessage(std::exchange(m_held, {}));
            m_heldTooLarge = false;
        }
        if (m_heldTooLarge) {
            queuePiece(*piece);
            continue;
        }
        // A byte-order mark is no part of the first message's header.
        m_held += piece->fileStart && piece->bytes.startsWith(Utf8Mark) ? QByteArrayView(piece->bytes).sliced(3)
                                                                        : QByteArrayView(piece->bytes);
        if (!m_midLine)
            m_held += '\n';
        if (m_held.size() > MaxHeldMessageBytes) {
            queueMessage(std::exchange(m_held, {}));
            m_heldTooLarge = true;
        }
    }
}

void EmailParser::queueMessage(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    QString message = QString::fromLatin1(bytes);
    // The From line that begins a mailbox's message is none of its header;
    // its address is the envelope sender's. The message is counted as begun
    // once its reading begins, which is after the next one's From line has
    // been read.
    if (message.startsWith(QLatin1String("From "))) {
        ++m_messagesBegun;
        const qsizetype lineEnd = message.indexOf(QLatin1Char('\n'));
        queueLine(lineText(message.left(lineEnd)));
        message.remove(0, lineEnd < 0 ? message.size() : lineEnd + 1);
    }
    for (const MimePart &part : walkedParts(message)) {
        // Each entity begins after a boundary or an empty line.
        m_queuedAfterBlank = true;
        for (const QString &field : headerLines(part.header))
            if (!isMessageIdField(field))
                queueLine(field);
        m_queuedAfterBlank = true;
        if (readsAsText(part))
            for (const QString &line : decodedBody(part).split(QLatin1Char('\n')))
                queueLine(line);
    }
}

void EmailParser::queuePiece(const Piece &piece)
{
    queueLine(FileObject::decodedLine(piece.bytes, piece.fileStart), piece.continued);
}

void EmailParser::queueLine(const QString &text, bool continued)
{
    // A decoded part may end its lines with CR LF.
    const QString line = trimSpaces(text.endsWith(QLatin1Char('\r')) ? text.chopped(1) : text);
    if (line.trimmed().isEmpty()) {
        m_queuedAfterBlank = m_queuedAfterBlank || !continued;
        return;
    }
    const bool indented = text.startsWith(QLatin1Char(' ')) || text.startsWith(QLatin1Char('\t'));
    m_queued << Line{line, indented && !m_queuedAfterBlank && !continued, continued};
    m_queuedAfterBlank = false;
}

QString EmailParser::unfoldedHeader(FileObject &f1, const Line &first, std::optional<Line> &next)
{
    // Only a header field goes on over folded lines; any other line a
    // search text picks stands alone.
    static const QRegularExpression FieldName(QStringLiteral("^[A-Za-z0-9-]+[ \\t]*:"));
    QString header = first.text;
    next = ReadNextLine(f1);
    if (FieldName.match(header).hasMatch())
        for (; next && next->folded; next = ReadNextLine(f1))
            header += QLatin1Char(' ') + next->text.trimmed();
    return scannableText(header);
}

qint32 EmailParser::scanEveryLine(FileObject &f1)
{
    qint32 count = 0;
    // The field a line belongs to, with the lines folded under it. A
    // mailbox's message id fields are left out as its messages are read: a
    // line of their text that begins so is text.
    bool inIdField = false;
    bool inReceivedField = false;
    for (std::optional<Line> line = ReadNextLine(f1); line; line = ReadNextLine(f1)) {
        if (!line->folded && !line->continued) {
            inIdField = !m_readsMessages && isMessageIdField(line->text);
            inReceivedField = isReceivedField(line->text);
        }
        if (inIdField)
            continue;
        const QString text = scannableText(line->text);
        const QString scanned = inReceivedField ? withoutReceivedIds(text) : text;
        // A mailbox's line of several addresses is read as a list.
        count += m_readsMessages ? parseLine(scanned) : parseEvery(scanned);
    }
    if (!gbExtractInterrupt)
        showCounter1();
    return count;
}

qint32 EmailParser::scanHeaderLines(FileObject &f1, const QStringList &words)
{
    qint32 count = 0;
    std::optional<Line> line = ReadNextLine(f1);
    while (line) {
        if (line->continued || !selected(line->text, words)) {
            line = ReadNextLine(f1);
            continue;
        }
        QString header = unfoldedHeader(f1, *line, line);
        if (isMessageIdField(header))
            continue;
        if (isReceivedField(header))
            header = withoutReceivedIds(header);
        const bool list = header.contains(QLatin1Char(','));
        QStringList pieces;
        count += list ? getMultipleAddress(header, pieces) : parseEvery(header);
        // The rest of a header line too long to be read at once.
        for (; line && line->continued; line = ReadNextLine(f1))
            count += parseLine(scannableText(line->text));
        if (!list)
            continue;
        // A list whose lines lost their indent goes on until a line with a
        // ":", which is tested in turn.
        for (; line && !line->text.contains(QLatin1Char(':')); line = ReadNextLine(f1))
            count += parseLine(scannableText(line->text));
    }
    if (!gbExtractInterrupt)
        showCounter1();
    return count;
}

qint32 EmailParser::parseLine(const QString &line)
{
    if (!line.contains(QLatin1Char(',')))
        return parseEvery(line);
    QStringList pieces;
    return getMultipleAddress(line, pieces);
}

// Every address of a text, however blanks or words separate them. Each
// address is read, its names guessed, in the stretch of text from the end
// of the address before it to the start of the next, so that a name near
// one address is not given to another, and a long line is not read again
// for each of its addresses.
qint32 EmailParser::parseEvery(const QString &text)
{
    qint32 count = 0;
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype start = stretchStart(text, from);
        const QString stretch = text.mid(start, stretchEnd(text, from) - start);
        qint32 p = 1;
        qint16 isDup = 0;
        parseEmailAddress(stretch, p, isDup);
        if (p == 0)
            break;
        ++count;
        from = start + p - 1;
        while (from < text.size() && isListSeparator(text.at(from)))
            ++from;
    }
    if (count > 0 && m_wizard)
        m_wizard->setCounter2(QString::number(m_target.TargetRecordCount()));
    return count;
}

void EmailParser::showCounter1()
{
    if (m_wizard)
        m_wizard->setCounter1(QString::number(m_linesRead));
}

QString EmailParser::parseEmailAddress(const QString &t, qint32 &p, qint16 &isDup)
{
    const AddressBounds bounds = locateAddress(t, qsizetype(p) - 1);
    p = bounds.nextPosition();
    if (bounds.kind != AddressBounds::Found)
        return {};
    const QString candidate = bounds.address(t);
    if (!isFoundAddress(candidate) || isContentIdLink(t, bounds.start))
        return {};
    // A message id is no one's address, whether names are guessed or not.
    if (isOnMessageIdLine(t, bounds.start)) {
        p = 0;
        return {};
    }
    m_firstName = nameNotFound();
    m_lastName.clear();
    if (!m_wizard || !m_wizard->extractNoNames()) {
        applyGuess(guessNamesNearAddress(t, bounds.start, bounds.endOfQuoted(), bounds.afterAngle, bounds.userName(t),
                                         nameStyle(m_sourceFileType)),
                   candidate);
    }
    store(candidate, isDup);
    return candidate;
}

void EmailParser::store(const QString &address, qint16 &isDup)
{
    QString emAddr = address;
    QString first = m_firstName;
    QString last = m_lastName;
    QString keyword1 = m_keyword1;
    QString date = m_dateText;
    QString keyword2 = m_keyword2;
    QString sent;
    isDup = qint16(m_target.CommitTargetRecord(emAddr, first, last, keyword1, date, keyword2, sent));
    if (m_wizard)
        m_wizard->setCounter2(QString::number(m_target.TargetRecordCount()));
}

qint32 EmailParser::getMultipleAddress(const QString &Text, QStringList &mList)
{
    mList = QStringList{QString()} + addressListPieces(Text);
    qint32 count = 0;
    for (qsizetype n = 1; n < mList.size(); ++n)
        count += parseEvery(mList.at(n));
    return count;
}

void EmailParser::applyGuess(const NameGuess &guess, const QString &address)
{
    SetFLName(guess.first, guess.last);
    if (!guess.doubtful || !m_askIfAmbiguous)
        return;
    const NameAnswer answer =
        AskUserForName({address, guess.offerFirst, guess.offerLast, guess.reason, guess.showSource, guess.source});
    if (answer.choice == NameAnswer::Closed)
        return;
    if (answer.choice == NameAnswer::BestGuess)
        m_askIfAmbiguous = false;
    SetFLName(answer.firstName, answer.lastName);
}

NameRuleStyle EmailParser::nameStyle(const QString &sourceFileType)
{
    NameRuleStyle style;
    style.cs = Qt::CaseInsensitive;
    style.headerEndings = {QStringLiteral("om"), QStringLiteral("to"), QStringLiteral("cc")};
    style.quotedRecords = sameText(sourceFileType, "Text");
    style.recordWhenAngleFirst = style.quotedRecords;
    return style;
}

void EmailParser::SetFLName(const QString &fn, const QString &ln)
{
    m_firstName = fn;
    m_lastName = ln;
}

void EmailParser::ReformatPmmFile(const QString &source, const QString &copy)
{
    // A copy left by an earlier run goes first, so a copy that cannot be
    // made now is reported by the scan as a file it cannot open.
    QFile::remove(copy);
    QFile in(source);
    SaveFile out(copy);
    if (!in.open(QIODevice::ReadOnly) || !out.open())
        return;
    const qint64 size = in.size();
    for (qint64 done = 0; done < size;) {
        const QByteArray block = in.read(PmmBlockSize);
        // A read that fails or gives nothing would fail again: report it once
        // and keep what was copied.
        if (block.isEmpty()) {
            MsgBox(QStringLiteral("After FGet, WhichError reported error no: ") + QString::number(in.error()));
            break;
        }
        done += block.size();
        out.write(reformattedBlock(block));
    }
    out.commit();
}
