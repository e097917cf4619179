#include "listwin/listsavechooser.h"

#include "common/stores/listregistrystore.h"
#include "listdb/listactions.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "shell/documentwindow.h"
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

ListSaveChoice runListSaveChooser(const QString &listPath, const QString &caption, bool saveCommand)
{
    if (installed())
        return installed()(listPath, caption, saveCommand);
    return askListNameAndSave(listPath, caption, saveCommand);
}

ListSaveChoice askListNameAndSave(const QString &listPath, const QString &caption, bool saveCommand)
{
    if (!saveCommand) {
        const int answer =
            MsgBox(QStringLiteral("Do you want to save the changes to '") + caption + QStringLiteral("'?"),
                   vbYesNoCancel | vbQuestion, QStringLiteral("Save Email List"));
        if (answer == vbNo)
            return {SaveAnswer::DontSave, false};
        if (answer == vbCancel)
            return {SaveAnswer::Cancel, false};
    }
    const std::optional<QString> name =
        InputBox(QStringLiteral("Please supply a name for this mailing list"), QStringLiteral("Save Email List"));
    if (!name)
        return {SaveAnswer::Cancel, false};
    if (name->trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Please supply a name for this mailing list"));
        return {SaveAnswer::Cancel, false};
    }
    SaveList(listPath, name->trimmed(), QString(), true);
    return {SaveAnswer::Save, ListRegistryStore().contains(name->trimmed())};
}

ListSaveChoice saveInChooserWindow(const QString &listPath, const QString &, bool saveCommand)
{
    QWidget *asking = nullptr;
    for (QWidget *window : Forms::named(QLatin1String(FormNames::List)))
        if (Forms::tag(window) == listPath)
            asking = window;
    const int button = OpenSaveDelete(int(ObjectKind::List), OpenDeleteChooser::SaveNew, saveCommand, asking);
    // The chooser answers Save only once the list is stored.
    return {button, button == SaveAnswer::Save};
}
