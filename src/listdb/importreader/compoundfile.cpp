/*
 * Reads and writes compound files, the sector-based container that holds one or more named
 * streams. Reader::open checks the header and builds the FAT from the sector numbers listed in the
 * header and in the chain of DIFAT sectors. stream() then follows the directory chain, finds a
 * stream entry by name and follows that stream's own FAT chain. Each sector number is checked by
 * sector() before it is read, and each walk stops once it has taken more steps than the file has
 * sectors. write() works out how many FAT and DIFAT sectors are needed, then writes the header,
 * stream, directory, FAT and DIFAT in that sector order.
 */
#include "compoundfile.h"

#include <QIODevice>
#include <QList>
#include <QtEndian>

namespace CompoundFile {

namespace {

// Besides marking the end of nothing, this value also means "no entry" in the directory's links.
constexpr quint32 NoSector = 0xFFFFFFFF; // also "no entry" in the directory
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSectorMark = 0xFFFFFFFD;
constexpr quint32 DifatSectorMark = 0xFFFFFFFC;
constexpr char Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// The header itself holds the first 109 FAT sector numbers, starting at offset 76.
constexpr qint64 HeaderDifatEntries = 109;
constexpr qint64 DirectoryEntrySize = 128;
// Streams below this size live in the small-stream container, which this code does not read.
constexpr qint64 SmallStreamCutoff = 4096;

quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// A compound file from outside: every sector number it holds is checked
// before it is followed, and no chain is followed longer than the file.
class Reader
{
  public:
    // Only a reference is kept, so the byte array must outlive the Reader.
    explicit Reader(const QByteArray &file)
        : m_file(file)
    {}

    bool open()
    {
        if (m_file.size() < 512 || !m_file.startsWith(QByteArrayView(Signature, 8)))
            return false;
        // The sector shift at offset 30: 9 gives 512-byte sectors and 12 gives 4,096-byte ones.
        const quint16 shift = qFromLittleEndian<quint16>(m_file.constData() + 30);
        if (shift != 9 && shift != 12)
            return false;
        m_sectorSize = qint64(1) << shift;
        // Sector 0 starts right after the header, which takes up one sector. A 20,480-byte file
        // with 4,096-byte sectors therefore has 4 sectors.
        m_sectors = m_file.size() / m_sectorSize - 1;
        return m_sectors > 0 && readFat();
    }

    std::optional<QByteArray> stream(const QString &name) const
    {
        // Passing -1 reads the whole chain, because the directory's length is not stored.
        const std::optional<QByteArray> directory = chain(le32(header(48)), -1);
        if (!directory)
            return std::nullopt;
        for (qint64 at = 0; at + DirectoryEntrySize <= directory->size(); at += DirectoryEntrySize) {
            const char *entry = directory->constData() + at;
            const quint16 nameBytes = qFromLittleEndian<quint16>(entry + 64);
            // Type 2 marks a stream. The name length counts the terminating zero, so 64 bytes give
            // at most 31 characters.
            if (entry[66] != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString entryName = QString::fromUtf16(reinterpret_cast<const char16_t *>(entry), nameBytes / 2 - 1);
            if (entryName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // Files with 512-byte sectors keep only the low 32 bits of the size.
            const qint64 size = m_sectorSize == 512 ? le32(entry + 120) : qFromLittleEndian<qint64>(entry + 120);
            if (size < SmallStreamCutoff || size > m_sectors * m_sectorSize)
                return std::nullopt;
            return chain(le32(entry + 116), size);
        }
        return std::nullopt;
    }

  private:
    const char *header(qint64 offset) const { return m_file.constData() + offset; }

    const char *sector(quint32 index) const
    {
        // Any index at or past m_sectors gives nullptr, which every caller treats as a broken
        // file.
        return index < m_sectors ? m_file.constData() + (qint64(index) + 1) * m_sectorSize : nullptr;
    }

    // The FAT, from the sectors the header and the DIFAT sectors name.
    bool readFat()
    {
        QList<quint32> fatSectors;
        for (qint64 i = 0; i < HeaderDifatEntries; ++i)
            fatSectors << le32(header(76 + 4 * i));
        const qint64 perSector = m_sectorSize / 4;
        quint32 difat = le32(header(68));
        // The guard stops a DIFAT chain that loops back on itself.
        for (qint64 guard = 0; difat != EndOfChain && difat != NoSector; ++guard) {
            const char *p = sector(difat);
            if (!p || guard > m_sectors)
                return false;
            // The last entry of each DIFAT sector is the number of the next DIFAT sector.
            for (qint64 i = 0; i < perSector - 1; ++i)
                fatSectors << le32(p + 4 * i);
            difat = le32(p + 4 * (perSector - 1));
        }
        qint64 read = 0;
        for (const quint32 index : std::as_const(fatSectors)) {
            if (index == NoSector)
                continue;
            const char *p = sector(index);
            if (!p || ++read > m_sectors)
                return false;
            for (qint64 i = 0; i < perSector; ++i)
                m_fat << le32(p + 4 * i);
        }
        return true;
    }

    // The bytes of the chain from `first`: `size` of them, or the whole chain
    // when size is -1.
    std::optional<QByteArray> chain(quint32 first, qint64 size) const
    {
        QByteArray out;
        if (size > 0)
            out.reserve(size);
        quint32 index = first;
        // With -1, the walk runs until EndOfChain. Otherwise it runs until `size` bytes are
        // gathered: 5,000 bytes in 512-byte sectors take 10 sectors, and the last gives only 392
        // bytes.
        for (qint64 guard = 0; size < 0 ? index != EndOfChain : out.size() < size; ++guard) {
            const char *p = sector(index);
            // Checking against m_fat.size() keeps the lookup of the next sector in range.
            if (!p || guard > m_sectors || index >= quint32(m_fat.size()))
                return std::nullopt;
            out.append(p, size < 0 ? m_sectorSize : qMin(m_sectorSize, size - out.size()));
            index = m_fat.at(index);
        }
        return out;
    }

    const QByteArray &m_file;
    qint64 m_sectorSize = 512;
    qint64 m_sectors = 0;
    QList<quint32> m_fat;
};

void appendLe32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray directoryEntry(const QString &name, char type, quint32 child, quint32 start, quint32 size)
{
    QByteArray entry(DirectoryEntrySize, '\0');
    const QByteArray utf16(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
    entry.replace(0, utf16.size(), utf16);
    // The stored length includes the two-byte terminating zero.
    qToLittleEndian<quint16>(quint16(utf16.size() + 2), entry.data() + 64);
    entry[66] = type;
    entry[67] = 1; // black
    // No left or right sibling; the root reaches the only stream through `child`.
    qToLittleEndian<quint32>(NoSector, entry.data() + 68);
    qToLittleEndian<quint32>(NoSector, entry.data() + 72);
    qToLittleEndian<quint32>(child, entry.data() + 76);
    qToLittleEndian<quint32>(start, entry.data() + 116);
    qToLittleEndian<quint32>(size, entry.data() + 120);
    return entry;
}

} // namespace

std::optional<QByteArray> readStream(const QByteArray &file, const QString &name)
{
    Reader reader(file);
    if (!reader.open())
        return std::nullopt;
    return reader.stream(name);
}

bool write(QIODevice &device, const QString &name, const QByteArray &stream)
{
    constexpr qint64 SectorSize = 512;
    constexpr qint64 PerSector = SectorSize / 4;
    // A stream under the cutoff would belong in the small-stream container.
    const qint64 size = qMax(qint64(stream.size()), SmallStreamCutoff);
    const qint64 streamSectors = (size + SectorSize - 1) / SectorSize;
    // The FAT covers every sector, its own and the DIFAT's among them.
    qint64 fatSectors = 1;
    qint64 difatSectors = 0;
    // Adding a FAT or DIFAT sector can raise the count of sectors the FAT must cover, so the
    // counts are recomputed until they stop changing. For 8 stream sectors the total is 10, which
    // needs 1 FAT sector and no DIFAT sector, so the loop ends on its first pass.
    for (;;) {
        const qint64 total = streamSectors + 1 + fatSectors + difatSectors;
        const qint64 fat = (total + PerSector - 1) / PerSector;
        const qint64 difat = qMax<qint64>(0, (fat - HeaderDifatEntries + PerSector - 2) / (PerSector - 1));
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    // Layout: stream sectors from 0, then one directory sector, then the FAT sectors, then the
    // DIFAT sectors.
    const quint32 directorySector = quint32(streamSectors);
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + quint32(fatSectors);

    QByteArray header(Signature, 8);
    header.append(16, '\0'); // class id
    header.append("\x3E\x00\x03\x00\xFE\xFF\x09\x00\x06\x00", 10);
    header.append(6, '\0');
    appendLe32(header, 0); // directory sectors (none in version 3)
    appendLe32(header, quint32(fatSectors));
    appendLe32(header, directorySector);
    appendLe32(header, 0); // transactions
    appendLe32(header, quint32(SmallStreamCutoff));
    // The small-stream container stays empty because the stream is never under the cutoff.
    appendLe32(header, EndOfChain); // no small-stream FAT
    appendLe32(header, 0);
    appendLe32(header, difatSectors > 0 ? firstDifat : EndOfChain);
    appendLe32(header, quint32(difatSectors));
    for (qint64 i = 0; i < HeaderDifatEntries; ++i)
        appendLe32(header, i < fatSectors ? firstFat + quint32(i) : NoSector);

    // The root's child is entry 1, the stream. The root has no data of its own, so it starts at
    // EndOfChain.
    QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0) +
                           directoryEntry(name, 2, NoSector, 0, quint32(size));
    // Four 128-byte entries fill the single 512-byte directory sector.
    for (int unused = 0; unused < 2; ++unused)
        directory += directoryEntry(QString(), 0, NoSector, 0, 0);

    QByteArray fat;
    fat.reserve(fatSectors * SectorSize);
    // Each stream sector points to the next one, and the last ends the chain.
    for (qint64 i = 0; i < streamSectors; ++i)
        appendLe32(fat, i + 1 < streamSectors ? quint32(i + 1) : EndOfChain);
    appendLe32(fat, EndOfChain); // the directory
    for (qint64 i = 0; i < fatSectors; ++i)
        appendLe32(fat, FatSectorMark);
    for (qint64 i = 0; i < difatSectors; ++i)
        appendLe32(fat, DifatSectorMark);
    // The rest of the last FAT sector is filled with free entries.
    while (fat.size() < fatSectors * SectorSize)
        appendLe32(fat, NoSector);

    QByteArray difat;
    for (qint64 d = 0; d < difatSectors; ++d) {
        for (qint64 i = 0; i < PerSector - 1; ++i) {
            // DIFAT entries continue the FAT sector list after the 109 held in the header.
            const qint64 fatIndex = HeaderDifatEntries + d * (PerSector - 1) + i;
            appendLe32(difat, fatIndex < fatSectors ? firstFat + quint32(fatIndex) : NoSector);
        }
        appendLe32(difat, d + 1 < difatSectors ? firstDifat + quint32(d + 1) : EndOfChain);
    }

    // streamSectors * 512 is never less than stream.size(), so the padding size is never negative.
    const QByteArray padding(streamSectors * SectorSize - stream.size(), '\0');
    // The writes follow the sector layout, so each sector number given in the header and FAT lands
    // on its data.
    return device.write(header) == header.size() && device.write(stream) == stream.size() &&
           device.write(padding) == padding.size() && device.write(directory) == directory.size() &&
           device.write(fat) == fat.size() && device.write(difat) == difat.size();
}

} // namespace CompoundFile
