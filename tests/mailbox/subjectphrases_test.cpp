#include "mailbox/subjectphrases.h"

#include "mailboxfixture.h"

#include <QDir>
#include <QFile>

namespace {

class PhraseTest : public MailboxTest
{
  protected:
    QString folder() const { return home.file("Search Files"); }
    void write(const QString &name, const QByteArray &content) { home.write("Search Files/" + name, content); }
    QByteArray read(const QString &name) const
    {
        QFile f(folder() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList texts() const
    {
        QStringList out;
        for (int i = 0; i < tree.nodes().size(); ++i) {
            const auto &n = tree.nodes()[i];
            out << (n.isCategory() ? "" : "  ") + n.text + (tree.shownChecked(i) ? " [x]" : " [ ]");
        }
        return out;
    }
    int indexOf(const QString &text) const
    {
        for (int i = 0; i < tree.nodes().size(); ++i)
            if (tree.nodes()[i].text == text)
                return i;
        return -1;
    }

    SubjectPhraseTree tree{folder()};
};

TEST_F(PhraseTest, LoadReadsEveryFileUpToTheEndMarker)
{
    write("Requests.dat",
          "#TRUE#\r\n\"subscribe\",#TRUE#\r\n\"remove\",#FALSE#\r\n\"KD_EOF\"\r\n\"hidden\",#TRUE#\r\n");
    write("Defaults.dat", "#FALSE#\r\n\"unsubscribe\",#TRUE#\r\n");
    write("noext", "#TRUE#\r\n\"join\",#TRUE#");
    tree.LoadSubjectCategories();
    // A phrase of an unticked category shows unticked: it is not searched for.
    EXPECT_EQ(texts(), (QStringList{"Defaults [ ]", "  unsubscribe [ ]", "Requests [x]", "  subscribe [x]",
                                    "  remove [ ]", " [x]", "  join [x]"}));
    EXPECT_EQ(tree.selectedPhrases(), (QStringList{"subscribe", "join"}));
    EXPECT_TRUE(tree.HasSelectedPhrase());
    EXPECT_TRUE(tree.newCategoryEnabled());
    EXPECT_FALSE(tree.newPhraseEnabled());
}

TEST_F(PhraseTest, SaveRewritesCategoriesAndDropsThoseWithoutPhrases)
{
    write("Requests.dat",
          "#TRUE#\r\n\"subscribe\",#TRUE#\r\n\"remove\",#FALSE#\r\n\"KD_EOF\"\r\n\"hidden\",#TRUE#\r\n");
    write("Empty.dat", "#TRUE#\r\n");
    write("noext", "#TRUE#\r\n\"join\",#TRUE#\r\n");
    tree.LoadSubjectCategories();
    tree.setChecked(indexOf("remove"), true);
    ASSERT_TRUE(tree.SaveSubjectLineTree());
    EXPECT_EQ(read("Requests.dat"), "#TRUE#\r\n\"subscribe\",#TRUE#\r\n\"remove\",#TRUE#\r\n");
    EXPECT_EQ(read("Empty.dat"), "<missing>");
    EXPECT_EQ(read("noext"), "#TRUE#\r\n\"join\",#TRUE#\r\n");
}

// A file the load could not read to its end keeps every line it had.
TEST_F(PhraseTest, SaveNeverShortensAFileThatDidNotLoadCleanly)
{
    const QByteArray broken = "#TRUE#\r\n\"good\",#TRUE#\r\nnot a record\r\n\"later\",#TRUE#\r\n";
    write("Broken.dat", broken);
    prompts.button(vbOK);
    tree.LoadSubjectCategories();
    EXPECT_TRUE(prompts.messages().at(0).startsWith("Error Loading User Categories and Phrases -- "));
    tree.SaveSubjectLineTree();
    EXPECT_EQ(read("Broken.dat"), broken);
}

// Files written by other editors: every line end reads, and the save keeps
// every phrase (in the program's own CR LF form).
TEST_F(PhraseTest, AnyLineEndLoadsAndSurvivesTheSave)
{
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"LF", "#TRUE#\n\"subscribe\",#TRUE#\n\"remove\",#FALSE#\n"},
        {"CR", "#TRUE#\r\"subscribe\",#TRUE#\r\"remove\",#FALSE#\r"},
        {"mixed, no last line end", "#TRUE#\r\n\"subscribe\",#TRUE#\n\"remove\",#FALSE#"},
        {"blank lines", "#TRUE#\n\n\"subscribe\",#TRUE#\n\"remove\",#FALSE#\n\n\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write("Requests.dat", c.content);
        tree.LoadSubjectCategories();
        EXPECT_EQ(texts(), (QStringList{"Requests [x]", "  subscribe [x]", "  remove [ ]"}));
        EXPECT_TRUE(prompts.asked().isEmpty());
        ASSERT_TRUE(tree.SaveSubjectLineTree());
        EXPECT_EQ(read("Requests.dat"), "#TRUE#\r\n\"subscribe\",#TRUE#\r\n\"remove\",#FALSE#\r\n");
    }
}

// A first line that is no check state is a fault like a bad record: told,
// and the file is neither rewritten nor deleted.
TEST_F(PhraseTest, AFileWhoseFirstLineIsNoStateIsToldAndKept)
{
    const QByteArray odd = "subscribe\nremove\n";
    write("Odd.dat", odd);
    prompts.button(vbOK);
    tree.LoadSubjectCategories();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().at(0).startsWith("Error Loading User Categories and Phrases -- "));
    tree.SaveSubjectLineTree();
    EXPECT_EQ(read("Odd.dat"), odd);
}

TEST_F(PhraseTest, NewCategoryAndPhraseCommands)
{
    tree.LoadSubjectCategories();
    EXPECT_TRUE(tree.nodes().isEmpty());
    prompts.text("Requests").text("requests").button(vbOK).text("../evil").button(vbOK).text("a/b").button(vbOK);
    tree.NewCategory();
    tree.NewCategory();
    tree.NewCategory();
    tree.NewCategory();
    EXPECT_EQ(read("Requests.dat"), "#FALSE#\r\n");
    EXPECT_EQ(prompts.messages().at(0), "This category already exists.");
    EXPECT_TRUE(prompts.messages().at(1).startsWith("Error Adding category -- "));
    EXPECT_TRUE(prompts.messages().at(2).startsWith("Error Adding category -- "));
    EXPECT_FALSE(QFile::exists(home.file("evil.dat")));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"Requests.dat"});

    tree.selected = indexOf("Requests");
    prompts.text("subscribe").text("KD_EOF").button(vbOK);
    tree.NewPhrase();
    tree.NewPhrase();
    EXPECT_TRUE(prompts.messages().last().startsWith("Error Adding Phrase -- "));
    EXPECT_EQ(read("Requests.dat"), "#FALSE#\r\n\"subscribe\",#TRUE#\r\n");
    // The new phrase comes ticked, and so does its category now.
    EXPECT_EQ(texts(), (QStringList{"Requests [x]", "  subscribe [x]"}));
    EXPECT_EQ(tree.selectedPhrases(), QStringList{"subscribe"});
}

// Phrases keep the letters of every language: written in UTF-8 by the save
// and by New Phrase, which adds to a file in the Windows code page without
// losing its letters; a file that is not UTF-8 reads as before.
TEST_F(PhraseTest, PhrasesInAnyLanguageAreWrittenInUtf8AndOlderFilesStillRead)
{
    const QString cyrillic = QString::fromUtf8("Недоставленное сообщение");
    write("Returned.dat", "#TRUE#\r\n\"" + cyrillic.toUtf8() + "\",#TRUE#\r\n");
    write("Old.dat", "#TRUE#\r\n\"Unzustellbar: R\xfc"
                     "ckmeldung\",#TRUE#");
    tree.LoadSubjectCategories();
    EXPECT_EQ(texts(), (QStringList{"Old [x]", QString::fromUtf8("  Unzustellbar: Rückmeldung [x]"), "Returned [x]",
                                    "  " + cyrillic + " [x]"}));

    tree.selected = indexOf("Old");
    prompts.text(QString::fromUtf8("Возврат"));
    tree.NewPhrase();
    EXPECT_EQ(read("Old.dat"),
              QString::fromUtf8("#TRUE#\r\n\"Unzustellbar: Rückmeldung\",#TRUE#\r\n\"Возврат\",#TRUE#\r\n").toUtf8());
    ASSERT_TRUE(tree.SaveSubjectLineTree());
    EXPECT_EQ(read("Returned.dat"), "#TRUE#\r\n\"" + cyrillic.toUtf8() + "\",#TRUE#\r\n");

    SubjectPhraseTree reopened(folder());
    reopened.LoadSubjectCategories();
    EXPECT_EQ(reopened.selectedPhrases(),
              (QStringList{QString::fromUtf8("Unzustellbar: Rückmeldung"), QString::fromUtf8("Возврат"), cyrillic}));
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join("\n").toStdString();
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files) == (QStringList{"Old.dat", "Returned.dat"}))
        << "no temporary file is left behind";
}

// What shows ticked is what is searched for, whichever tick changes.
TEST_F(PhraseTest, TicksOfPhrasesAndTheirCategoryAgree)
{
    write("Requests.dat", "#FALSE#\r\n\"subscribe\",#FALSE#\r\n\"join\",#FALSE#\r\n");
    tree.LoadSubjectCategories();
    tree.setChecked(indexOf("join"), true);
    EXPECT_EQ(texts(), (QStringList{"Requests [x]", "  subscribe [ ]", "  join [x]"}));
    EXPECT_EQ(tree.selectedPhrases(), QStringList{"join"});
    tree.setChecked(indexOf("Requests"), false);
    EXPECT_EQ(texts(), (QStringList{"Requests [ ]", "  subscribe [ ]", "  join [ ]"}));
    EXPECT_FALSE(tree.HasSelectedPhrase());
    tree.selected = indexOf("subscribe");
    tree.setAllPhrases(true);
    EXPECT_EQ(texts(), (QStringList{"Requests [x]", "  subscribe [x]", "  join [x]"}));
    tree.setAllCategories(false);
    EXPECT_EQ(texts(), (QStringList{"Requests [ ]", "  subscribe [ ]", "  join [ ]"}));
}

// An unticked category hides its phrases' ticks but keeps them, across a
// save and a load: ticking it again brings back what the user had.
TEST_F(PhraseTest, UntickingACategoryKeepsItsPhrasesOwnTicks)
{
    write("Requests.dat", "#TRUE#\r\n\"subscribe\",#TRUE#\r\n\"join\",#FALSE#\r\n\"leave\",#TRUE#\r\n");
    tree.LoadSubjectCategories();
    tree.setChecked(indexOf("Requests"), false);
    EXPECT_EQ(texts(), (QStringList{"Requests [ ]", "  subscribe [ ]", "  join [ ]", "  leave [ ]"}));
    EXPECT_FALSE(tree.HasSelectedPhrase());
    ASSERT_TRUE(tree.SaveSubjectLineTree());
    EXPECT_EQ(read("Requests.dat"), "#FALSE#\r\n\"subscribe\",#TRUE#\r\n\"join\",#FALSE#\r\n\"leave\",#TRUE#\r\n");

    tree.LoadSubjectCategories();
    ASSERT_TRUE(tree.SaveSubjectLineTree()); // a load and save of the unticked category forgets nothing
    tree.LoadSubjectCategories();
    tree.setChecked(indexOf("Requests"), true);
    EXPECT_EQ(texts(), (QStringList{"Requests [x]", "  subscribe [x]", "  join [ ]", "  leave [x]"}));
    EXPECT_EQ(tree.selectedPhrases(), (QStringList{"subscribe", "leave"}));

    // Ticking one phrase of the unticked category brings back the others too.
    tree.setAllCategories(false);
    tree.setChecked(indexOf("join"), true);
    EXPECT_EQ(texts(), (QStringList{"Requests [x]", "  subscribe [x]", "  join [x]", "  leave [x]"}));
}

TEST_F(PhraseTest, DefaultsTakesNoPhrasesAndRemovalsAsk)
{
    write("Defaults.dat", "#TRUE#\r\n\"unsubscribe\",#TRUE#\r\n");
    write("Mine.dat", "#TRUE#\r\n\"a\",#TRUE#\r\n\"b\",#TRUE#\r\n");
    tree.LoadSubjectCategories();
    tree.selected = indexOf("unsubscribe");
    tree.NewPhrase(); // no prompt at all
    tree.selected = indexOf("a");
    tree.setAllPhrases(false);
    EXPECT_EQ(texts().mid(2), (QStringList{"Mine [x]", "  a [ ]", "  b [ ]"}));
    prompts.button(vbYes).button(vbYes);
    tree.RemovePhrase();
    EXPECT_EQ(read("Mine.dat"), "#TRUE#\r\n\"a\",#TRUE#\r\n\"b\",#TRUE#\r\n"); // until the save
    tree.selected = indexOf("Mine");
    tree.RemoveCategory();
    EXPECT_EQ(read("Mine.dat"), "<missing>");
    EXPECT_EQ(texts(), (QStringList{"Defaults [x]", "  unsubscribe [x]"}));
}

} // namespace
