/*
 * Tests the POP account page and the password form it stores. The fixture fills the account list
 * before each test, and its type helper edits the boxes as a user would. Each test drives the page
 * through its edit, click and select methods, then checks the page's own fields (items, selection,
 * button states, change flags) and what Pop3AccountStore holds afterwards. Answers to the page's
 * prompts are queued on prompts before the click that asks for them, and are used in that order.
 */
#include "mailbox/popaccountpage.h"

#include "common/stores/pop3accountstore.h"
#include "common/stores/systemdatabase.h"
#include "mailbox/pop3password.h"
#include "mailboxfixture.h"

namespace {

class AccountPageTest : public MailboxTest
{
  protected:
    // Fills the list when the fixture is built, so every test starts on the stored accounts; tests
    // that add to the store afterwards call FillAccountList again.
    AccountPageTest() { page.FillAccountList(); }

    // Edits the user name, password and host in that order, so the Add button rule is judged after
    // the last of the three.
    void type(const QString &user, const QString &password, const QString &host)
    {
        page.editUserName(user);
        page.editPassword(password);
        page.editHost(host);
    }

    POPAccountPage page;
};

TEST(Pop3Password, StoredFormIsReversibleHoldsNoQuoteAndFitsTheColumn)
{
    // The cases are the empty password, a plain one, one with a double quote, a blank and a
    // non-ASCII letter, and one of 36 characters; a 37-character one is refused with an empty
    // optional.
    for (const QString &password : {QString(), QString("s3cret"), QString("pa\"ss wörd"), QString(36, 'x')}) {
        const std::optional<QString> stored = EncodePOPPassword(password);
        ASSERT_TRUE(stored);
        EXPECT_FALSE(stored->contains('"'));
        EXPECT_LE(stored->size(), 50);
        // Only a non-empty password must differ from its stored form.
        if (!password.isEmpty()) {
            EXPECT_NE(*stored, password);
        }
        EXPECT_EQ(DecodePOPPassword(*stored), password);
    }
    EXPECT_FALSE(EncodePOPPassword(QString(37, 'x')));
}

TEST_F(AccountPageTest, TheStoredFormDependsOnTheSettingsKey)
{
    const QString builtIn = EncodePOPPassword("s3cret").value();
    // A POPPasswordKey in the settings file changes the key EncodePOPPassword uses, so a form made
    // under the built-in key no longer decodes to the same password.
    home.write("Plenvox.ini", "[ApplicationDefaults]\r\nPOPPasswordKey=another key\r\n");
    const QString keyed = EncodePOPPassword("s3cret").value();
    EXPECT_NE(keyed, builtIn);
    EXPECT_EQ(DecodePOPPassword(keyed), "s3cret");
    EXPECT_NE(DecodePOPPassword(builtIn), "s3cret");
}

TEST_F(AccountPageTest, AddStoresThePasswordOnlyWhenItIsToBeRemembered)
{
    type("ann", "s3cret", "pop.shop.example");
    EXPECT_TRUE(page.addEnabled);
    EXPECT_EQ(page.addCaption, "Add this Account");
    // The name the prompt gives when Add asks for one.
    prompts.text("Work");
    page.clickAdd();
    EXPECT_EQ(page.items, QStringList({POPAccountPage::NewAccount, "Work"}));
    EXPECT_EQ(page.selectedText(), "Work");
    // Remember Password is off, so the store holds the encoded empty password.
    EXPECT_EQ(Pop3AccountStore().find("Work")->Password, EncodePOPPassword("").value());
    EXPECT_EQ(page.password, "s3cret"); // kept for this run, not stored
    EXPECT_FALSE(page.rememberPassword);
    EXPECT_TRUE(page.removeEnabled);

    // With Remember on, editing the password sets mbPasswordChanged, and the next Add updates
    // "Work" without asking for a name.
    page.clickRememberPassword(true);
    page.editPassword("s3cret");
    EXPECT_TRUE(page.mbPasswordChanged);
    page.clickAdd(); // update
    EXPECT_FALSE(page.addEnabled);
    EXPECT_NE(Pop3AccountStore().find("Work")->Password, "s3cret"); // never in clear
    // Selecting New Account and then "Work" again reloads the boxes from the store, which shows
    // the password was stored.
    page.selectItem(0);
    page.selectItem(1);
    EXPECT_EQ(page.password, "s3cret");
    EXPECT_TRUE(page.rememberPassword);

    // Turning Remember off and updating stores the empty form again, so the reload shows no
    // password.
    page.clickRememberPassword(false);
    page.clickAdd();
    page.selectItem(1);
    EXPECT_EQ(page.password, "");
    EXPECT_FALSE(page.rememberPassword);
}

TEST_F(AccountPageTest, RefusedNames)
{
    Pop3AccountStore().add({"Work", "ann", "", "pop.shop.example"});
    page.FillAccountList();
    type("bob", "", "pop.home.example");
    // Answers in order: "WORK" is refused as a duplicate and OK closes that message; the reserved
    // name is refused and OK closes it; the third Add's name prompt is cancelled.
    prompts.text("WORK").button(vbOK).text(POPAccountPage::NewAccount).button(vbOK).cancel();
    page.clickAdd();
    page.clickAdd();
    page.clickAdd();
    EXPECT_EQ(prompts.messages(),
              (QStringList{"This account already exists, please choose another name.",
                           "An account may not be named <New Account>, please choose another name."}));
    EXPECT_EQ(Pop3AccountStore().accountIds(), QStringList{"Work"});
    EXPECT_EQ(page.userName, "bob"); // the boxes keep what was typed
}

TEST_F(AccountPageTest, ButtonRuleAndChangeFlags)
{
    // With the host still empty, Add stays disabled and nothing is flagged as changed.
    type("ann", "", "");
    EXPECT_FALSE(page.addEnabled);
    EXPECT_FALSE(page.mbAccountChanged);
    page.editHost("pop.shop.example");
    EXPECT_TRUE(page.addEnabled);
    EXPECT_TRUE(page.mbAccountChanged);
    page.editPassword("typed"); // Remember Password is off: no change flag
    EXPECT_FALSE(page.mbPasswordChanged);
}

TEST_F(AccountPageTest, RemoveAsksAndLeavesTheNewAccountSelected)
{
    Pop3AccountStore().add({"Work", "ann", EncodePOPPassword("pw").value(), "pop.shop.example"});
    page.FillAccountList();
    page.selectItem(POPAccountPage::FindComboItem(page.items, "Work"));
    EXPECT_EQ(page.host, "pop.shop.example");
    // The first Remove is answered No and keeps the account; the second is answered Yes.
    prompts.button(vbNo).button(vbYes);
    page.clickRemove();
    EXPECT_EQ(page.items.size(), 2);
    page.clickRemove();
    EXPECT_EQ(prompts.asked().at(1).text, "Are you sure you want to delete the account:\r\n\r\n     \"Work\"\r\n");
    EXPECT_EQ(page.items, QStringList{POPAccountPage::NewAccount});
    EXPECT_EQ(page.selected, 0);
    EXPECT_FALSE(page.removeEnabled);
    EXPECT_EQ(page.userName, "");
    // An unknown name gives index 0, the New Account item.
    EXPECT_EQ(POPAccountPage::FindComboItem(page.items, "Nowhere"), 0);
}

} // namespace
