#pragma once

#include "fakehost.h"
#include "listwin/frmlist.h"
#include "listwin/listactionsummary.h"
#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"
#include "shell/mainprogramhost.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "support/hostparts.h"
#include "support/recordedstoredobjects.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QList>
#include <QStringList>

class ListGridView;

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
    // The same, a copy of a list file.
    static QString storeList(const QString &name, const QString &listFile);
    // The list's addresses in row-key order.
    static QStringList addresses(const QString &path);
    // A column's values in row-key order.
    static QStringList values(const QString &path, const QString &column);
    // Types into the current cell as a user does: the first key opens the
    // cell's editor, the rest go into it, and the closing key writes it.
    static void typeIntoCell(ListGridView &grid, const QString &text, Qt::Key closing = Qt::Key_Return);

    ProgramState state;
    RecordedStoredObjects storedObjects;
    ScriptedPrompts prompts;
};

// Records what the summary box would show when it is asked for, and hands
// every prompt on to the scripted answers.
class SummarySpy : public PromptResponder
{
  public:
    SummarySpy(ScriptedPrompts &prompts, ListActionSummary &summary)
        : m_prompts(prompts)
        , m_summary(summary)
    {
        setPromptResponder(this);
    }
    ~SummarySpy() override { setPromptResponder(&m_prompts); }
    PromptAnswer answer(const PromptRequest &request) override
    {
        if (request.kind == PromptKind::Window && request.text == QLatin1String("frmAskBox")) {
            titles << m_summary.ActionTitle;
            frames << m_summary.frames();
            accounts << m_summary.RowsAccount;
            return {};
        }
        return m_prompts.answer(request);
    }
    QStringList titles;
    QList<QList<ListActionSummary::Frame>> frames;
    QStringList accounts; // what became of the rows, as the box tells it

  private:
    ScriptedPrompts &m_prompts;
    ListActionSummary &m_summary;
};

// The main window with its list windows, list operations and summary box
// lent to the list engine, as the program composes them. The criteria
// builder answers `criterion`.
class ComposedListTest : public ListWinTest
{
  protected:
    ComposedListTest();
    ~ComposedListTest() override;

    // The captions of the list windows in load order.
    QStringList captions() const;

    class Host : public MainProgramHost
    {
      public:
        using MainProgramHost::MainProgramHost;
        QString ShowSQLDialog(const QString &, bool, const QString &, const QString &) override { return criterion; }
        QString criterion;
    };

    mdiMain frame{HostParts::noConsoleToShow};
    ListWindowOpener opener{frame, cancelledSave};
    ListOperations operations{opener};
    FakeProfileWizard profileWizard;
    Host host{frame,
              lentListWindows(opener, operations),
              profileWizard,
              HostParts::cancelledCriteria,
              HostParts::noImportWizard,
              HostParts::noMailingWizard,
              HostParts::noConsole};
    SummarySpy spy{prompts, operations.summary()};
};
