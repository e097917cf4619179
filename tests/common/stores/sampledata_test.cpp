/*
 * Checks what creating the system database with sample data leaves behind, with every prompt
 * answered from a queue set up beforehand. The first answer accepts the samples. A second answer
 * is needed only when a sample list file already exists, and it decides whether that file is
 * replaced. A third answer dismisses the error shown when the list file cannot be made. Each test
 * then reopens the system database, the sample list and the logo and checks what was written or
 * kept.
 */
#include "common/programfolders.h"
#include "common/stores/sampledata.h"
#include "common/stores/systemdatabase.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QFile>
#include <QDir>
#include <QImage>
#include <QRegularExpression>

namespace {

// The exact wording of the prompt about replacing an existing sample list; a test compares the
// last prompt shown against it, so any change to that prompt must be made here too.
const QString ListQuestion = QStringLiteral("Is it ok for Plenvox to delete the sample mailing list, 'Sample - Formal "
                                            "Letter.mdb', from your Addresslist folder?  If so a new file will be "
                                            "created for you.");

class SampleDataTest : public HomeTest
{
  protected:
    void SetUp() override { SetupFolders(); }

    // Taken when the fixture is built; the sample list's file in the list folder, whose rows and
    // keys the tests read back.
    QString listPath = ListFolder() + QStringLiteral("Sample - Formal Letter.mdb");
    QString logoPath = dataFolder(AppNames::Templates) + QStringLiteral("message_logo_large.jpg");

    void createWithSamples(ScriptedPrompts &prompts)
    {
        // One Yes, answering the first prompt of the creation; tests that expect more prompts
        // queue their own answers instead.
        prompts.button(vbYes);
        CreateSystemDatabase(SystemDatabasePath(), true, true);
    }
};

TEST_F(SampleDataTest, YesMakesOneSendableMailing)
{
    ScriptedPrompts prompts;
    createWithSamples(prompts);
    Database db = Database::open(SystemDatabasePath());
    Recordset mailing = db.openTable(QStringLiteral("MailEvent"));
    // Exactly one mailing row: the sample adds a single mailing.
    ASSERT_EQ(mailing.recordCount(), 1);
    EXPECT_EQ(mailing.value(QStringLiteral("PlenvoxName")), QStringLiteral("Sample"));
    EXPECT_EQ(mailing.value(QStringLiteral("ListName")), QStringLiteral("Sample - Formal Letter"));
    EXPECT_EQ(mailing.value(QStringLiteral("MessageName")), QStringLiteral("Sample - Plenvox HTML"));
    EXPECT_EQ(mailing.value(QStringLiteral("Profile")), QStringLiteral("Default Delivery Options"));
    EXPECT_EQ(mailing.value(QStringLiteral("SentCount")).toInt(), 0);
    // The registry holds the list by file name only, without its folder.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ListPath FROM List")), QStringLiteral("Sample - Formal Letter.mdb"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PlenvoxDescription FROM Plenvox")),
              QStringLiteral("Sample Plenvox Group"));

    Recordset message = db.openTable(QStringLiteral("Message"));
    EXPECT_EQ(message.value(QStringLiteral("SendType")).toInt(), 2);
    EXPECT_EQ(message.value(QStringLiteral("GreetingDisplay")),
              QStringLiteral(" <<FirstName>> <<LastName>> <<Eaddress>>"));
    EXPECT_EQ(message.value(QStringLiteral("UseGreetingManager")), QVariant(true));
    const QString html = message.value(QStringLiteral("HTMLText")).toString();
    const QString text = message.value(QStringLiteral("MessageText")).toString();
    // The HTML names the logo by the path it was installed to, and the literal checked next must
    // not appear in it.
    EXPECT_TRUE(html.contains(logoPath)) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("plenvox-sample-templates")));
    // Merge fields are escaped as entities in the HTML but kept raw in the plain text.
    EXPECT_TRUE(html.contains(QLatin1String("&lt;&lt;Industry&gt;&gt;")));
    EXPECT_TRUE(text.contains(QLatin1String("<<Product>>")));
    EXPECT_TRUE(text.contains(QLatin1String("\r\n")));
    // Every line feed in the plain text follows a carriage return.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));

    QImage logo(logoPath);
    // The logo is written as a real image that decodes at 297 by 55 pixels.
    EXPECT_EQ(logo.size(), QSize(297, 55));

    Database list = Database::open(listPath);
    // Five rows, each with a different Industry and an example-domain address, keyed on EAddress.
    EXPECT_EQ(list.scalar(QStringLiteral("SELECT count(*) FROM AddressList")).toInt(), 5);
    EXPECT_EQ(list.scalar(QStringLiteral("SELECT count(DISTINCT Industry) FROM AddressList")).toInt(), 5);
    EXPECT_EQ(list.scalar(QStringLiteral("SELECT count(*) FROM AddressList WHERE EAddress LIKE '%@example.%'")).toInt(),
              5);
    EXPECT_EQ(list.tableDef(QStringLiteral("AddressList")).primaryKeyName, QStringLiteral("EAddress"));
}

TEST_F(SampleDataTest, ExistingLogoAndListAreKeptOnNo)
{
    home.write(QStringLiteral("Templates/message_logo_large.jpg"), QByteArray("the user's own logo"));
    {
        Database list = Database::create(listPath);
        list.execute(QStringLiteral("CREATE TABLE AddressList (EAddress TEXT(255))"));
    }
    ScriptedPrompts prompts;
    // Yes to the samples, then No to the replace prompt, which must be the last prompt shown.
    prompts.button(vbYes).button(vbNo);
    CreateSystemDatabase(SystemDatabasePath(), true, true);
    EXPECT_EQ(prompts.messages().last(), ListQuestion);
    QFile logo(logoPath);
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    // The user's logo keeps its bytes, and the list keeps its empty table.
    EXPECT_EQ(logo.readAll(), QByteArray("the user's own logo"));
    EXPECT_EQ(Database::open(listPath).scalar(QStringLiteral("SELECT count(*) FROM AddressList")).toInt(), 0);
    // The list is still registered, once.
    EXPECT_EQ(Database::open(SystemDatabasePath()).scalar(QStringLiteral("SELECT count(*) FROM List")).toInt(), 1);
}

TEST_F(SampleDataTest, ExistingListIsReplacedOnYes)
{
    {
        Database list = Database::create(listPath);
        list.execute(QStringLiteral("CREATE TABLE AddressList (EAddress TEXT(255))"));
    }
    ScriptedPrompts prompts;
    // Two Yes answers: the empty list is replaced by the five sample rows.
    prompts.button(vbYes).button(vbYes);
    CreateSystemDatabase(SystemDatabasePath(), true, true);
    EXPECT_EQ(Database::open(listPath).scalar(QStringLiteral("SELECT count(*) FROM AddressList")).toInt(), 5);
}

TEST_F(SampleDataTest, AFailedListFileIsReportedAndTheRestStays)
{
    // A folder at the list's path makes writing the list file fail.
    QDir().mkpath(listPath); // a folder where the file should go
    ScriptedPrompts prompts;
    prompts.button(vbYes).button(vbYes).button(vbOK);
    CreateSystemDatabase(SystemDatabasePath(), true, true);
    // The message must match from its first character, including its spelling and the CRLF that
    // ends the first line.
    EXPECT_TRUE(prompts.messages().last().startsWith(
        QLatin1String("An error has occured while trying to create the sample address lists.\r\n")));
    Database db = Database::open(SystemDatabasePath());
    // The failure leaves the registry row and the mailing in place and writes the error log.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM List")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM MailEvent")).toInt(), 1);
    EXPECT_TRUE(QFile::exists(home.file(QString::fromLatin1(AppNames::ErrorLog))));
}

} // namespace
