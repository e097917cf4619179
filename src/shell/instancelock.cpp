/*
 * Supplies the text a second start shows while the lock is held.
 */
#include "shell/instancelock.h"

QString alreadyRunningMessage()
{
    return QStringLiteral("Plenvox is already running from this folder.\r\nOnly one copy of Plenvox can work with "
                          "its lists and messages at a time.");
}
