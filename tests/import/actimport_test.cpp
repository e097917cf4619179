/*
 * Tests import of an ACT! contact database through a fake ActDatabase installed with
 * setActDatabaseFactory. FakeActData holds the fields, contacts, e-mail records and login state;
 * FakeAct, its FakeContacts table and its FakeEmails table all refer to that one object, so a test
 * edits data before the import and afterwards reads what the import did to it, such as the path
 * opened and the logins tried. ImportActDatabase returns the new list's path, empty on failure,
 * and the DBImportTest helpers read back its rows, columns and list window captions. Later tests
 * run the whole import through the wizard and the frame's command and check the summary it shows.
 */
#include "dbimportfixture.h"

#include "import/actdatabase.h"
#include "import/frmdbimportwiz.h"
#include "import/mdlact.h"
#include "listdb/importtypes.h"
#include "platform/vberror.h"
#include "support/mailboxforms.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// A contact database in memory: contacts are maps of field id to value,
// e-mail records (contact id, kind, address).
struct FakeActData
{
    // fieldCount reports the size of this map while value and fieldName take the ids, which here
    // run from 1 to 12 with gaps.
    QMap<int, QString> fields; // id -> name
    QList<QMap<int, QVariant>> contacts;
    struct Email
    {
        QVariant contact;
        QVariant kind;
        QString address;
    };
    QList<Email> emails;
    bool multiUser = false;
    QString acceptedUser;
    QString acceptedPassword;
    // One entry per login call, in call order, so a test sees exactly what was passed, empty texts
    // included.
    QStringList logins; // "user|password" as the server got them
    // The path last given to open; name returns it.
    QString opened;
};

class FakeContacts : public ActTable
{
  public:
    explicit FakeContacts(FakeActData &data)
        : d(data)
    {}
    int fieldCount() const override { return int(d.fields.size()); }
    int recordCount() const override { return int(d.contacts.size()); }
    // The cursor may pass the last contact; isEOF becomes true once it reaches the count.
    bool isEOF() const override { return at >= d.contacts.size(); }
    void moveFirst() override { at = 0; }
    void moveNext() override { ++at; }
    // QList::value and QMap::value give an empty QVariant past the end or for an id a contact
    // lacks, instead of failing.
    QVariant value(int id) const override { return d.contacts.value(at).value(id); }
    QString fieldName(int id) const override { return d.fields.value(id); }
    void close() override {}

  private:
    FakeActData &d;
    int at = 0;
};

class FakeEmails : public ActEmailTable
{
  public:
    explicit FakeEmails(FakeActData &data)
        : d(data)
    {}
    // Reports 30 fields, but only id 27, the kind, and id 25, the address, hold values; every
    // other id reads as empty.
    int fieldCount() const override { return 30; }
    int recordCount() const override { return int(selected.size()); }
    bool isEOF() const override { return at >= selected.size(); }
    void moveFirst() override { at = 0; }
    void moveNext() override { ++at; }
    QVariant value(int id) const override
    {
        // at() needs a current record, so a caller must check isEOF before reading.
        const FakeActData::Email &e = selected.at(at);
        return id == 27 ? e.kind : id == 25 ? QVariant(e.address) : QVariant();
    }
    QString fieldName(int) const override { return {}; }
    void close() override {}
    // Keeps the records whose contact equals the given id, in the order of data.emails, and
    // rewinds to the first of them.
    void selectContact(const QVariant &contact) override
    {
        selected.clear();
        for (const FakeActData::Email &e : d.emails)
            if (e.contact == contact)
                selected << e;
        at = 0;
    }

  private:
    FakeActData &d;
    QList<FakeActData::Email> selected;
    int at = 0;
};

class FakeAct : public ActDatabase
{
  public:
    explicit FakeAct(FakeActData &data)
        : d(data)
        , m_contacts(data)
        , m_emails(data)
    {}
    void open(const QString &path) override { d.opened = path; }
    bool isMultiUser() const override { return d.multiUser; }
    void login(const QString &user, const QString &password) override
    {
        d.logins << user + "|" + password;
        // A mismatch of either text sets the error, and a later login with both right clears it;
        // hasError, lastError and isOpen all follow this one flag.
        m_error = user != d.acceptedUser || password != d.acceptedPassword;
    }
    bool hasError() const override { return m_error; }
    // 77 is simply the number reported while the flag is set.
    int lastError() const override { return m_error ? 77 : 0; }
    bool isOpen() const override { return !m_error; }
    QString name() const override { return d.opened; }
    ActTable &contacts() override { return m_contacts; }
    ActEmailTable &emails() override { return m_emails; }
    void close() override {}

  private:
    FakeActData &d;
    FakeContacts m_contacts;
    FakeEmails m_emails;
    bool m_error = false;
};

class ActImport : public DBImportTest
{
  protected:
    ActImport()
    {
        // The names with a space, a trailing dot, brackets and the word Date are turned by the
        // import into FirstName, City, City_ and _Date, as the first test expects.
        data.fields = {{1, "Contact ID"}, {4, "Company"}, {7, "First Name"}, {8, "Last Name"},
                       {9, "Date"},       {10, "City."},  {11, "[City]"},    {12, "E-mail"}};
        // Every contact gets the same company, bracketed city value and old E-mail field; only the
        // id, names, date and city differ.
        auto contact = [](int id, const char *first, const char *last, const char *date, const char *city) {
            return QMap<int, QVariant>{{1, id},   {4, "Co"},  {7, first}, {8, last},
                                       {9, date}, {10, city}, {11, "x"},  {12, "old@x.com"}};
        };
        data.contacts = {contact(101, "Ann", "Lee", "2001", "Oslo"), contact(102, "Bob", "Ray", "2002", "Rome"),
                         contact(103, "Cy", "Dunn", "2003", "Bonn"), contact(104, "Di", "Fox", "2004", "Kiel")};
        // Contact 101 has two addresses and a kind 2 record holding a phone number, 102 has none,
        // 103 repeats 101's last address in other letter case, and 104 has one.
        data.emails = {{101, 1, "ann@x.com"},
                       {101, 2, "555-1234"},
                       {101, 1, "ann.last@x.com"},
                       {103, 1, "ANN.LAST@x.com"},
                       {104, 1, "di@x.com"}};
        // Each call builds a fresh FakeAct over the same data, so every import, and every login it
        // tries, is recorded there.
        setActDatabaseFactory([this] { return std::make_unique<FakeAct>(data); });
    }
    // Clears the factory so no later import reaches a fake whose data has been destroyed.
    ~ActImport() override { setActDatabaseFactory({}); }

    FakeActData data;
};

TEST_F(ActImport, ContactsBecomeRowsWithTheirLastEmailAndTheirFields)
{
    // Traced through the data: 101 gives ann.last, 102 goes to the no-address list, 103 is left
    // out as a repeat, and 104 gives di.
    const QString path = ImportActDatabase("/data/contacts.dbf");
    ASSERT_FALSE(path.isEmpty()) << prompts.messages().join("; ").toStdString();
    EXPECT_EQ(data.opened, "/data/contacts.dbf");
    const QStringList cols = columns(path);
    for (const char *name : {"FirstName", "LastName", "_Date", "City", "City_", "E-mail", "Title", "Keyword1"})
        EXPECT_TRUE(cols.contains(name)) << name;
    // Company has id 4, so its absence shows that fields below the names are not copied.
    EXPECT_FALSE(cols.contains("Company")) << "fields up to id 6 are not copied";
    // Contact 103 repeats Ann's last address in other letter case: the first row stays.
    EXPECT_EQ(rows(path, {"EAddress", "FirstName", "LastName", "_Date", "City", "City_", "E-mail"}),
              (QStringList{"ann.last@x.com|Ann|Lee|2001|Oslo|x|old@x.com", "di@x.com|Di|Fox|2004|Kiel|x|old@x.com"}))
        << "the contact without an address went to the companion list";
    // captions lists only frmList windows, so the single window here is the companion list of
    // contacts without an address.
    const QStringList windows = captions();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows.first().endsWith("(No Addresses)"));
}

// Each contact's address in another form of a few mailboxes (blanks, a tab,
// a no-break space, angle brackets, letter case of any script, a decomposed
// letter, the domain's two forms): each mailbox is listed once, cleaned,
// and each repeat is named by its contact's place.
TEST_F(ActImport, EachMailboxIsListedOnceCleanedWhateverFormItComesIn)
{
    const QStringList forms = writtenMailboxForms();
    data.contacts.clear();
    data.emails.clear();
    // Each written form becomes its own contact with an id from 200 on, a first name N1, N2 and so
    // on, and one address record of kind 1.
    for (int i = 0; i < forms.size(); ++i) {
        data.contacts << QMap<int, QVariant>{{1, 200 + i}, {7, QStringLiteral("N%1").arg(i + 1)}};
        data.emails << FakeActData::Email{200 + i, 1, forms.at(i)};
    }
    const QString path = ImportActDatabase("/data/contacts.dbf");
    ASSERT_FALSE(path.isEmpty()) << prompts.messages().join("; ").toStdString();
    QStringList listed = rows(path, {"EAddress"});
    QStringList stored = storedMailboxes();
    listed.sort();
    stored.sort();
    // Sorted, the imported addresses equal storedMailboxes, the cleaned mailboxes each listed
    // once.
    EXPECT_EQ(listed, stored);
    EXPECT_TRUE(captions().isEmpty()) << "no form is set apart";
    QStringList repeats;
    // The summary names each repeat by its contact's place, joined with a comma and a blank.
    for (const int place : repeatedMailboxForms())
        repeats << QString::number(place);
    EXPECT_EQ(operations.summary().RowsAccount.toStdString(),
              QStringLiteral("%1 rows were read: %2 are in the list.\n%3 rows repeated an address already in the list "
                             "and were left out: rows %4.")
                  .arg(forms.size())
                  .arg(stored.size())
                  .arg(repeats.size())
                  .arg(repeats.join(QLatin1String(", ")))
                  .toStdString());
}

TEST_F(ActImport, AMultiUserDatabaseAsksForTheLoginAndPassesItUnchanged)
{
    data.multiUser = true;
    data.acceptedUser = "ann";
    data.acceptedPassword = "pa\"ss";
    // The scripted window answer supplies the user and password texts; the quote in the password
    // checks that it is passed on unchanged.
    prompts.answer(PromptAnswer{.files = {"ann", "pa\"ss"}});
    EXPECT_FALSE(ImportActDatabase("/data/c.dbf").isEmpty());
    EXPECT_EQ(data.logins, QStringList{"ann|pa\"ss"});
    // The login prompt is the frmActLogin window, with the database path in its title.
    EXPECT_EQ(prompts.asked().first().kind, PromptKind::Window);
    EXPECT_EQ(prompts.asked().first().text, "frmActLogin");
    EXPECT_EQ(prompts.asked().first().title, "Login to /data/c.dbf");

    // Cancelling the login window still leads to a login, with two empty texts; it fails, and the
    // scripted OK answers the failure message.
    prompts.cancel();
    prompts.button(vbOK);
    EXPECT_EQ(ImportActDatabase("/data/c.dbf"), "");
    EXPECT_EQ(data.logins.last(), "|") << "Cancel logs in with two empty texts";
    EXPECT_EQ(prompts.messages().last(),
              "ACT Login has failed.\r\n\r\nPlease verify your UserName and Password and try again.");
}

TEST_F(ActImport, WithoutTheContactManagerTheWizardSaysItIsNotAvailable)
{
    // With no factory the import cannot open the database: it reports error 429 at OpenACT,
    // answered by the first OK, then "Unable to import the data", answered by the second.
    setActDatabaseFactory({});
    const QString folder = folderWith("act", {"dbase/contacts3.dbf"});
    prompts.button(vbOK).button(vbOK);
    // The fixture calls drive with the loaded wizard controller when the frmDBImportWiz window is
    // requested.
    wizardPrompts.drive = [&](Wiz &w) {
        chooseSource(w, DBACT4, folder, "contacts3.dbf");
        EXPECT_TRUE(w.buttonEnabled(Wiz::Finish));
        w.HandleImportWizardButton(Wiz::Finish);
        EXPECT_TRUE(w.closed());
    };
    // No list was made, so the wizard returns an empty path.
    EXPECT_EQ(LoadImportWizard(), "");
    const QStringList shown = prompts.messages();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(
        shown[0].startsWith("An Error occurred during the Act Import: \r\n   Position: OpenACT\r\n   Error: 429"))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("not available")) << shown[0].toStdString();
    EXPECT_EQ(shown[1], "Unable to import the data");
    QFile log(home.file("Errors.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The same error is also written to Errors.log in the test home.
    EXPECT_TRUE(log.readAll().contains("At: OpenACT"));
}

TEST_F(ActImport, TheWizardsOneStepImportOpensTheList)
{
    const QString folder = folderWith("act", {"dbase/contacts3.dbf"});
    wizardPrompts.drive = [&](Wiz &w) {
        chooseSource(w, DBACT4, folder, "contacts3.dbf");
        w.HandleImportWizardButton(Wiz::Finish);
        EXPECT_TRUE(w.quickLabelsVisible());
        // All 4 contacts of the fake data were read, so the quick import label reads 4 of 4.
        EXPECT_EQ(w.lblQuickImport(), "4 of 4");
    };
    // Running the frame's command takes the import from the menu command through the wizard to the
    // summary, leaving two list windows: the list and its no-address companion.
    frame.commands().run("id_ToolsImportContactDatabase", "test");
    EXPECT_EQ(data.opened, folder + "/contacts3.dbf");
    EXPECT_EQ(captions().size(), 2);
    EXPECT_EQ(wizardPrompts.summaryTitles, QStringList{"Contact Database Import Summary"});
}

// The summary accounts for every contact read, a repeated address and one
// set apart named by the contact's place in the order ACT! shows them: Cy's
// address repeats Ann's in other letter case, Bob has none.
TEST_F(ActImport, TheSummaryAccountsForEveryContactRead)
{
    const QString folder = folderWith("act", {"dbase/contacts3.dbf"});
    // Unlike drive, driveWindow works the real wizard window with mouse clicks on its named
    // widgets.
    wizardPrompts.driveWindow = [&](frmDBImportWiz &window) {
        ImportWindowHand hand(window);
        hand.click("lstDBTypes", DBACT4);
        hand.press(Wiz::Next);
        hand.open("dirSource", folder);
        hand.click("filSource", "contacts3.dbf");
        hand.press(Wiz::Finish);
    };
    frame.commands().run("id_ToolsImportContactDatabase", "test");

    const QStringList windows = captions();
    ASSERT_EQ(windows.size(), 2) << windows.join(", ").toStdString();
    ASSERT_EQ(wizardPrompts.summariesShown.size(), 1);
    // The texts as the shown summary box lays out its labels and frames, one per line; the account
    // names Bob's place, 2, as set apart and Cy's place, 3, as a repeat.
    const QStringList expected{"Contact Database Import Summary",
                               "Listed below is a summary of your last action with mailing lists.",
                               "Output - " + windows.last(),
                               "Number of e-mail addresses:",
                               "2",
                               windows.first(),
                               "Number of invalid addresses:",
                               "1",
                               "4 rows were read: 2 are in the list, 1 without a valid address was set apart (row "
                               "2).\n"
                               "1 row repeated an address already in the list and was left out: row 3."};
    EXPECT_EQ(wizardPrompts.summariesShown.first().toStdString(), expected.join(u'\n').toStdString());
    // No scripted answer is left unused, so the import raised no prompt beyond those expected.
    EXPECT_EQ(prompts.pending(), 0);
}

} // namespace
