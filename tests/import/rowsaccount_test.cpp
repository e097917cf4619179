// The one-step GoldMine import and the mailbox import tell in their summary
// what became of every row or address they read, in the words of the
// contact-database import: a repeat of an address the list holds already is
// counted, never dropped in silence.

#include "dbimportfixture.h"

#include "import/frmdbimportwiz.h"
#include "import/frmemailwizard.h"
#include "listdb/importtypes.h"
#include "shell/commanddispatcher.h"
#include "support/mailboxforms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ImportAccount : public DBImportTest
{
  protected:
    // What the one summary box showed, with the list window's caption and
    // row count as it names them.
    QStringList summary(const QString &title, const QString &rowsAccount) const
    {
        const QStringList windows = captions();
        return {title,
                "Listed below is a summary of your last action with mailing lists.",
                "Output - " + windows.value(0),
                "Number of e-mail addresses:",
                QString::number(rows(listPaths().value(0), {"EAddress"}).size()),
                rowsAccount};
    }

    // The mailbox import as a user's hand goes through its window: one file
    // chosen with the type's button (a mailbox file's search options as
    // they come: the From lines), no names, Build List.
    void extractWithoutNames(const QString &file, const char *typeButton)
    {
        wizardPrompts.driveExtractionWindow = [&](frmEmailWizard &window) {
            auto *next = window.findChild<QPushButton *>("cmdWizard_3");
            QTest::mouseClick(next, Qt::LeftButton);
            QTest::mouseClick(window.findChild<QRadioButton *>(typeButton), Qt::LeftButton);
            prompts.file(file);
            if (window.findChild<QRadioButton *>("optMailBox")->isChecked())
                prompts.answer(PromptAnswer{});
            QTest::mouseClick(window.findChild<QPushButton *>("cmdSelect"), Qt::LeftButton);
            ASSERT_EQ(window.findChild<QListWidget *>("lstSelected")->count(), 1);
            QTest::mouseClick(next, Qt::LeftButton);
            QTest::mouseClick(window.findChild<QRadioButton *>("optExtractNoNames"), Qt::LeftButton);
            QTest::mouseClick(next, Qt::LeftButton);
            QTest::keyClick(&window, Qt::Key_Return); // "Build List"
        };
        frame.commands().run("id_ToolsImportMailbox", "test");
    }
};

// GoldMine numbers a supplementary record as its dBase file does, the
// deleted fourth record counted; an address of no contact is named too.
TEST_F(ImportAccount, GoldMineNamesTheRepeatedEmailRecords)
{
    const QString folder = folderWith("gm", {"dbase/goldmine/CONTACT1.DBF", "dbase/goldmine/CONTSUPP.DBF"});
    wizardPrompts.driveWindow = [&](frmDBImportWiz &window) {
        ImportWindowHand hand(window);
        hand.click("lstDBTypes", DBGOLD);
        hand.press(Wiz::Next);
        hand.open("dirSource", folder);
        hand.press(Wiz::Finish);
    };
    frame.commands().run("id_ToolsImportContactDatabase", "test");

    ASSERT_EQ(captions().size(), 1);
    EXPECT_EQ(rows(listPaths().first(), {"EAddress", "COMPANY"}),
              (QStringList{"ann.berg@example.com|Acme", "shared@example.com|Bolt", "cy.dahl@example.com|Crate"}));
    ASSERT_EQ(wizardPrompts.summariesShown.size(), 1);
    EXPECT_EQ(wizardPrompts.summariesShown.first().toStdString(),
              summary("Contact Database Import Summary",
                      "6 rows were read: 3 are in the list.\n"
                      "2 rows repeated an address already in the list and were left out: rows 5, 6.\n"
                      "1 row belongs to no contact and was left out: row 8.")
                  .join(u'\n')
                  .toStdString());
    EXPECT_EQ(prompts.pending(), 0);
}

// Addresses found in mail have no row numbers: the summary counts those
// that repeat one the list holds, whatever their letter case.
TEST_F(ImportAccount, TheMailboxImportCountsTheAddressesFoundAgain)
{
    extractWithoutNames(folderWith("Mailboxes", {"extraction/repeats.mbox"}) + "/repeats.mbox", "optMailBox");

    ASSERT_EQ(captions().size(), 1);
    EXPECT_EQ(rows(listPaths().first(), {"EAddress"}), (QStringList{"ann.berg@example.com", "bo@example.org"}));
    ASSERT_EQ(wizardPrompts.summariesShown.size(), 1);
    EXPECT_EQ(wizardPrompts.summariesShown.first().toStdString(),
              summary("Mailbox Import Summary", "3 addresses were found: 2 are in the list.\n"
                                                "1 address found repeated one already in the list and was left out.")
                  .join(u'\n')
                  .toStdString());
    EXPECT_EQ(prompts.pending(), 0);
}

// A text file with the forms of a few mailboxes, one a line (blanks, a
// tab, a no-break space, angle brackets, letter case of any script, a
// decomposed letter, the domain's two forms, a name beside the address):
// the extraction lists each mailbox once, and counts the others as
// repeats. It takes every address a line holds, so a name holding one is
// left out here.
TEST_F(ImportAccount, AnExtractionListsEachMailboxOnceWhateverFormItComesIn)
{
    const QList<MailboxForm> forms = formsWithoutAddressInName();
    const QString text = home.file("Mailboxes/forms.txt");
    QDir().mkpath(QFileInfo(text).path());
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(writtenMailboxForms(forms).join(u'\n').toUtf8() + '\n');
    file.close();
    extractWithoutNames(text, "optAscii");

    ASSERT_EQ(captions().size(), 1);
    EXPECT_EQ(rows(listPaths().first(), {"EAddress"}), storedMailboxes(forms));
    ASSERT_EQ(wizardPrompts.summariesShown.size(), 1);
    const qsizetype repeats = repeatedMailboxForms(forms).size();
    EXPECT_EQ(wizardPrompts.summariesShown.first().toStdString(),
              summary("Mailbox Import Summary",
                      QStringLiteral("%1 addresses were found: %2 are in the list.\n%3 addresses found repeated one "
                                     "already in the list and were left out.")
                          .arg(forms.size())
                          .arg(storedMailboxes(forms).size())
                          .arg(repeats))
                  .join(u'\n')
                  .toStdString());
    EXPECT_EQ(prompts.pending(), 0);
}

// A key before an address is no part of it ("mail=", "user=", "email=",
// "login=": LDIF's "dn: cn=Ann Lee,mail=ann@x.example", key=value lines):
// each mailbox is found once, and an address that holds "=" with no such
// key before it is kept as written.
class KeyedAddresses : public ImportAccount
{
  protected:
    void expectExtracted(const QString &fixture, const QStringList &listed, const QString &found)
    {
        extractWithoutNames(folderWith("Mailboxes", {"extraction/" + fixture}) + "/" + fixture, "optAscii");
        ASSERT_EQ(captions().size(), 1);
        EXPECT_EQ(rows(listPaths().first(), {"EAddress"}), listed);
        ASSERT_EQ(wizardPrompts.summariesShown.size(), 1);
        EXPECT_EQ(wizardPrompts.summariesShown.first().toStdString(),
                  summary("Mailbox Import Summary", found).join(u'\n').toStdString());
        EXPECT_EQ(prompts.pending(), 0);
    }
};

// A mail client's address-book export: the dn names each contact's mail
// beside its own mail line.
TEST_F(KeyedAddresses, AnLdifExportGivesEachContactOnce)
{
    expectExtracted("contacts.ldif", {"ann@x.example", "Bo.Berg@y.example", "bo@home.example", "cy@z.example"},
                    "7 addresses were found: 4 are in the list.\n"
                    "3 addresses found repeated one already in the list and were left out.");
}

TEST_F(KeyedAddresses, KeyValueLinesGiveTheAddressAfterTheKey)
{
    expectExtracted("accounts.txt",
                    {"dee@x.example", "eve@x.example", "finn@x.example", "gil@x.example", "hal@x.example",
                     "ivy@x.example", "a=b@x.test", "bounce+news=ann@lists.example",
                     "SRS0=HHH=TT=x.example=jo@srs.example"},
                    "11 addresses were found: 9 are in the list.\n"
                    "2 addresses found repeated one already in the list and were left out.");
}

} // namespace
