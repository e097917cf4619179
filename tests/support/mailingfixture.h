#pragma once

#include "common/stores/deliveryoptionsstore.h"


#include <QString>
#include <QVariantMap>
#include <QVector>

// A program folder's mailing data for tests: a system database made by the
// data layer, registered list files and rows of Message and Profile.
namespace MailingFixture {

// The data folders and a new system database (no sample data).
void makeSystemDatabase();

// One row of a list: column name -> value (a missing column stays Null).
using ListRow = QVariantMap;

// A list file in AddressLists with the standard columns plus the extra
// ones named, holding rows, registered under name in table List.
void addList(const QString &name, const QString &fileName, const QVector<ListRow> &rows,
             const QStringList &extraColumns = {});

// Inserts a row into a table of the system database (column -> value).
void insertRow(const QString &table, const QVariantMap &values);

// A Message row with the greeting manager's defaults, then values over them.
void addMessage(const QString &name, const QVariantMap &values);

// A Profile row named name with values (column -> value).
void addProfile(const QString &name, const QVariantMap &values);

// The delivery-options wizard's values with every option set, quotes in the
// criterion and the sent flag included.
ProfileFormValues deliveryOptionsForm(const QString &name);

} // namespace MailingFixture
