// Text and CSV files, read with the defaults of the original text driver: the
// first line names the columns, fields are separated by commas and may be
// enclosed in double quotes (a doubled quote inside stands for one), lines end
// in CR LF, LF or CR, and an empty field is Null. Every value is text: the
// driver's guessing of column types would turn "00123" into 123.

#include "listdb/sourcedriver.h"
#include "listdb/sourcefiles.h"
#include "platform/textcodec.h"
#include "platform/vberror.h"

#include <QFile>

namespace {

// The characters that end a run of plain ones; all sort at or below ',',
// so most characters are told apart by one comparison.
bool isSpecial(char16_t c)
{
    return c <= u',' && (c == u',' || c == u'"' || c == u'\r' || c == u'\n');
}

// Reads the text line by line into fields; quoted fields may span lines. A
// field is a view of the text where it stands in it whole, so most fields
// cost no copy until their value is asked for.
class DelimitedReader
{
  public:
    explicit DelimitedReader(const QString &text)
        : m_text(text)
    {}

    // The next line that holds anything; false at the end of the text. The
    // fields stay valid until the next line is read; an empty one is null.
    bool readLine(QList<QStringView> &fields)
    {
        fields.clear();
        m_joined.clear();
        const QChar *const begin = m_text.constData();
        const qsizetype n = m_text.size();
        Field field;
        bool fieldSeen = false;
        auto endField = [&] {
            fields.append(field.view(m_joined));
            field = Field();
        };
        while (m_pos < n) {
            const QChar c = begin[m_pos];
            if (c == QLatin1Char('"')) {
                // A quoted part runs to the next lone quote; a doubled one stands for one.
                fieldSeen = true;
                ++m_pos;
                while (m_pos < n) {
                    const qsizetype quote = m_text.indexOf(QLatin1Char('"'), m_pos);
                    const qsizetype end = quote < 0 ? n : quote;
                    field.add(QStringView(begin + m_pos, end - m_pos));
                    m_pos = end + 1;
                    if (quote < 0 || m_pos >= n || begin[m_pos] != QLatin1Char('"'))
                        break;
                    field.add(QStringView(begin + quote, 1));
                    ++m_pos;
                }
            } else if (c == QLatin1Char(',')) {
                endField();
                fieldSeen = true;
                ++m_pos;
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                m_pos += (c == QLatin1Char('\r') && m_pos + 1 < n && begin[m_pos + 1] == QLatin1Char('\n')) ? 2 : 1;
                if (fieldSeen) {
                    endField();
                    return true;
                }
            } else {
                // A run of plain characters up to the next special one.
                qsizetype end = m_pos + 1;
                while (end < n && !isSpecial(begin[end].unicode()))
                    ++end;
                field.add(QStringView(begin + m_pos, end - m_pos));
                fieldSeen = true;
                m_pos = end;
            }
        }
        if (!fieldSeen)
            return false;
        endField();
        return true;
    }

  private:
    // A field's parts: while they follow each other in the text the field is
    // a view of it; else they are joined in a text of its own.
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
            if (!m_joined)
                m_text = m_view.toString();
            m_joined = true;
            m_text.append(part);
        }
        QStringView view(QStringList &joined) const
        {
            if (!m_joined)
                return m_view.isEmpty() ? QStringView() : m_view;
            joined.append(m_text);
            return joined.last();
        }

      private:
        QStringView m_view;
        QString m_text;
        bool m_joined = false;
    };

    const QString &m_text;
    qsizetype m_pos = 0;
    QStringList m_joined; // the current line's joined fields
};

// A text file, decoded once; its rows are read as a cursor walks them.
class TextTable : public SourceTableFile
{
  public:
    explicit TextTable(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            raiseJetError(JetErr::CannotOpen, path);
        m_text = decodeExternalText(file.readAll());
        if (m_text.contains(QChar(0)))
            raiseJetError(JetErr::NotExpectedFormat);
        DelimitedReader reader(m_text);
        QList<QStringView> names;
        reader.readLine(names);
        for (const QStringView name : std::as_const(names))
            m_columns << name.toString();
    }

    QStringList columns() const override { return m_columns; }
    qint64 rowCount() const override
    {
        if (m_rowCount < 0) {
            m_rowCount = 0;
            DelimitedReader reader(m_text);
            QList<QStringView> fields;
            reader.readLine(fields);
            while (reader.readLine(fields))
                ++m_rowCount;
        }
        return m_rowCount;
    }
    std::unique_ptr<SourceCursor> open(std::shared_ptr<const SourceTableFile> self) const override;
    const QString &text() const { return m_text; }

  private:
    QString m_text;
    QStringList m_columns;
    mutable qint64 m_rowCount = -1;
};

class TextCursor : public SourceCursor
{
  public:
    explicit TextCursor(std::shared_ptr<const TextTable> table)
        : m_table(std::move(table))
        , m_reader(m_table->text())
        , m_columnCount(m_table->columns().size())
    {
        m_reader.readLine(m_fields); // the names
    }
    bool next() override
    {
        m_onRow = m_reader.readLine(m_fields);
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

  private:
    std::shared_ptr<const TextTable> m_table;
    DelimitedReader m_reader;
    qsizetype m_columnCount;
    QList<QStringView> m_fields;
    bool m_onRow = false;
};

std::unique_ptr<SourceCursor> TextTable::open(std::shared_ptr<const SourceTableFile> self) const
{
    return std::make_unique<TextCursor>(std::static_pointer_cast<const TextTable>(self));
}

} // namespace

std::unique_ptr<SourceDatabase> openTextSource(const QString &path)
{
    return std::make_unique<FileTableSource>(
        path, QStringList{QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("tab"), QStringLiteral("asc")},
        true, [](const QString &file) { return std::make_shared<TextTable>(file); });
}
