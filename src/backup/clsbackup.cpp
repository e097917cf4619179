#include "backup/clsbackup.h"

#include "backup/frmbackup.h"

clsBackup::clsBackup()
{
    // The window owns itself: it stays open after this object is gone.
    auto *window = new frmBackup();
    window->show();
}
