#include "messagefixture.h"

#include "editor/ctlquillpad.h"
#include "messages/spellcheck.h"
#include "platform/apppath.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList wordsOf(const QString &text, bool html)
{
    QStringList words;
    for (const WordSpan &span : readableWords(text, html))
        words << text.mid(span.start, span.length);
    return words;
}

TEST(SpellWords, OnlyTheWordsARecipientReadsAreChecked)
{
    struct Case
    {
        QString text;
        bool html;
        QStringList words;
    };
    const Case cases[] = {
        {"Dear <<FirstName>>, it's 2nd 'best' day", false, {"Dear", "it's", "best", "day"}},
        {"a << b and c >> d\nnot <<Broken\nfield>>", false, {"a", "d", "not", "Broken", "field"}},
        {"<p class=\"intro\" style=\"colr:red\">Helo &amp; w&eacute;lcome</p>", true, {"Helo", "w", "lcome"}},
        {"<html><head><style>p { colr: red }</style><script>var x;</script></head>"
         "<body><!-- a note --><b>Hi</b> &lt;&lt;FirstName&gt;&gt; <a href=\"http://x.org\">here</a></body></html>",
         true,
         {"Hi", "here"}},
        {"x < y and <<Name>>", true, {"x", "y", "and"}},
        {"See https://exmaple.com/pathh, joe@exmaple.org (or mailto:ann.lee@exmaple.org) and www.exmaple.net/x.",
         false,
         {"See", "or", "and"}},
        {"<p>Go <a href=\"https://exmaple.com/a?b=1&amp;c=2\">https://exmaple.com/a?b=1&amp;c=2</a> now, "
         "&lt;joe@exmaple.org&gt; HTTP://EXMAPLE.COM.</p>",
         true,
         {"Go", "now"}},
        {"end.Next word e.g. at @ home", false, {"end", "Next", "word", "e", "g", "at", "home"}},
        // An address ends at any blank, the non-breaking one too.
        {"<p>Write&nbsp;teh&nbsp;info@exampel.com&#160;nwo&#xA0;www.exampel.com&nbsp;thn</p>",
         true,
         {"Write", "teh", "nwo", "thn"}},
        {QString::fromUtf8("Write\u00a0teh\u00a0info@exampel.com\u2003nwo"), false, {"Write", "teh", "nwo"}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(wordsOf(k.text, k.html), k.words) << k.text.toStdString();
}

TEST(SpellWords, TheLineAroundAWordIsWhatTheReaderSees)
{
    struct Case
    {
        QString text;
        bool html;
        QString word;
        QString line;
    };
    const Case cases[] = {
        {"first line\nHelo there \nlast", false, "Helo", "Helo there"},
        {"<html><head><title>Offer</title></head><body><font size=\"3\">Our <b>speshul</b> &amp; more<br>next "
         "line</font></body></html>",
         true, "speshul", "Our speshul & more"},
        {"<p>one</p>\n<p class=\"x\">Dear &lt;&lt;FirstName&gt;&gt;,\n  helo</p>", true, "helo",
         "Dear <<FirstName>>, helo"},
        {"<table><tr><td>cell one</td><td>cel two</td></tr></table>", true, "cel ", "cel two"},
        {"plain words only", true, "words", "plain words only"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(readableLine(k.text, k.text.indexOf(k.word), k.html), k.line) << k.text.toStdString();
}

// A message window whose spell check answers its correction dialog with
// the steps a test gives, or shows the dialog for real to a test's hand.
class SpellTest : public MessageTest, public PromptResponder
{
  protected:
    SpellTest()
    {
        setPromptResponder(this);
        message = newMessage();
        editor = message->Quillpad();
    }
    ~SpellTest() override { setPromptResponder(nullptr); }

    PromptAnswer answer(const PromptRequest &request) override
    {
        if (request.kind == PromptKind::Window && request.text == "frmSpellCheck" && hand) {
            QTimer::singleShot(0, [this] { hand(QApplication::activeModalWidget()); });
            return request.showWindow();
        }
        if (request.kind == PromptKind::Window && request.text == "frmSpellCheck") {
            SpellCheckSession *s = activeSpellCheck();
            EXPECT_TRUE(s);
            while (s && !s->finished()) {
                shown << s->notInDictionary();
                if (steps.empty()) {
                    ADD_FAILURE() << "no step for " << s->notInDictionary().toStdString();
                    s->Cancel();
                    break;
                }
                const auto step = steps.front();
                steps.pop_front();
                step(*s);
            }
            return {};
        }
        told << request.text;
        return {};
    }

    frmMessageEdit *message = nullptr;
    ctlQuillpad *editor = nullptr;
    std::deque<std::function<void(SpellCheckSession &)>> steps;
    std::function<void(QWidget *)> hand;
    QStringList shown;
    QStringList told;
};

QString stats(int checked, int changed)
{
    return "Number of words checked:   " + QString::number(checked) + "\r\nNumber of words changed:   " +
           QString::number(changed);
}

TEST_F(SpellTest, EachButtonDoesItsPartInThePlainTextPane)
{
    editor->setPlainText_Text("Helo <<FirstName>>, our speshul ofer is heer.\nHelo zorp, speshul zorp ofer.");
    steps = {[](SpellCheckSession &s) {
                 EXPECT_TRUE(s.suggestions().contains("Hello"));
                 s.Change("Hello");
             },
             [](SpellCheckSession &s) { s.ChangeAll("special"); },
             [](SpellCheckSession &s) { s.IgnoreAll(); },   // ofer
             [](SpellCheckSession &s) { s.Change("here"); }, // heer
             [](SpellCheckSession &s) { s.Ignore(); },       // the second Helo
             [](SpellCheckSession &s) { s.Add(); }};         // zorp, then known
    message->SpellCheckMailMessage();
    EXPECT_EQ(shown, QStringList({"Helo", "speshul", "ofer", "heer", "Helo", "zorp"}));
    EXPECT_EQ(editor->PlainText_Text(),
              "Hello <<FirstName>>, our special ofer is here.\nHelo zorp, special zorp ofer.");
    EXPECT_EQ(told, QStringList({stats(11, 4)}));
    QFile words(AppPath() + "/lex/userwords.txt");
    ASSERT_TRUE(words.open(QIODevice::ReadOnly));
    EXPECT_EQ(words.readAll(), "zorp\n");

    // The added word is known in the next run; Cancel stops at once and
    // writes nothing back.
    told.clear();
    editor->setPlainText_Text("zorp ofer heer");
    steps = {[](SpellCheckSession &s) { s.Cancel(); }};
    message->SpellCheckMailMessage();
    EXPECT_EQ(shown.last(), "ofer");
    EXPECT_EQ(editor->PlainText_Text(), "zorp ofer heer");
    EXPECT_EQ(told, QStringList({stats(2, 0)}));
}

TEST_F(SpellTest, ASelectionIsCheckedAndReplacedAlone)
{
    editor->setPlainText_Text("Helo there, heer we go");
    editor->setPlainText_SelStart(12);
    editor->setPlainText_SelLength(4);
    steps = {[](SpellCheckSession &s) { s.Change("here"); }};
    message->SpellCheckMailMessage();
    EXPECT_EQ(shown, QStringList({"heer"}));
    EXPECT_EQ(editor->PlainText_Text(), "Helo there, here we go");
}

TEST_F(SpellTest, TheHtmlPaneIsCheckedWithoutItsMarkup)
{
    editor->setMessageType(1);
    editor->setHTML_Content("<p class=\"offr\">Our <b>speshul</b> &lt;&lt;FirstName&gt;&gt; ofer</p>");
    ASSERT_EQ(editor->CurrentVisibleView(), v_HTML);
    steps = {[](SpellCheckSession &s) { s.Change("special"); }, [](SpellCheckSession &s) { s.Change("offer"); }};
    message->SpellCheckMailMessage();
    EXPECT_EQ(shown, QStringList({"speshul", "ofer"}));
    const QString html = editor->HTML_Content();
    EXPECT_TRUE(html.contains("<p class=\"offr\">Our <b>special</b> &lt;&lt;FirstName&gt;&gt; offer</p>"))
        << html.toStdString();
}

// Web and mail addresses are never stopped at, and changing every copy of
// a word leaves the addresses as they were.
TEST_F(SpellTest, AddressesAreNotCheckedAndStayAsTheyAre)
{
    editor->setMessageType(1);
    const QString links = "<a href=\"https://exmaple.com/pathh\">https://exmaple.com/pathh</a> or "
                          "<a href=\"mailto:joe@exmaple.org\">joe@exmaple.org</a>";
    editor->setHTML_Content("<p>https speshul: " + links + " for the speshul &lt;&lt;Email&gt;&gt;.</p>");
    ASSERT_EQ(editor->CurrentVisibleView(), v_HTML);
    steps = {[](SpellCheckSession &s) { s.ChangeAll("HTTP"); }, [](SpellCheckSession &s) { s.ChangeAll("special"); }};
    message->SpellCheckMailMessage();
    EXPECT_EQ(shown, QStringList({"https", "speshul"}));
    EXPECT_EQ(told, QStringList({stats(6, 3)}));
    const QString html = editor->HTML_Content();
    EXPECT_TRUE(html.contains("<p>HTTP special: " + links + " for the special &lt;&lt;Email&gt;&gt;.</p>"))
        << html.toStdString();
}

// The dialog shows the words around the word in the HTML pane, not markup.
TEST_F(SpellTest, TheDialogShowsTheWordsAroundTheWordInTheHtmlPane)
{
    editor->setMessageType(1);
    editor->setHTML_Content("<p>First line.</p><p><font size=\"4\" color=\"#FF0000\">Our <b>speshul</b> offer</font>"
                            "<br>ends soon</p>");
    ASSERT_EQ(editor->CurrentVisibleView(), v_HTML);
    QStringList contexts;
    hand = [&contexts](QWidget *dialog) {
        ASSERT_TRUE(dialog);
        contexts << dialog->findChild<QLabel *>("lblNotInDictionary")->text()
                 << dialog->findChild<QLabel *>("lblContext")->text();
        QTest::mouseClick(dialog->findChild<QPushButton *>("cmdCancel"), Qt::LeftButton);
    };
    message->SpellCheckMailMessage();
    EXPECT_EQ(contexts, QStringList({"speshul", "Our speshul offer"}));
}

TEST_F(SpellTest, WithoutADictionarySpellingSaysItIsNotAvailable)
{
    const QStringList folders = SpellDictionary::searchFolders();
    SpellDictionary::searchFolders() = {home.file("nowhere")};
    editor->setPlainText_Text("Helo");
    message->SpellCheckMailMessage();
    SpellDictionary::searchFolders() = folders;
    EXPECT_EQ(told, QStringList({"Spell checking is not available: no English (United States) dictionary for "
                                 "Hunspell was found on this system."}));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(editor->PlainText_Text(), "Helo");
}

} // namespace
