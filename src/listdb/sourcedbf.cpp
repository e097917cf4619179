// dBASE III/IV/5 and FoxPro tables (.dbf) with their memo files (.dbt, .fpt).

#include "listdb/sourcedriver.h"
#include "listdb/sourcefiles.h"
#include "platform/filestamp.h"
#include "platform/textcodec.h"
#include "platform/vberror.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

quint16 le16(const char *p)
{
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

quint32 le32(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
           quint32(quint8(p[3])) << 24;
}

quint32 be32(const char *p)
{
    return quint32(quint8(p[3])) | quint32(quint8(p[2])) << 8 | quint32(quint8(p[1])) << 16 |
           quint32(quint8(p[0])) << 24;
}

[[noreturn]] void notExpectedFormat()
{
    raiseJetError(JetErr::NotExpectedFormat);
}

// The whole of an open file, as one version of it: raises when another
// program changed it while it was read.
QByteArray readWhole(QFile &file)
{
    const FileReadWatch watch(file);
    QByteArray data = file.readAll();
    watch.checkAtEnd(file.pos());
    return data;
}

// The language-driver marks of dBASE and FoxPro tables and the Windows
// code page each declares; 0 declares none.
struct LanguageDriver
{
    quint8 mark;
    int codePage;
};

constexpr LanguageDriver LanguageDrivers[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},   {0x09, 437},   {0x0A, 850},  {0x0B, 437},
    {0x0D, 437},  {0x0E, 850},  {0x0F, 437},  {0x10, 850},   {0x11, 437},   {0x12, 850},   {0x13, 932},  {0x14, 850},
    {0x15, 437},  {0x16, 850},  {0x17, 865},  {0x18, 437},   {0x19, 437},   {0x1A, 850},   {0x1B, 437},  {0x1C, 863},
    {0x1D, 850},  {0x1F, 852},  {0x22, 852},  {0x23, 852},   {0x24, 860},   {0x25, 850},   {0x26, 866},  {0x37, 850},
    {0x40, 852},  {0x4D, 936},  {0x4E, 949},  {0x4F, 950},   {0x50, 874},   {0x57, 1252},  {0x58, 1252}, {0x59, 1252},
    {0x64, 852},  {0x65, 866},  {0x66, 865},  {0x67, 861},   {0x68, 895},   {0x69, 620},   {0x6A, 737},  {0x6B, 857},
    {0x6C, 863},  {0x78, 950},  {0x79, 949},  {0x7A, 936},   {0x7B, 932},   {0x7C, 874},   {0x7D, 1255}, {0x7E, 1256},
    {0x86, 737},  {0x87, 852},  {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251},
    {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257},
};

std::optional<int> declaredCodePage(quint8 mark)
{
    for (const LanguageDriver &driver : LanguageDrivers)
        if (driver.mark == mark)
            return driver.codePage;
    return std::nullopt;
}

// A table's text in the code page its language-driver mark declares. One
// that declares none, or a code page that cannot be read (a mark no table
// of marks knows, or Kamenicky's 895 and Mazovia's 620, which no converter
// here reads), is read as other text from outside is: UTF-8 where it is
// UTF-8, else Windows-1252; the note says so.
class TextDecoder
{
  public:
    explicit TextDecoder(quint8 mark)
    {
        if (mark == 0)
            return;
        const std::optional<int> codePage = declaredCodePage(mark);
        if (codePage)
            m_decoder = CodePageDecoder::forCodePage(*codePage);
        if (m_decoder)
            return;
        const QString declared = codePage ? QStringLiteral("code page %1, which this import cannot read").arg(*codePage)
                                          : QStringLiteral("no code page this import knows");
        m_note = QStringLiteral("its language driver mark 0x%1 names %2; its text was read as UTF-8 where it is "
                                "UTF-8, else as Windows-1252.")
                     .arg(QString::number(mark, 16).toUpper().rightJustified(2, QLatin1Char('0')), declared);
    }
    QString operator()(const QByteArray &bytes) const
    {
        return m_decoder ? (*m_decoder)(bytes) : decodeUtf8OrWindows1252(bytes);
    }
    // Words on a code page the table declares that its text was not read
    // in; empty when it was read as declared.
    const QString &note() const { return m_note; }

  private:
    std::optional<CodePageDecoder> m_decoder;
    QString m_note;
};

struct DbfField
{
    QString name;
    char type = 'C';
    int offset = 0;
    int length = 0;
    int decimals = 0;
};

bool isMemoField(const DbfField &f)
{
    return f.type == 'M' || f.type == 'G' || (f.type == 'B' && f.length != 8);
}

// The memo file beside a table: dBASE's .dbt (dBASE III blocks end at 0x1A,
// dBASE IV blocks start with a length) or FoxPro's .fpt.
class MemoFile
{
  public:
    bool open(const QString &path, bool fox)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        m_data = readWhole(file);
        m_fox = fox;
        if (m_data.size() < 512)
            return false;
        if (fox) {
            m_blockSize = quint16(quint8(m_data[6]) << 8 | quint8(m_data[7]));
        } else {
            m_blockSize = le16(m_data.constData() + 20);
            if (m_blockSize < 64 || m_blockSize > 32768 || m_data[16] == 0x03)
                m_blockSize = 512;
        }
        return m_blockSize > 0;
    }

    // The memo a record's block number points to; nothing for block 0 (no
    // memo); std::nullopt when the file ends before the memo does, as in a
    // memo file cut short.
    std::optional<QByteArrayView> memo(quint32 block) const
    {
        if (block == 0)
            return QByteArrayView();
        const qint64 start = qint64(block) * m_blockSize;
        if (start >= m_data.size())
            return std::nullopt;
        const char *p = m_data.constData() + start;
        const qint64 left = m_data.size() - start;
        if (m_fox) {
            if (left < 8 || be32(p + 4) > left - 8)
                return std::nullopt;
            return QByteArrayView(p + 8, be32(p + 4));
        }
        if (left >= 8 && quint8(p[0]) == 0xFF && quint8(p[1]) == 0xFF && p[2] == 0x08 && p[3] == 0x00) {
            const qint64 length = qint64(le32(p + 4)) - 8;
            if (length < 0 || length > left - 8)
                return std::nullopt;
            return QByteArrayView(p + 8, length);
        }
        // dBASE III: the memo runs to its end mark.
        const qint64 end = m_data.indexOf('\x1A', start);
        if (end < 0)
            return std::nullopt;
        return QByteArrayView(p, end - start);
    }

  private:
    QByteArray m_data;
    bool m_fox = false;
    quint32 m_blockSize = 512;
};

class DbfTable : public SourceTableFile
{
  public:
    explicit DbfTable(const QString &path);

    QStringList columns() const override
    {
        QStringList names;
        for (const DbfField &f : m_fields)
            names << f.name;
        return names;
    }
    qint64 rowCount(const RowProgress &progress) const override;
    std::unique_ptr<SourceCursor> open(std::shared_ptr<const SourceTableFile> self) const override;
    std::optional<MissingPart> missingPart() const override { return m_missing; }

    qint64 records() const { return m_records; }
    bool deleted(qint64 row) const { return m_data[recordStart(row)] == '*'; }
    QVariant value(qint64 row, int column) const;
    const QString &codePageNote() const { return m_decode.note(); }

  private:
    qint64 recordStart(qint64 row) const { return m_headerLength + row * m_recordLength; }
    QVariant memo(const char *p, int length) const;
    bool memoFileWhole() const;

    QByteArray m_data;
    QList<DbfField> m_fields;
    qint64 m_records = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    bool m_fox = false;
    TextDecoder m_decode{0};
    MemoFile m_memo;
    bool m_hasMemo = false;
    std::optional<MissingPart> m_missing;
    void leaveOutMemoColumns(const QString &tablePath, const QString &memoFile);
};

// The memo file of a table: same base name, its extension in any case.
QString memoPath(const QString &tablePath, const QString &suffix)
{
    const QFileInfo info(tablePath);
    const QDir dir = info.dir();
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QFileInfo candidate(name);
        if (candidate.completeBaseName() == info.completeBaseName() &&
            candidate.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return {};
}

DbfTable::DbfTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raiseJetError(JetErr::CannotOpen, path);
    m_data = readWhole(file);
    if (m_data.size() < 33)
        notExpectedFormat();
    const char *h = m_data.constData();
    const quint8 version = quint8(h[0]);
    static const QList<quint8> known{0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43, 0x63,
                                     0x7B, 0x83, 0x8B, 0x8E, 0xB3, 0xCB, 0xE5, 0xF5, 0xFB};
    if (!known.contains(version))
        notExpectedFormat();
    m_fox = version == 0x30 || version == 0x31 || version == 0x32 || version == 0xF5 || version == 0xFB;
    m_records = le32(h + 4);
    m_headerLength = le16(h + 8);
    m_recordLength = le16(h + 10);
    m_decode = TextDecoder(quint8(h[29]));
    if (m_headerLength < 33 || m_recordLength < 1 || m_headerLength > m_data.size())
        notExpectedFormat();
    // A table cut short keeps the records that are whole.
    m_records = qMin<qint64>(m_records, (m_data.size() - m_headerLength) / m_recordLength);

    int offset = 1;
    for (int at = 32; at + 32 <= m_headerLength && h[at] != 0x0D; at += 32) {
        DbfField f;
        f.name = QString::fromLatin1(QByteArray(h + at, int(qstrnlen(h + at, 11)))).trimmed();
        f.type = h[at + 11];
        f.length = quint8(h[at + 16]);
        f.decimals = quint8(h[at + 17]);
        if (f.type == 'C' && !m_fox)
            f.length += quint8(h[at + 17]) << 8; // Clipper's long character fields
        f.offset = offset;
        offset += f.length;
        const bool hidden = f.type == '0' || (m_fox && (quint8(h[at + 18]) & 0x01));
        if (!hidden)
            m_fields.append(f);
        if (isMemoField(f))
            m_hasMemo = true;
    }
    if (offset > m_recordLength || m_fields.isEmpty())
        notExpectedFormat();
    if (m_hasMemo) {
        const QString memo = memoPath(path, m_fox ? QStringLiteral("fpt") : QStringLiteral("dbt"));
        m_hasMemo = !memo.isEmpty() && m_memo.open(memo, m_fox) && memoFileWhole();
        if (!m_hasMemo)
            leaveOutMemoColumns(path, memo);
    }
}

// Memo columns whose file is missing or damaged would read as empty: they
// are left out, and the table says which file it lacks.
void DbfTable::leaveOutMemoColumns(const QString &tablePath, const QString &memoFile)
{
    MissingPart missing;
    const QFileInfo table(tablePath);
    const bool upper = table.suffix() == table.suffix().toUpper();
    const QString suffix = m_fox ? QStringLiteral("fpt") : QStringLiteral("dbt");
    missing.present = !memoFile.isEmpty();
    missing.file = missing.present ? QFileInfo(memoFile).fileName()
                                   : table.completeBaseName() + QLatin1Char('.') + (upper ? suffix.toUpper() : suffix);
    for (const DbfField &f : std::as_const(m_fields))
        if (isMemoField(f))
            missing.columns << f.name;
    if (missing.columns.isEmpty())
        return; // hidden columns only
    m_fields.removeIf(isMemoField);
    m_missing = missing;
    if (m_fields.isEmpty())
        notExpectedFormat();
}

qint64 DbfTable::rowCount(const RowProgress &) const
{
    qint64 rows = 0;
    for (qint64 r = 0; r < m_records; ++r)
        rows += deleted(r) ? 0 : 1;
    return rows;
}

// The memo block a record's memo field points to; 0 for none.
quint32 memoBlock(const char *p, int length)
{
    if (length == 4)
        return le32(p);
    bool ok = false;
    const quint32 block = QByteArray(p, length).trimmed().toUInt(&ok);
    return ok ? block : 0;
}

// True when every memo the table's records point to is whole in the memo
// file; a memo file cut short or overwritten would give empty memos.
bool DbfTable::memoFileWhole() const
{
    for (qint64 row = 0; row < m_records; ++row) {
        if (deleted(row))
            continue;
        for (const DbfField &f : m_fields) {
            if (isMemoField(f) && !m_memo.memo(memoBlock(m_data.constData() + recordStart(row) + f.offset, f.length)))
                return false;
        }
    }
    return true;
}

QVariant DbfTable::memo(const char *p, int length) const
{
    if (!m_hasMemo)
        return {};
    const std::optional<QByteArrayView> bytes = m_memo.memo(memoBlock(p, length));
    if (!bytes || bytes->isEmpty())
        return {};
    return m_decode(bytes->toByteArray());
}

QVariant DbfTable::value(qint64 row, int column) const
{
    const DbfField &f = m_fields.at(column);
    const char *p = m_data.constData() + recordStart(row) + f.offset;
    const QByteArray raw = QByteArray::fromRawData(p, f.length);
    switch (f.type) {
    case 'C': {
        QByteArray text(p, f.length);
        while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\0'))
            text.chop(1);
        if (text.isEmpty())
            return {};
        return m_decode(text);
    }
    case 'N':
    case 'F': {
        const QByteArray text = raw.trimmed();
        bool ok = false;
        if (f.decimals == 0) {
            const qlonglong n = text.toLongLong(&ok);
            if (ok)
                return n;
        }
        const double d = text.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case 'D': {
        const QDate date = QDate::fromString(QString::fromLatin1(raw), QStringLiteral("yyyyMMdd"));
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case 'L':
        switch (p[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return true;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return false;
        default:
            return {};
        }
    case 'M':
        return memo(p, f.length);
    case 'I':
        return f.length == 4 ? QVariant(qint32(le32(p))) : QVariant();
    case 'Y': {
        qint64 cents = 0;
        std::memcpy(&cents, p, qMin(8, f.length));
        return double(qFromLittleEndian(cents)) / 10000.0;
    }
    case 'B': {
        if (f.length != 8)
            return memo(p, f.length);
        double d = 0;
        std::memcpy(&d, p, 8);
        return d;
    }
    case 'T': {
        const qint32 julian = qint32(le32(p));
        const qint32 ms = qint32(le32(p + 4));
        if (julian == 0 && ms == 0)
            return {};
        return QDateTime(QDate::fromJulianDay(julian), QTime::fromMSecsSinceStartOfDay(ms));
    }
    case 'G':
        return {};
    default: {
        const QByteArray text = raw.trimmed();
        return text.isEmpty() ? QVariant() : QVariant(m_decode(text));
    }
    }
}

class DbfCursor : public SourceCursor
{
  public:
    explicit DbfCursor(std::shared_ptr<const DbfTable> table)
        : m_table(std::move(table))
    {}
    bool next() override
    {
        while (++m_row < m_table->records()) {
            if (!m_table->deleted(m_row))
                return true;
        }
        return false;
    }
    QVariant value(int column) const override
    {
        if (m_row < 0 || m_row >= m_table->records())
            raiseJetError(JetErr::NoCurrentRecord);
        return m_table->value(m_row, column);
    }
    qint64 sourceRow() const override { return m_row + 1; }
    QString codePageNote() const override { return m_table->codePageNote(); }

  private:
    std::shared_ptr<const DbfTable> m_table;
    qint64 m_row = -1;
};

std::unique_ptr<SourceCursor> DbfTable::open(std::shared_ptr<const SourceTableFile> self) const
{
    return std::make_unique<DbfCursor>(std::static_pointer_cast<const DbfTable>(self));
}

} // namespace

std::unique_ptr<SourceDatabase> openDbfSource(const QString &path)
{
    return std::make_unique<FileTableSource>(
        path, QStringList{QStringLiteral("dbf")}, false,
        [](const QString &file, const RowProgress &) { return std::make_shared<DbfTable>(file); });
}
