// Work typed where no new document holds it, when the session ends (the
// display goes, or the session manager asks the program to save and ends
// the session): a value typed into a cell of a stored list, the cell still
// open, is written into the list; the mailing wizard's new group, named and
// described but not made yet, is made under a name of its own. Each is
// named in Errors.log with why, as a kept message is.
#include "app/sessionondisplay.h"
#include "common/programfolders.h"
#include "common/stores/groupstore.h"
#include "platform/db/database.h"
#include "support/storedmailing.h"
#include "support/xsmpmanager.h"

#include <gtest/gtest.h>

namespace {

enum class Work { StoredListCell, WizardGroup };
enum class End { DisplayEnds, Logout };

struct KeptCase
{
    const char *name;
    Work work;
    End end;
};

void PrintTo(const KeptCase &c, std::ostream *out)
{
    *out << c.name;
}

class KeptWorkIsNamed : public SessionOnADisplay, public ::testing::WithParamInterface<KeptCase>
{
  protected:
    KeptWorkIsNamed()
    {
        StoredMailing::create(StoredMailing::recipients(3));
        MailingFixture::addProfile(QString::fromLatin1(DefaultProfileName), {});
    }
};

TEST_P(KeptWorkIsNamed, TheTypedWorkIsKeptAndNamed)
{
    const KeptCase c = GetParam();
    const QString scenario = c.work == Work::StoredListCell ? "stored-list Customers" : "wizard";
    ASSERT_TRUE(start(scenario, "typed", manager.networkIds())) << standardError().toStdString();
    if (c.end == End::DisplayEnds) {
        endTheDisplay();
    } else {
        ASSERT_TRUE(waitUntil([&] { return manager.clientRegistered(); }, 30000)) << "the program joins the session";
        manager.askToSave(XsmpManager::Save::Both, true, XsmpManager::Interaction::None);
        ASSERT_TRUE(waitUntil([&] { return manager.saveDone(); }, 60000)) << "the program has saved";
        manager.die();
    }
    ASSERT_TRUE(programEnds()) << "the program ends";

    ASSERT_NO_FATAL_FAILURE(startAgain());
    const QString why = c.end == End::DisplayEnds ? "The display was lost." : "The desktop session is ending.";
    if (c.work == Work::StoredListCell) {
        EXPECT_EQ(Database::openToRead(StoredMailing::listPath())
                      .scalar("SELECT FirstName FROM AddressList WHERE EAddress = 'r000@example.com'")
                      .toString(),
                  "Carol");
        EXPECT_TRUE(errorLog().contains(why + " The list 'Customers' had a value being typed, 'Carol' (row 1, column "
                                              "FirstName): it is written into the list."))
            << errorLog().toStdString() << standardError().toStdString();
    } else {
        const QStringList kept = GroupStore().names().filter("Spring sale");
        ASSERT_EQ(kept.size(), 1) << kept.join(" | ").toStdString() << standardError().toStdString();
        EXPECT_TRUE(kept[0].startsWith("Spring sale (kept ")) << kept[0].toStdString();
        EXPECT_EQ(GroupStore().description(kept[0]), "For the spring");
        EXPECT_TRUE(errorLog().contains(why +
                                        " The mailing wizard's new group 'Spring sale' had not been made: it is "
                                        "kept as the group '" +
                                        kept[0] + "'."))
            << errorLog().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Kept, KeptWorkIsNamed,
                         ::testing::Values(KeptCase{"StoredListCellDisplayEnds", Work::StoredListCell,
                                                    End::DisplayEnds},
                                           KeptCase{"StoredListCellLogout", Work::StoredListCell, End::Logout},
                                           KeptCase{"WizardGroupDisplayEnds", Work::WizardGroup, End::DisplayEnds},
                                           KeptCase{"WizardGroupLogout", Work::WizardGroup, End::Logout}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
