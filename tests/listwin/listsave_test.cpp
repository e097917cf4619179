#include "listwinfixture.h"

#include "listwin/frmlist.h"
#include "listwin/listgridview.h"
#include "listwin/listsavechooser.h"
#include "listwin/listwindowopener.h"

#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "platform/ui/forms.h"
#include "shell/mainprogramhost.h"
#include "shell/mdimain.h"
#include "shell/opendeletechooser.h"
#include "shell/programstate.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// The main window with its list windows lent to the list engine, as the
// program composes them.
class ListSave : public ListWinTest
{
  protected:
    ListSave()
    {
        setListEngineHost(&host);
        frame.show();
    }
    ~ListSave() override
    {
        setListEngineHost(nullptr);
        for (QWidget *w : Forms::named(QStringLiteral("frmList")))
            delete w;
    }
    frmList *window(const QString &caption) const
    {
        for (QWidget *w : Forms::named(QStringLiteral("frmList")))
            if (w->windowTitle() == caption)
                return qobject_cast<frmList *>(w);
        return nullptr;
    }
    // The chooser as a user fills it: the name typed, then Save.
    void nameInChooser(const QString &name) { nameToType = name; }
    ListSaveChoice chooseName(QWidget *asking, bool saveCommand) const
    {
        OpenDeleteChooser chooser(storedObjectServices());
        chooser.setup(ObjectKind::List, OpenDeleteChooser::SaveNew, saveCommand, asking);
        chooser.setNewName(nameToType);
        chooser.cmdOperation_Click(0);
        return ListSaveChoice{chooser.result(), chooser.result() == SaveAnswer::Save};
    }
    static void type(frmList *w, int row, int column, const QString &text)
    {
        w->grid().model()->setData(w->grid().model()->index(row, column), text);
    }

    mdiMain frame{HostParts::noConsoleToShow};
    QString nameToType;
    ListWindowOpener opener{frame,
                            [this](QWidget *asking, bool saveCommand) { return chooseName(asking, saveCommand); }};
    FakeProfileWizard profileWizard;
    MainProgramHost host{frame,
                         {.newListWindow = [this]() -> ListWindow * { return opener.newListWindow(); },
                          .showList = [this](QString &path) { opener.showList(path); },
                          .askBox = []() -> AskBox * { return nullptr; }},
                         profileWizard,
                         HostParts::cancelledCriteria,
                         HostParts::noImportWizard,
                         HostParts::noMailingWizard,
                         HostParts::noConsole};
};

TEST_F(ListSave, ANewListSavedUnderANameReopensStoredAndKeepsEveryEdit)
{
    opener.createEmptyList();
    QPointer<frmList> untitled = window(QStringLiteral("Untitled Mailing List 1"));
    ASSERT_TRUE(untitled);
    type(untitled, 0, 0, QStringLiteral("ann@x.org"));
    type(untitled, 0, 1, QStringLiteral("Ann"));

    nameInChooser(QStringLiteral("Club"));
    untitled->saveMeAs();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(untitled.isNull());
    frmList *stored = window(QStringLiteral("Club"));
    ASSERT_NE(stored, nullptr);
    const QString path = ListFolder() + QStringLiteral("Club.mdb");
    EXPECT_EQ(Forms::tag(stored), path);
    EXPECT_TRUE(ListRegistryStore().contains(QStringLiteral("Club")));
    EXPECT_FALSE(stored->controller().mbDataChanged);
    EXPECT_TRUE(stored->isVisible());
    EXPECT_EQ(frame.activeForm(), stored);

    // A stored list is written as it is edited and closes without a question.
    type(stored, 0, 2, QStringLiteral("Archer"));
    EXPECT_TRUE(stored->close());
    EXPECT_EQ(values(path, QStringLiteral("LastName")), QStringList{"Archer"});
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), QStringList{"Ann"});
}

TEST_F(ListSave, ClosingAChangedNewListSavesItThroughTheChooser)
{
    opener.createEmptyList();
    frmList *untitled = window(QStringLiteral("Untitled Mailing List 1"));
    type(untitled, 0, 0, QStringLiteral("bo@x.org"));
    nameInChooser(QStringLiteral("Friends"));
    EXPECT_TRUE(untitled->close());
    EXPECT_TRUE(ListRegistryStore().contains(QStringLiteral("Friends")));
    EXPECT_EQ(addresses(ListFolder() + QStringLiteral("Friends.mdb")), QStringList{"bo@x.org"});
}

TEST_F(ListSave, AChooserThatCannotStoreTheListKeepsTheWindowOpen)
{
    opener.createEmptyList();
    frmList *untitled = window(QStringLiteral("Untitled Mailing List 1"));
    type(untitled, 0, 0, QStringLiteral("bo@x.org"));
    nameInChooser(QStringLiteral("bad/name"));
    prompts.button(vbOK).button(vbOK);
    state.shutDownCancelled = false;
    EXPECT_FALSE(untitled->close());
    EXPECT_TRUE(state.shutDownCancelled);
    EXPECT_FALSE(prompts.messages().isEmpty());
}

TEST_F(ListSave, SaveOfAnEmptyNewListAndCloseOfAnUntouchedOneAskNothing)
{
    opener.createEmptyList();
    frmList *untitled = window(QStringLiteral("Untitled Mailing List 1"));
    untitled->saveMe(QStringLiteral("Save Email List"));
    EXPECT_TRUE(untitled->close());
    EXPECT_TRUE(prompts.asked().isEmpty());
}

} // namespace
