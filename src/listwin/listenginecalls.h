#pragma once

#include "common/programend.h"
#include "listdb/importengine.h"
#include "listdb/mergeaccount.h"

#include <QString>
#include <QStringList>

#include <memory>

// The list engine's operations as the windows run them: each calls the
// engine, shows its status text in panel 3 of the main window's status bar,
// asks what the engine needs asked and tells the messages the engine
// answers. They keep the names the windows call them by.

// Shows the messages through the prompt seam, in order.
void TellListMessages(const ListMessages &messages);

// The path of the new list or an outcome code ("<..."). The first list's row
// stands for a mailbox both lists hold; `rows`, when given, receives what
// became of the rows of both.
QString gMergeLists(const QString &append1, const QString &append2, MergeAccount *rows = nullptr);
// Needs two list windows open.
QString gCleanList(const QString &toClean, const QString &cleanSource);
// Without a filter the criteria builder asks for one.
QString gFilterList(const QString &listPath, const QString &Filter);
QString gFindDuplicates(const QString &db1, const QString &db2);
void gExportList(const QString &srcName, const QString &trgName);

// The import wizard's source access and import, with the wizard's counters,
// its Interrupt button and its criterion. SetupAddressData opens the source
// of the wizard's type (an ImportSourceType code). What the import came to, its
// messages told: the new list, open; nothing when it made no list; a closed
// database when the criterion left no list (the target is then the outcome
// code). The rows without an address open in a list window of their own,
// named in the summary box.
std::unique_ptr<SourceDatabase> SetupAddressData(int sourceType, QString &Filename, QString folder);
QString SourceText(const QString &tableName, const QString &FieldName, const SourceDatabase *DB);
ImportOutcome CreateAddressList(const QString &tableName, QString FieldNames, std::unique_ptr<SourceDatabase> &srcdb);

// A contact database import, from its wizard until its list is in a window,
// for the session's end: stopped as its Interrupt stops it. Once the display
// has gone the loop never returns to the import: the rows it has copied
// become its list at once, and the lists it has built and not shown yet are
// kept, named, as their windows would keep them. One at a time; the import
// (CreateAddressList) tells the one in charge how far it is.
class ImportUnderWay final : public WorkUnderWay
{
  public:
    ImportUnderWay();
    ~ImportUnderWay() override;

    static ImportUnderWay *current();
    // The copy's run while it copies; nullptr once it has ended.
    void copying(ImportRun *run) { m_run = run; }
    // The lists the import has built, which are shown next.
    void built(const ImportOutcome &outcome);

    void stopForTheEnd(const QString &reason) override;

  private:
    ImportRun *m_run = nullptr;
    QStringList m_lists;
    QString m_stoppedAt;
};
// Sets the rows without a valid address of a new list apart into a companion
// list, which opens in a list window of its own, named in the summary box.
// `rows` is what the import read and left out (its list part is counted
// here); the summary box tells what became of all of them. Always false, as
// the import's own step was.
bool SaveNullEntries(Database &impDB, const ImportRowsAccount &rows);
// The GoldMine import: the new list's path.
QString gGoldmineImport(const QString &fName);

// The start-up check of the default delivery options: when the set is
// missing, says so and opens the delivery-options wizard to make it.
void VerifyDefaultProfile();
