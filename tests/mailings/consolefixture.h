#pragma once

#include "mailings/consolecontroller.h"

#include "engine/clslistmgr.h"
#include "mailings/deliveryoptionscommands.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QStringList>

#include <memory>

// The delivery-options wizard as a test sees it: it records each opening as
// "new" or "edit <set> <page>".
class RecordingWizard : public DeliveryOptionsWizard
{
  public:
    void newSet() override { openings << QStringLiteral("new"); }
    bool editSet(const QString &name, int page) override
    {
        openings << QStringLiteral("edit %1 %2").arg(name).arg(page);
        return true;
    }
    QStringList openings;
};

// The console's host as a test sees it: it records what the console asks of
// the program around it.
class RecordingConsoleHost : public ConsoleHost
{
  public:
    void saveSetting(const QString &key, const QString &value) override { settings << key + "=" + value; }
    clsListMgr &currentMailing() override { return mailing; }
    void ShowSendMailWindow() override
    {
        sendWindows << QStringLiteral("%1 %2/%3/%4/%5")
                           .arg(mailing.MailEventID())
                           .arg(mailing.Plenvox(), mailing.AddrListName(), mailing.MsgName(),
                                mailing.MailOptionsName());
    }
    void showDeliveryOptionsForMailing(const QString &options, const QString &list) override
    {
        deliveryOptions << options + "|" + list;
    }
    DeliveryOptionsWizard &deliveryOptionsWizard() override { return wizard; }
    void ShowListFromName(const QString &list) override { lists << list; }
    void OpenMessage(const QString &message, const QString &list) override { messages << message + "|" + list; }
    void editGroupDescription() override { ++groupEdits; }

    QStringList settings;
    clsListMgr mailing;
    QStringList sendWindows; // "id group/list/message/options" of each send window shown
    QStringList deliveryOptions;
    RecordingWizard wizard;
    QStringList lists;
    QStringList messages;
    int groupEdits = 0;
};

// A program folder with a system database holding the groups "News" and
// "Alpha", the lists "Customers" and "Friends", the messages "Autumn" and
// "Winter" and the delivery options "Default Delivery Options" and "Weekly";
// mailings are added by each test.
class ConsoleTest : public HomeTest
{
  protected:
    void SetUp() override;

    // Adds a mailing row; returns its number.
    qint32 addMailing(const QString &group, const QString &list, const QString &message,
                      const QString &options = QStringLiteral("Weekly"), const QString &dateSent = {},
                      const QVariant &sentCount = 0);
    ConsoleController &load();

    // The outline as "<level> <name>" lines, mailing rows with " #<id>".
    QStringList outlineLines() const;

    ScriptedPrompts prompts;
    RecordingConsoleHost host;
    std::unique_ptr<ConsoleController> console;
};
