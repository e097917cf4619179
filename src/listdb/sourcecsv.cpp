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

// Splits the text into lines of fields; quoted fields may span lines.
QList<QStringList> parseDelimited(const QString &text)
{
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;    // inside a quoted part
    bool fieldSeen = false; // the line has begun
    const qsizetype n = text.size();
    auto endField = [&] {
        fields.append(field.isEmpty() ? QString() : field);
        field = QString();
    };
    auto endLine = [&] {
        if (fieldSeen) {
            endField();
            lines.append(fields);
        }
        fields.clear();
        fieldSeen = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(c);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            fieldSeen = true;
        } else if (c == QLatin1Char(',')) {
            endField();
            fieldSeen = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endLine();
        } else {
            field.append(c);
            fieldSeen = true;
        }
    }
    endLine();
    return lines;
}

class TextTable : public SourceTableFile
{
  public:
    explicit TextTable(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            raiseError(JetErr::CannotOpen, QStringLiteral("Cannot open the file '%1'.").arg(path));
        const QByteArray bytes = file.readAll();
        if (bytes.contains('\0'))
            raiseError(JetErr::NotExpectedFormat, QStringLiteral("External table is not in the expected format."));
        m_rows = parseDelimited(decodeExternalText(bytes));
        if (!m_rows.isEmpty()) {
            const QStringList header = m_rows.takeFirst();
            for (int i = 0; i < header.size(); ++i) {
                const QString name = header.at(i).trimmed();
                m_columns << (name.isEmpty() ? QStringLiteral("F%1").arg(i + 1) : name);
            }
        }
    }

    QStringList columns() const override { return m_columns; }
    qint64 rowCount() const override { return m_rows.size(); }
    std::unique_ptr<SourceCursor> open(std::shared_ptr<const SourceTableFile> self) const override;

    QVariant value(qsizetype row, int column) const
    {
        const QStringList &fields = m_rows.at(row);
        if (column >= m_columns.size())
            raiseError(JetErr::ItemNotFound, QStringLiteral("Item not found in this collection."));
        if (column >= fields.size() || fields.at(column).isNull())
            return {};
        return fields.at(column);
    }

  private:
    QStringList m_columns;
    QList<QStringList> m_rows;
};

class TextCursor : public SourceCursor
{
  public:
    explicit TextCursor(std::shared_ptr<const TextTable> table)
        : m_table(std::move(table))
    {}
    bool next() override { return ++m_row < m_table->rowCount(); }
    QVariant value(int column) const override
    {
        if (m_row < 0 || m_row >= m_table->rowCount())
            raiseError(3021, QStringLiteral("No current record."));
        return m_table->value(m_row, column);
    }

  private:
    std::shared_ptr<const TextTable> m_table;
    qsizetype m_row = -1;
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
