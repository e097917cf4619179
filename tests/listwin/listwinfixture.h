#pragma once

#include "shell/programstate.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QList>
#include <QStringList>

// A program folder with its system database and the program-wide state,
// and small list files made the way the list engine makes them.
class ListWinTest : public HomeTest
{
  protected:
    ListWinTest();
    ~ListWinTest() override;

    // A new temporary list (the engine's blank list) holding the rows; each
    // row gives EAddress, FirstName, LastName, ... in the table's order.
    QString makeTempList(const QList<QStringList> &rows = {});
    // The same without the key on EAddress, so rows may repeat an address.
    QString makeUnkeyedList(const QList<QStringList> &rows);
    // A stored list registered under the name.
    QString makeStoredList(const QString &name, const QList<QStringList> &rows = {});
    // The list's addresses in row-key order.
    static QStringList addresses(const QString &path);
    // A column's values in row-key order.
    static QStringList values(const QString &path, const QString &column);

    ProgramState state;
    ScriptedPrompts prompts;
};
