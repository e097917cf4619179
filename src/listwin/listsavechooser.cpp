#include "listwin/listsavechooser.h"

#include "shell/opendeletechooser.h"

namespace {

ListSaveChooser &installed()
{
    static ListSaveChooser chooser;
    return chooser;
}

} // namespace

void setListSaveChooser(ListSaveChooser chooser)
{
    installed() = std::move(chooser);
}

ListSaveChoice runListSaveChooser(QWidget *asking, bool saveCommand)
{
    return installed() ? installed()(asking, saveCommand) : ListSaveChoice{};
}

ListSaveChoice saveInChooserWindow(QWidget *asking, bool saveCommand)
{
    // The chooser answers Save only once the list is stored.
    const int button = OpenSaveDelete(int(ObjectKind::List), OpenDeleteChooser::SaveNew, saveCommand, asking);
    return {button, button == SaveAnswer::Save};
}
