#pragma once

#include "scheduler/senderlaunch.h"

#include "common/stores/errortablestore.h"
#include "common/stores/mailingstore.h"
#include "support/scriptedprompts.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <functional>

// Scheduled mailings in the test's system database, and a program starter
// that records what it was asked to start.
namespace ScheduleFixture {

// A system database with no mailings.
void makeDatabase();
// Adds a mailing of the list; the values given override the defaults
// (active, unsent, no schedule). Returns its number.
qint32 addMailing(const QString &listName, const QVariantMap &columns = {});
// The stored values of a mailing's column.
QVariant column(qint32 number, const QString &name);
QList<ErrorRow> errorRows();

} // namespace ScheduleFixture

// Answers as scripted, calling seen() as each question comes, so that a test
// sees what the scheduler does while it asks.
struct WatchedPrompts : ScriptedPrompts
{
    using ScriptedPrompts::answer;
    PromptAnswer answer(const PromptRequest &request) override
    {
        seen();
        return ScriptedPrompts::answer(request);
    }

    std::function<void()> seen;
};

class RecordingStarter : public ProgramStarter
{
  public:
    struct Start
    {
        QString program;
        QString arguments;
    };
    bool start(const QString &program, const QString &argumentText, QString *failure) override;

    QList<Start> started;
    // Programs that fail to start.
    QStringList failing;
    // Runs at every start that succeeds (after it is recorded).
    std::function<void()> onStart;
};
