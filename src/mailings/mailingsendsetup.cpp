#include "mailings/mailingsendsetup.h"

#include "engine/clslistmgr.h"
#include "engine/clssocketcommunicator.h"
#include "mailings/mailevent.h"
#include "mailings/mailingrecord.h"

#include <memory>

namespace {

template <typename Signal, typename Handler>
void connectIfGiven(SendEngine *engine, Signal signal, const Handler &handler)
{
    if (handler)
        QObject::connect(engine, signal, engine, handler);
}

} // namespace

SendWindowSetup mailingSendSetup(clsListMgr &mailing, bool unattended, std::function<MailingSettings()> settings,
                                 MailingReports reports)
{
    SendWindowSetup setup;
    setup.unattended = unattended;
    setup.MailOptionsName = mailing.MailOptionsName();
    setup.Plenvox = mailing.Plenvox();
    setup.AddrListName = mailing.AddrListName();
    setup.MsgName = mailing.MsgName();
    setup.loadMailingStart = [&mailing, settings] {
        // A fresh delivery-options object at every start.
        MailEvent options;
        options.GetMEPFromDB(mailing.MailOptionsName());
        const MailingSettings now = settings ? settings() : MailingSettings{};
        return mailingStartFrom(options, now.send, now.fallbackMailServer);
    };
    setup.createEngine = [&mailing, reports]() -> std::unique_ptr<SendEngine> {
        auto engine = std::make_unique<clsSocketCommunicator>(mailing);
        mailingRunRecorder().follow(*engine, reports.record);
        connectIfGiven(engine.get(), &SendEngine::MailingEnded, reports.ended);
        connectIfGiven(engine.get(), &SendEngine::SystemDatabaseUnavailable, reports.systemDatabaseUnavailable);
        connectIfGiven(engine.get(), &SendEngine::NoAddresses, reports.noAddresses);
        connectIfGiven(engine.get(), &SendEngine::ErrorLogged, reports.logError);
        // The window shows that a run's record waits, and when it is written.
        SendEngine *shown = engine.get();
        QObject::connect(&mailingRunRecorder(), &MailingRunRecorder::told, shown,
                         [shown](const QString &line) { emit shown->Mailed(line, false, false); });
        return engine;
    };
    return setup;
}
