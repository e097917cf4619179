#include "listwin/listsavechooser.h"

#include "shell/opendeletechooser.h"

ListSaveChoice saveInChooserWindow(QWidget *asking, bool saveCommand)
{
    // The chooser answers Save only once the list is stored.
    const int button = OpenSaveDelete(int(ObjectKind::List), OpenDeleteChooser::SaveNew, saveCommand, asking);
    return {button, button == SaveAnswer::Save};
}
