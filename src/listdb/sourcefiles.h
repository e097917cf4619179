#pragma once

#include "listdb/sourcedriver.h"

#include <QHash>

#include <functional>

// An Access (Jet) file, read through the import reader.
std::unique_ptr<SourceDatabase> openJetSource(const QString &path);

// One table of a file-per-table source, loaded once and kept while the source
// is open.
class SourceTableFile
{
  public:
    virtual ~SourceTableFile() = default;
    virtual QStringList columns() const = 0;
    virtual qint64 rowCount(const RowProgress &progress) const = 0;
    virtual std::optional<MissingPart> missingPart() const { return std::nullopt; }
    // The rows when they are known without reading the file again.
    virtual std::optional<qint64> countedRows() const { return rowCount({}); }
    // The cursor keeps the table alive through the shared pointer it is given.
    virtual std::unique_ptr<SourceCursor> open(std::shared_ptr<const SourceTableFile> self) const = 0;
};

// A source whose tables are the files of one kind in a folder, or one such
// file given by itself. A file of the wrong kind given by itself is refused
// when the source opens; in a folder, when its table is first used.
class FileTableSource : public SourceDatabase
{
  public:
    // Loads a table's file; one that reads its column names a piece at a
    // time tells `progress` how many it has read.
    using Loader =
        std::function<std::shared_ptr<SourceTableFile>(const QString &filePath, const RowProgress &progress)>;

    // `suffixes` are the file extensions of the kind, lower case, without dot.
    FileTableSource(const QString &path, const QStringList &suffixes, bool keepExtension, Loader loader);

    QString name() const override { return m_path; }
    QList<SourceTable> tables() const override;
    std::unique_ptr<SourceCursor> open(const QString &table) const override;
    std::optional<MissingPart> missingPart(const QString &table) const override;
    std::optional<qint64> countedRows(const QString &table) const override;

  protected:
    qint64 countRows(const QString &table, const RowProgress &progress) const override;
    QStringList sourceColumns(const QString &table, const RowProgress &progress) const override;

  private:
    std::shared_ptr<SourceTableFile> load(const QString &table, const RowProgress &progress = {}) const;

    QString m_path;
    Loader m_loader;
    QStringList m_tableNames;
    QHash<QString, QString> m_files; // table name -> file path
    mutable QHash<QString, std::shared_ptr<SourceTableFile>> m_loaded;
};
