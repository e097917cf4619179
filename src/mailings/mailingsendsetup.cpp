#include "mailings/mailingsendsetup.h"

#include "engine/clslistmgr.h"
#include "engine/clssocketcommunicator.h"
#include "mailings/mailevent.h"

#include <memory>

SendWindowSetup mailingSendSetup(clsListMgr &mailing, bool unattended, const QString &fallbackMailServer,
                                 MailingReports reports)
{
    // The delivery-options object of the running mailing, replaced at every start.
    auto options = std::make_shared<MailEvent>();
    SendWindowSetup setup;
    setup.unattended = unattended;
    setup.MailOptionsName = mailing.MailOptionsName();
    setup.Plenvox = mailing.Plenvox();
    setup.AddrListName = mailing.AddrListName();
    setup.MsgName = mailing.MsgName();
    setup.fallbackMailServer = fallbackMailServer;
    setup.loadDeliveryOptions = [&mailing, options] {
        *options = MailEvent();
        options->GetMEPFromDB(mailing.MailOptionsName());
        mailing.setSelectionOptions({options->bSendInBlocks, options->bIfNotYetFlagged, options->SendBlockSize,
                                     options->SentFlagToCheck, options->SentFlag});
        return SendDeliveryAddresses{options->From, options->ErrorsTo, options->ReplyTo, options->X_URL,
                                     options->SmtpServer};
    };
    setup.createEngine = [&mailing, options, reports](SendWindowHost &host) -> std::unique_ptr<SendEngine> {
        auto engine = std::make_unique<clsSocketCommunicator>(host, mailing, [options] {
            EngineDeliveryOptions engineOptions;
            engineOptions.bFlagSends = options->bFlagSends;
            engineOptions.pacing = {options->bInsertTimeDelay, options->TimeDelay, options->bTimedBlocks,
                                    options->TimedBlockSize, options->TimeIncrement};
            return engineOptions;
        });
        engine->onMailingResults = reports.results;
        if (reports.systemDatabaseUnavailable)
            QObject::connect(engine.get(), &SendEngine::SystemDatabaseUnavailable, engine.get(),
                             reports.systemDatabaseUnavailable);
        return engine;
    };
    return setup;
}
