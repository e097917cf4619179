// Text and CSV files, read with the defaults of the original text driver: the
// first line names the columns, fields are separated by commas and may be
// enclosed in double quotes (a doubled quote inside stands for one), lines end
// in CR LF, LF or CR, and an empty field is Null. A quote opens a quoted part
// only where a field begins, as spreadsheets read CSV: within a value, as in
// 6" or O"Brien, it is a character. Every value is text: the driver's
// guessing of column types would turn "00123" into 123.

#include "listdb/sourcedriver.h"
#include "listdb/sourcefiles.h"
#include "platform/filestamp.h"
#include "platform/textcodec.h"
#include "platform/vberror.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace {

// The characters that end a run of a field's own ones; all sort at or below
// ',', so most characters are told apart by one comparison.
bool endsRun(char16_t c)
{
    return c <= u',' && (c == u',' || c == u'\r' || c == u'\n');
}

// A text file read from its start a piece at a time, as one version of it:
// a file that another program changes while it is read raises once the
// reading reaches its end, before the last piece's text is handed on, so
// that a line cut short is never read as a whole one.
class TextFileStream
{
  public:
    TextFileStream(const QString &path, qint64 pieceBytes)
        : m_file(path)
        , m_pieceBytes(pieceBytes)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            raiseJetError(JetErr::CannotOpen, path);
        m_watch.emplace(m_file);
    }

    // Appends the next piece's text, if any; `windows1252Lines` gets the
    // positions in `text` where lines read as Windows-1252 begin. False once
    // the file has ended.
    bool read(QString &text, QList<qsizetype> &windows1252Lines)
    {
        if (m_ended)
            return false;
        const QByteArray piece = m_file.read(m_pieceBytes);
        if (m_file.error() != QFileDevice::NoError)
            raiseFileError();
        const bool last = m_file.atEnd() || piece.isEmpty();
        if (last)
            m_watch->checkAtEnd(m_file.pos());
        // A line too long to hold is read again from where it began.
        const qint64 next = m_decoder.decode(piece, last, text, windows1252Lines);
        const bool readAgain = next != m_file.pos();
        if (readAgain && !m_file.seek(next))
            raiseFileError();
        m_ended = last && !readAgain;
        return true;
    }
    bool ended() const { return m_ended; }

  private:
    [[noreturn]] void raiseFileError() const
    {
        raiseJetError(JetErr::DiskOrNetworkError, m_file.fileName() + QStringLiteral(": ") + m_file.errorString());
    }

    QFile m_file;
    std::optional<FileReadWatch> m_watch;
    ExternalTextDecoder m_decoder;
    qint64 m_pieceBytes;
    bool m_ended = false;
};

// Reads the text line by line into fields; quoted fields may span lines. A
// field is a view of the text where it stands in it whole, so most fields
// cost no copy until their value is asked for. The text is read from the
// file a piece at a time, and a line is read on where the last piece ended:
// only its fields are held, never the text it spans. A file holding a
// 0 byte is no text: it is refused (3274, naming the line) once a piece
// holding one is read, so the count that reads the whole file also checks
// it. Lines are counted as the file's own, a quoted field's breaks
// included, so the line named is the one an editor shows. Only the
// fields asked for are kept: those beyond are counted when they hold
// anything, so a line of any length and any number of fields is held in
// at most that many fields of TextFieldChars characters.
class DelimitedReader
{
  public:
    DelimitedReader(const QString &path, qint64 pieceBytes)
        : m_path(path)
        , m_pieceBytes(pieceBytes)
        , m_stream(path, pieceBytes)
    {}

    // The next line that holds anything; false at the end of the text. The
    // fields stay valid until the next line is read; an empty one is null.
    // A quoted field still open at the end of the text raises 3274, naming
    // the line where it opened.
    bool readLine(QList<QStringView> &fields)
    {
        fields.clear();
        m_held.clear();
        m_heldText.clear();
        m_fieldsHeld = 0;
        m_field = Field();
        m_fieldBegun = false;
        m_leftOutHolds = false;
        m_valuesLeftOut = 0;
        m_fieldSeen = false;
        for (;;) {
            const Parse parsed = parse(fields);
            if (parsed == Parse::NeedMore) {
                holdLine(fields);
                readMore();
                continue;
            }
            m_lineInWindows1252 = takeWindows1252LinesBefore(m_base + m_pos);
            return parsed == Parse::Line;
        }
    }

    // The fields of the line just read, as strings. Those read from the file
    // are views of one block of text, which `block` takes, so a line of
    // millions of names costs no allocation per name: the strings are
    // valid while `block` is. A view that is changed is copied first, alone.
    QStringList lineStrings(QList<QStringView> &fields, QString &block)
    {
        holdLine(fields);
        moveHeldText(fields, [&] { m_heldText.squeeze(); });
        block = std::exchange(m_heldText, QString());
        const QChar *const held = block.constData();
        QStringList strings;
        strings.reserve(fields.size());
        for (const QStringView field : std::as_const(fields)) {
            if (field.data() >= held && field.data() < held + block.size())
                strings << QString::fromRawData(field.data(), field.size());
            else
                strings << field.toString(); // a field joined from parts, or none
        }
        return strings;
    }

    // The last line read as a spreadsheet shows the file: its row, the
    // names' row and empty rows counted, a quoted field's line breaks not.
    qint64 lineRow() const { return m_lineRow; }

    // Whether the last line read (any of its lines, when a quoted field
    // spans several) was not UTF-8 and was read as Windows-1252.
    bool lineInWindows1252() const { return m_lineInWindows1252; }

    // The lines read from now on keep their first `count` fields.
    void keepFields(qsizetype count) { m_fieldsKept = count; }
    // The fields of the last line beyond those kept that held anything.
    qsizetype valuesLeftOut() const { return m_valuesLeftOut; }

    // Told after each piece of the file is read, so that a long walk can
    // show how far it is and be stopped.
    void setPieceRead(std::function<void()> pieceRead) { m_pieceRead = std::move(pieceRead); }

  private:
    enum class Parse { Line, End, NeedMore };

    // Parses on from where the text read so far ended.
    Parse parse(QList<QStringView> &fields)
    {
        const QChar *const begin = m_text.constData();
        const qsizetype n = m_text.size();
        while (m_pos < n) {
            if (m_inQuote) {
                // A quoted part runs to the next lone quote; a doubled one stands for one.
                const qsizetype quote = m_text.indexOf(QLatin1Char('"'), m_pos);
                const qsizetype end = quote < 0 ? n : quote;
                addToField(fields, QStringView(begin + m_pos, end - m_pos));
                m_pos = end;
                if (quote < 0)
                    break;
                if (quote + 1 >= n && !m_stream.ended())
                    return Parse::NeedMore; // the next piece may begin with its twin
                if (quote + 1 < n && begin[quote + 1] == QLatin1Char('"')) {
                    addToField(fields, QStringView(begin + quote, 1));
                    m_pos = quote + 2;
                } else {
                    m_inQuote = false;
                    m_pos = quote + 1;
                }
                continue;
            }
            const QChar c = begin[m_pos];
            if (c == QLatin1Char('"') && !m_fieldBegun) {
                m_inQuote = true;
                m_quoteOpenedAt = m_base + m_pos;
                m_fieldBegun = true;
                m_fieldSeen = true;
                ++m_pos;
            } else if (c == QLatin1Char(',')) {
                endField(fields);
                m_fieldSeen = true;
                ++m_pos;
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // A CR LF ends one row, as a lone CR or LF does; an empty
                // row is passed over but counted.
                const qint64 at = m_base + m_pos;
                if (c == QLatin1Char('\r') || at != m_lastCrAt + 1)
                    ++m_rowEnds;
                if (c == QLatin1Char('\r'))
                    m_lastCrAt = at;
                ++m_pos;
                if (m_fieldSeen) {
                    endField(fields);
                    m_lineRow = m_rowEnds;
                    return Parse::Line;
                }
            } else {
                // A run of the field's own characters, quotes within it included.
                qsizetype end = m_pos + 1;
                while (end < n && !endsRun(begin[end].unicode()))
                    ++end;
                addToField(fields, QStringView(begin + m_pos, end - m_pos));
                m_fieldBegun = true;
                m_fieldSeen = true;
                m_pos = end;
            }
        }
        if (!m_stream.ended())
            return Parse::NeedMore;
        if (m_inQuote)
            raiseError(
                JetErr::NotExpectedFormat,
                QStringLiteral("Line %1 opens a quoted field that is never closed.").arg(lineAt(m_quoteOpenedAt)));
        if (!m_fieldSeen)
            return Parse::End;
        endField(fields);
        m_lineRow = m_rowEnds + 1;
        return Parse::Line;
    }

    void addToField(const QList<QStringView> &fields, QStringView part)
    {
        if (fields.size() < m_fieldsKept)
            m_field.add(part);
        else
            m_leftOutHolds = m_leftOutHolds || !part.isEmpty();
    }

    void endField(QList<QStringView> &fields)
    {
        if (fields.size() < m_fieldsKept)
            fields.append(m_field.view(m_held));
        else if (m_leftOutHolds)
            ++m_valuesLeftOut;
        m_field = Field();
        m_fieldBegun = false;
        m_leftOutHolds = false;
    }

    // The line begun keeps its fields while the text they were read from is
    // let go: those read since the last hold are copied, one after another,
    // into one held text, so a line of millions of fields costs no
    // allocation per field.
    void holdLine(QList<QStringView> &fields)
    {
        const QChar *const begin = m_text.constData();
        const QChar *const end = begin + m_text.size();
        const auto inText = [&](QStringView field) { return field.data() >= begin && field.data() < end; };
        qsizetype more = 0;
        for (qsizetype i = m_fieldsHeld; i < fields.size(); ++i) {
            if (inText(fields.at(i)))
                more += fields.at(i).size();
        }
        // At least doubled, so that a line held piece by piece is copied a
        // bounded number of times.
        const qsizetype needed = m_heldText.size() + more;
        if (needed > m_heldText.capacity())
            moveHeldText(fields, [&] { m_heldText.reserve(std::max(needed, 2 * m_heldText.capacity())); });
        for (qsizetype i = m_fieldsHeld; i < fields.size(); ++i) {
            const QStringView field = fields.at(i);
            if (inText(field)) {
                const qsizetype at = m_heldText.size();
                m_heldText.append(field);
                fields[i] = QStringView(m_heldText).sliced(at, field.size());
            }
        }
        m_fieldsHeld = fields.size();
        m_field.own();
    }

    // Runs `change` (a new capacity) on the held text; the fields held in it
    // follow it where it moves.
    template <typename Change> void moveHeldText(QList<QStringView> &fields, Change change)
    {
        const auto oldBegin = reinterpret_cast<quintptr>(m_heldText.constData());
        const quintptr oldEnd = oldBegin + quintptr(m_heldText.size()) * sizeof(QChar);
        change();
        for (QStringView &field : fields) {
            const auto at = reinterpret_cast<quintptr>(field.data());
            if (!field.isEmpty() && at >= oldBegin && at < oldEnd)
                field = QStringView(m_heldText.constData() + (at - oldBegin) / sizeof(QChar), field.size());
        }
    }

    // Lets go of the text parsed and reads the next piece.
    void readMore()
    {
        m_text.remove(0, m_pos);
        m_base += m_pos;
        m_pos = 0;
        m_windows1252Lines.remove(0, m_windows1252LinesTaken);
        m_windows1252LinesTaken = 0;
        const qsizetype held = m_text.size();
        QList<qsizetype> windows1252Lines;
        while (m_text.size() == held && m_stream.read(m_text, windows1252Lines)) {
            if (const qsizetype zero = QStringView(m_text).sliced(held).indexOf(QChar(0)); zero >= 0)
                raiseError(
                    JetErr::NotExpectedFormat,
                    QStringLiteral("Line %1 holds a 0 byte: the file is not text.").arg(lineAt(m_base + held + zero)));
            for (const qsizetype at : std::as_const(windows1252Lines))
                m_windows1252Lines << m_base + at;
            windows1252Lines.clear();
            if (m_pieceRead)
                m_pieceRead();
        }
    }

    // Whether lines read as Windows-1252 begin before `end` (and after the
    // lines read before); they are taken.
    bool takeWindows1252LinesBefore(qint64 end)
    {
        const qsizetype before = m_windows1252LinesTaken;
        while (m_windows1252LinesTaken < m_windows1252Lines.size() &&
               m_windows1252Lines.at(m_windows1252LinesTaken) < end)
            ++m_windows1252LinesTaken;
        return m_windows1252LinesTaken > before;
    }

    // The line, from 1, on which a position of the text lies, its line
    // breaks counted as CR LF, LF or CR. Only a fault asks, so the text is
    // read again rather than its lines counted on every read.
    qint64 lineAt(qint64 position) const
    {
        TextFileStream stream(m_path, m_pieceBytes);
        QString text;
        QList<qsizetype> windows1252Lines;
        qint64 line = 1;
        qint64 at = 0;
        bool afterCr = false;
        while (at < position && stream.read(text, windows1252Lines)) {
            const qsizetype count = qsizetype(std::min<qint64>(text.size(), position - at));
            for (qsizetype i = 0; i < count; ++i) {
                const QChar c = text.at(i);
                if (c == QLatin1Char('\n') && !afterCr)
                    ++line;
                else if (c == QLatin1Char('\r'))
                    ++line;
                afterCr = c == QLatin1Char('\r');
            }
            at += text.size();
            text.clear();
            windows1252Lines.clear();
        }
        return line;
    }

    // A field's parts: while they follow each other in the text the field is
    // a view of it; else they are joined in a text of its own. Either way it
    // keeps at most TextFieldChars characters.
    class Field
    {
      public:
        void add(QStringView part)
        {
            if (part.isEmpty())
                return;
            if (!m_joined && (m_view.isEmpty() || m_view.end() == part.begin())) {
                m_view = QStringView(m_view.isEmpty() ? part.begin() : m_view.begin(), part.end());
                return;
            }
            own();
            m_text.append(part.first(std::min(part.size(), std::max<qsizetype>(0, TextFieldChars - m_text.size()))));
        }
        // Copies what the field holds out of the text it was read from.
        void own()
        {
            if (m_joined)
                return;
            m_text = kept(m_view).toString();
            m_joined = true;
        }
        QStringView view(QStringList &joined) const
        {
            if (!m_joined)
                return m_view.isEmpty() ? QStringView() : kept(m_view);
            if (m_text.isEmpty())
                return {};
            joined.append(m_text);
            return joined.last();
        }

      private:
        static QStringView kept(QStringView view) { return view.first(std::min(view.size(), TextFieldChars)); }

        QStringView m_view;
        QString m_text;
        bool m_joined = false;
    };

    QString m_path;
    qint64 m_pieceBytes;
    TextFileStream m_stream;
    QString m_text;      // the text read and not yet let go
    qsizetype m_pos = 0; // where parsing goes on in m_text
    qint64 m_base = 0;   // the position of m_text in the file's whole text
    // Where lines read as Windows-1252 begin, in the whole text.
    QList<qint64> m_windows1252Lines;
    qsizetype m_windows1252LinesTaken = 0;
    bool m_lineInWindows1252 = false;
    qint64 m_rowEnds = 0;   // the rows ended so far, empty ones too
    qint64 m_lastCrAt = -2; // where the last CR that ended a row stands, in the whole text
    qint64 m_lineRow = 0;
    qsizetype m_fieldsKept = std::numeric_limits<qsizetype>::max();
    // The line being read.
    Field m_field;
    bool m_fieldBegun = false;   // the field holds a character, or opened with a quote
    bool m_leftOutHolds = false; // a field beyond those kept holds a character
    qsizetype m_valuesLeftOut = 0;
    bool m_fieldSeen = false; // the line holds a field
    bool m_inQuote = false;
    qint64 m_quoteOpenedAt = 0; // in the whole text
    QString m_heldText;         // the line's fields read from text let go
    QStringList m_held;         // the line's fields joined from parts
    qsizetype m_fieldsHeld = 0; // the line's first fields, none of which is in m_text
    std::function<void()> m_pieceRead;
};

// A text file, read afresh by each cursor; only its column names are kept.
class TextTable : public SourceTableFile
{
  public:
    // The first line may be megabytes long (addresses pasted on one line):
    // `progress` is told the names read at each piece.
    TextTable(const QString &path, qint64 pieceBytes, const RowProgress &progress)
        : m_path(path)
        , m_pieceBytes(pieceBytes)
    {
        DelimitedReader reader = this->reader();
        QList<QStringView> names;
        reader.setPieceRead([&] { tellRowProgress(progress, names.size()); });
        reader.readLine(names);
        m_columns = reader.lineStrings(names, m_names);
    }

    QStringList columns() const override { return m_columns; }
    qint64 rowCount(const RowProgress &progress) const override
    {
        if (m_rowCount < 0) {
            qint64 rows = 0;
            DelimitedReader reader = this->reader();
            // Told per piece read, as a line may run over many of them.
            reader.setPieceRead([&] { tellRowProgress(progress, rows); });
            QList<QStringView> fields;
            reader.readLine(fields);
            reader.keepFields(0);
            while (reader.readLine(fields))
                ++rows;
            m_rowCount = rows;
        }
        return m_rowCount;
    }
    std::optional<qint64> countedRows() const override
    {
        return m_rowCount < 0 ? std::nullopt : std::optional<qint64>(m_rowCount);
    }
    std::unique_ptr<SourceCursor> open(std::shared_ptr<const SourceTableFile> self) const override;
    DelimitedReader reader() const { return DelimitedReader(m_path, m_pieceBytes); }

  private:
    QString m_path;
    qint64 m_pieceBytes;
    QString m_names;       // the characters the column names view
    QStringList m_columns; // views of m_names, or names of their own
    mutable qint64 m_rowCount = -1;
};

class TextCursor : public SourceCursor
{
  public:
    explicit TextCursor(std::shared_ptr<const TextTable> table)
        : m_table(std::move(table))
        , m_reader(m_table->reader())
        , m_columnCount(m_table->columns().size())
    {
        m_reader.readLine(m_fields); // the names
        m_reader.keepFields(m_columnCount);
    }
    bool next() override
    {
        m_onRow = m_reader.readLine(m_fields);
        if (m_onRow) {
            if (m_reader.lineInWindows1252())
                m_windows1252Rows << sourceRow();
            if (const qsizetype leftOut = m_reader.valuesLeftOut())
                m_valuesLeftOut.add(sourceRow(), leftOut);
        }
        return m_onRow;
    }
    QVariant value(int column) const override
    {
        if (!m_onRow)
            raiseJetError(JetErr::NoCurrentRecord);
        if (column < 0 || column >= m_columnCount)
            raiseJetError(JetErr::ItemNotFound);
        if (column >= m_fields.size() || m_fields.at(column).isNull())
            return {};
        return m_fields.at(column).toString();
    }
    qint64 sourceRow() const override { return m_reader.lineRow(); }
    QList<qint64> windows1252Rows() const override { return m_windows1252Rows; }
    RowTally valuesLeftOut() const override { return m_valuesLeftOut; }
    bool readsAhead() const override { return true; }

  private:
    std::shared_ptr<const TextTable> m_table;
    DelimitedReader m_reader;
    qsizetype m_columnCount;
    QList<QStringView> m_fields;
    bool m_onRow = false;
    QList<qint64> m_windows1252Rows;
    RowTally m_valuesLeftOut;
};

std::unique_ptr<SourceCursor> TextTable::open(std::shared_ptr<const SourceTableFile> self) const
{
    return std::make_unique<TextCursor>(std::static_pointer_cast<const TextTable>(self));
}

} // namespace

std::unique_ptr<SourceDatabase> openTextSource(const QString &path, qint64 pieceBytes)
{
    return std::make_unique<FileTableSource>(
        path, QStringList{QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("tab"), QStringLiteral("asc")},
        true, [pieceBytes](const QString &file, const RowProgress &progress) {
            return std::make_shared<TextTable>(file, pieceBytes, progress);
        });
}
