// The WYSIWYG pane keeps a message's HTML as written: a newsletter comes back
// as the same document, an edit changes only what it edits, and documents of
// any size load with their pictures found in the program folder.
#include "editor/ctlquillpad.h"

#include "platform/timescale.h"
#include "platform/vberror.h"

#include "quillpadtestutil.h"

#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <csignal>
#include <functional>
#include <tuple>

namespace {

QString jsText(const QString &text)
{
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

// Parses two HTML texts in the page and names the first place where the two
// documents differ (node kind, name, attributes in any order, text), or
// gives an empty text. `edit` runs on the second document first.
const QString kCompare = QStringLiteral(R"(
    const parse = text => new DOMParser().parseFromString(text, 'text/html');
    const name = n => n.nodeType === Node.ELEMENT_NODE ? n.nodeName + (n.className ? '.' + n.className : '')
                                                       : '#' + n.nodeType;
    const attributes = n => Array.from(n.attributes).map(a => a.name + '=' + a.value).sort().join(' ');
    const differ = (a, b, path) => {
        if (a.nodeType !== b.nodeType || a.nodeName !== b.nodeName)
            return path + ': ' + name(a) + ' against ' + name(b);
        if (a.nodeType === Node.DOCUMENT_TYPE_NODE) {
            const id = d => [d.name, d.publicId, d.systemId].join('|');
            return id(a) === id(b) ? '' : path + ': doctype ' + id(a) + ' against ' + id(b);
        }
        if (a.nodeType === Node.ELEMENT_NODE && attributes(a) !== attributes(b))
            return path + ': [' + attributes(a) + '] against [' + attributes(b) + ']';
        if (a.nodeType !== Node.ELEMENT_NODE && a.nodeType !== Node.DOCUMENT_NODE && a.nodeValue !== b.nodeValue)
            return path + ': ' + JSON.stringify(a.nodeValue) + ' against ' + JSON.stringify(b.nodeValue);
        if (a.childNodes.length !== b.childNodes.length)
            return path + ': ' + a.childNodes.length + ' children against ' + b.childNodes.length;
        for (let i = 0; i < a.childNodes.length; ++i) {
            const found = differ(a.childNodes[i], b.childNodes[i], path + '/' + name(a.childNodes[i]));
            if (found)
                return found;
        }
        return '';
    };
)");

QString firstDifference(DHTMLEdit *editor, const QString &original, const QString &readBack, const QString &edit = {})
{
    return editor
        ->runScript(kCompare + QStringLiteral("const a = parse(%1), b = parse(%2); %3 a.normalize(); b.normalize();"
                                              "return differ(a, b, '');")
                                   .arg(jsText(original), jsText(readBack), edit))
        .toString();
}

QString fixtureText(const QString &relative)
{
    QFile file(fixturePath(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return QString::fromUtf8(file.readAll());
}

class NewsletterTest : public QuillpadTest
{
  protected:
    void SetUp() override
    {
        QuillpadTest::SetUp();
        // Its pictures lie beside it, as they would in the program folder.
        for (const QString name : {"logo.png", "seeds.png"}) {
            QFile picture(fixturePath("editor/images/" + name));
            ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
            home.write("images/" + name, picture.readAll());
        }
        newsletter = fixtureText("editor/newsletter.html");
        pad->setMessageType(1);
        load(newsletter);
    }

    QString newsletter;
};

TEST_F(NewsletterTest, ComesBackAsTheSameDocument)
{
    const QString html = pad->HTML_Content();
    EXPECT_EQ(firstDifference(editor(), newsletter, html), QString());
    // What a reader checks first, in the text itself.
    for (const QString kept :
         {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"", ".note { border: 2px dashed #b5651d;",
          "<!--[if mso]>", "<!-- Masthead: keep the logo left of the title -->", "<div class=\"boxed\" id=\"welcome\">",
          "style=\"border-top: 3px double #2e5d34; margin-top: 12px;\"", "<table class=\"schedule\" border=\"0\">",
          "Łódź, Zürich and São Paulo", "春が来た", "Look for the <img src=\"images/logo.png\""})
        EXPECT_TRUE(html.contains(kept)) << kept.toStdString();
    EXPECT_FALSE(html.contains("contenteditable"));
    EXPECT_TRUE(picturesLoaded(editor())) << "pictures are found relative to the program folder";
}

TEST_F(NewsletterTest, ABoldWordChangesNothingElse)
{
    selectText(editor(), "compost");
    pad->Toolbar1_ButtonClick(11);
    const QString html = pad->HTML_Content();
    EXPECT_TRUE(html.contains("<b>compost</b>")) << html.toStdString();
    EXPECT_TRUE(hasFormat(editor(), "compost", "bold"));
    // With that one word's bold taken away again, the documents are the same.
    EXPECT_EQ(firstDifference(editor(), newsletter, html,
                              "for (const bold of b.querySelectorAll('b')) bold.replaceWith(...bold.childNodes);"),
              QString());
    // And read back once more, it stays as it is.
    load(html);
    EXPECT_EQ(pad->HTML_Content(), html);
}

// A row added to a table nested in another changes nothing but that table,
// and undone it gives back the same document.
TEST_F(NewsletterTest, ATableEditChangesOnlyItsTableAndUndoesToTheSameDocument)
{
    caretIn(editor(), "Sunday");
    editor()->ExecCommand(DECMD_INSERTROW);
    const QString html = pad->HTML_Content();
    EXPECT_EQ(firstDifference(editor(), newsletter, html, "b.querySelector('.schedule').rows[3].remove();").toStdString(),
              "");
    EXPECT_EQ(pageValue(editor(), "document.querySelector('.schedule').rows[3].cells.length").toInt(), 2);
    editor()->ExecCommand(DECMD_UNDO);
    EXPECT_EQ(firstDifference(editor(), newsletter, pad->HTML_Content()).toStdString(), "");
}

TEST_F(NewsletterTest, ViewToggleKeepsTheMarkup)
{
    pad->Toolbar1_ButtonClick(31);
    ASSERT_EQ(pad->CurrentVisibleView(), v_Source);
    const QString source = pad->SourceText_Text();
    EXPECT_EQ(firstDifference(editor(), newsletter, source), QString());
    pad->Toolbar1_ButtonClick(31);
    EXPECT_EQ(pad->HTML_Content(), source);
}

using DocumentTest = QuillpadTest;

// A data address holds about 2 MB; documents are written into the page instead.
TEST_F(DocumentTest, LoadsADocumentOfAnySize)
{
    QString html = "<html><body>";
    for (int i = 0; html.size() < 3 * 1024 * 1024; ++i)
        html += QStringLiteral("<p class=\"row\">Paragraph %1 of a long message, with some words in it.</p>").arg(i);
    html += "<p>the end</p></body></html>";
    // However long a busy machine takes over 3 MB, the pane's answer limit
    // is not what is tried here.
    setTimeScale(20);
    const auto restore = qScopeGuard([] { setTimeScale(1); });
    QSignalSpy complete(editor(), &DHTMLEdit::DocumentComplete);
    pad->setHTML_Content(html);
    ASSERT_TRUE(complete.count() > 0 || complete.wait(scaledInterval(30000)));
    EXPECT_EQ(pad->HTML_Content().size(), html.size() + QString("<head></head>").size());
    EXPECT_TRUE(pad->GetPlainText().endsWith("the end"));
}

TEST_F(DocumentTest, TheMessagesScriptsDoNotRunAndItsLinksDoNotLeave)
{
    pad->setMessageType(1);
    home.write("elsewhere.html", "<p>elsewhere</p>");
    const QString elsewhere = QUrl::fromLocalFile(home.file("elsewhere.html")).toString();
    const QString html = "<html><head><meta http-equiv=\"refresh\" content=\"1;url=" + elsewhere +
                         "\"></head><body><p id=\"p\">as written</p><script>document.getElementById('p').textContent"
                         " = 'ran';</script><p><a href=\"" +
                         elsewhere + "\">a link</a></p></body></html>";
    load(html);
    EXPECT_EQ(pad->GetPlainText().trimmed(), "as written\n\na link");
    EXPECT_EQ(pad->HTML_Content(), html);
    // In the browse look a click follows no link.
    pad->Toolbar1_ButtonClick(30);
    const QVariantList box =
        pageValue(editor(), "(() => { const r = document.querySelector('a').getBoundingClientRect();"
                            "return [r.left + 4, r.top + r.height / 2]; })()")
            .toList();
    ASSERT_EQ(box.size(), 2);
    const QUrl address = editor()->page()->url();
    QSignalSpy moved(editor()->page(), &QWebEnginePage::urlChanged);
    QTest::mouseClick(editor()->focusProxy(), Qt::LeftButton, {}, QPoint(box[0].toInt(), box[1].toInt()));
    EXPECT_FALSE(moved.wait(1500)); // past the refresh tag's second too
    EXPECT_EQ(editor()->page()->url(), address);
    EXPECT_EQ(pad->HTML_Content(), html);
}

// What the user does in the page reaches the control without a call.
TEST_F(DocumentTest, ReportsTheUsersTypingAndCaret)
{
    pad->setMessageType(1);
    load("<p>word</p>");
    ASSERT_EQ(editor()->QueryStatus(DECMD_UNDO), DECMDF_DISABLED);
    pad->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad.get()));
    // A click just after the first letter puts the caret there.
    const QVariantList at = pageValue(editor(), "(() => { const r = document.createRange();"
                                                "const t = document.querySelector('p').firstChild;"
                                                "r.setStart(t, 1); r.setEnd(t, 1); const b = r.getBoundingClientRect();"
                                                "return [b.left, b.top + b.height / 2]; })()")
                                .toList();
    ASSERT_EQ(at.size(), 2);
    QSignalSpy changed(editor(), &DHTMLEdit::DisplayChanged);
    QTest::mouseClick(editor()->focusProxy(), Qt::LeftButton, {}, QPoint(qRound(at[0].toDouble()), at[1].toInt()));
    QTest::keyClicks(editor()->focusProxy(), "xyz");
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor()->QueryStatus(DECMD_UNDO) == DECMDF_ENABLED; }, 5000));
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(pad->GetPlainText(), "wxyzord");
    QTest::keyClick(editor()->focusProxy(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor()->selectionText() == "ord"; }, 5000));
    EXPECT_EQ(editor()->selectionType(), "Text");
}

// A written document settles (the caret to its start) once the page has
// laid it out, which may come after the user's first keys. A caret the user
// typed at stays there; a document not typed in takes the keys at its start.
TEST_F(DocumentTest, ADocumentSettlingAfterTheUsersKeysLeavesTheirCaret)
{
    pad->setMessageType(1);
    pad->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pad.get()));
    const auto settleLate = [this] { editor()->runScript("return quill.call('settle', []).result;"); };
    const auto shows = [this](const QString &text) {
        return QTest::qWaitFor([&] { return pad->GetPlainText() == text; }, 5000);
    };

    load("<p>word</p>");
    editor()->setFocus();
    QTest::keyClick(editor()->focusProxy(), Qt::Key_End);
    QTest::keyClicks(editor()->focusProxy(), "A1");
    ASSERT_TRUE(shows("wordA1"));
    settleLate();
    QTest::keyClicks(editor()->focusProxy(), "B2");
    EXPECT_TRUE(shows("wordA1B2")) << pad->GetPlainText().toStdString();

    load("<p>word</p>");
    settleLate();
    QTest::keyClicks(editor()->focusProxy(), "C3");
    EXPECT_TRUE(shows("C3word")) << pad->GetPlainText().toStdString();
}

// The colour the pane draws where a script says (it answers [x, y]).
QString colourAt(DHTMLEdit *editor, const QString &where)
{
    const QVariantList at = pageValue(editor, where).toList();
    if (at.size() != 2)
        return {};
    return QColor(editor->grab().toImage().pixel(qRound(at[0].toDouble()), qRound(at[1].toDouble()))).name();
}

// The colour the pane draws in the middle of the document's picture number index.
QString colourOfPicture(DHTMLEdit *editor, int index)
{
    return colourAt(editor, QString("(() => { const b = document.images[%1].getBoundingClientRect();"
                                    "return [b.left + b.width / 2, b.top + b.height / 2]; })()")
                                .arg(index));
}

// A picture is the file its reference names as written, a "#" or "?" in the
// name included, as the sender reads it: the pane shows it, whether the
// document held it or the picture dialog put it in, and the reference stays
// as written. A table's background is such a picture too.
TEST_F(DocumentTest, PicturesWhoseNamesHoldAHashOrAQuestionMarkShow)
{
    pad->setMessageType(1);
    ASSERT_TRUE(QDir().mkpath(home.file("images")));
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString inserted = home.file("images") + "/inserted #3.png";
    const QString background = "images/back#4.png";
    const QStringList written = {"images/offer#1.png", "images/why?.png", home.file("images") + "/plain#2.png"};
    for (const QString &name : written + QStringList{inserted, background})
        ASSERT_TRUE(red.save(QDir(home.file(".")).absoluteFilePath(name), "PNG")) << name.toStdString();
    QString html = "<html><head></head><body><p>";
    for (const QString &name : written)
        html += "<img src=\"" + name + "\">";
    html += "</p><table background=\"" + background + "\" width=\"60\" height=\"40\"><tbody><tr><td></td></tr>"
            "</tbody></table>";
    load(html + "</body></html>");
    WindowDriver prompts;
    prompts.drive([inserted](QWidget *window) {
        QTest::keyClicks(window->findChild<QLineEdit *>("txtImageFile"), inserted);
        clickButton(window, "cmdOk");
    });
    pad->Toolbar1_ButtonClick(27);
    ASSERT_EQ(pageValue(editor(), "document.images.length").toInt(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(QTest::qWaitFor([&] { return colourOfPicture(editor(), i) == "#ff0000"; }, 5000))
            << i << ": " << colourOfPicture(editor(), i).toStdString();
    const QString table = "(() => { const b = document.querySelector('table').getBoundingClientRect();"
                          "return [b.left + b.width / 2, b.top + b.height / 2]; })()";
    EXPECT_TRUE(QTest::qWaitFor([&] { return colourAt(editor(), table) == "#ff0000"; }, 5000))
        << colourAt(editor(), table).toStdString();
    const QString back = pad->HTML_Content();
    for (const QString &name : written + QStringList{inserted})
        EXPECT_TRUE(back.contains("<img src=\"" + name + "\"")) << back.toStdString();
    EXPECT_TRUE(back.contains("<table background=\"" + background + "\"")) << back.toStdString();
}

TEST_F(DocumentTest, APageThatDoesNotAnswerInTimeIsAnError)
{
    load("<p>kept</p>");
    setTimeScale(0.0001); // the 30 s limit becomes 3 ms
    try {
        editor()->runScript("const end = Date.now() + 300; while (Date.now() < end) {} return true;");
        ADD_FAILURE() << "no time-out";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), VbErr::AutomationError);
    }
    setTimeScale(1);
    // The late answer is dropped; the next call gets its own.
    EXPECT_EQ(pad->GetPlainText(), "kept");
    EXPECT_EQ(pad->HTML_Content(), "<html><head></head><body><p>kept</p></body></html>");
}

// Each handler of the control shows its own message when the page does not
// answer, and nothing escapes it.
TEST_F(DocumentTest, HandlersReportAPageThatDoesNotAnswer)
{
    pad->setMessageType(1);
    auto *sizes = pad->findChild<QComboBox *>("cmbFontSize");
    auto *formats = pad->findChild<QComboBox *>("cmbParaFormat");
    const QString silent = "The editing pane did not answer.";
    const std::tuple<const char *, std::function<void()>, QString> cases[] = {
        {"plain text", [&] { EXPECT_EQ(pad->GetPlainText(), QString()); }, "In GetPlain Text\n440 -- " + silent},
        {"toolbar", [&] { pad->Toolbar1_ButtonClick(11); }, "Error in: 11\n   " + silent},
        {"context menu", [&] { emit editor()->ContextMenuAction(17); }, "In HTMLEditor_ContextMenuAction"},
        {"paragraph list",
         [&] {
             formats->showPopup();
             formats->hidePopup();
             formats->setCurrentIndex(formats->findText("Heading 2"));
         },
         "In cmbParaFormat_Click\n440" + silent},
        {"font size list",
         [&] {
             sizes->showPopup();
             sizes->hidePopup();
             sizes->setCurrentIndex(5);
         },
         "In cmbFontSize"},
    };
    for (const auto &[label, run, message] : cases) {
        load("<p>text</p>");
        selectText(editor(), "text");
        ScriptedPrompts prompts;
        prompts.button(vbOK);
        editor()->page()->runJavaScript("{ const end = Date.now() + 300; while (Date.now() < end) {} }",
                                        QWebEngineScript::ApplicationWorld);
        setTimeScale(0.0001); // the 30 s limit becomes 3 ms
        run();
        setTimeScale(1);
        EXPECT_EQ(prompts.messages(), QStringList{message}) << label;
        pad->GetPlainText(); // the page answers again: no second message
    }
}

// A page whose process ends loses its document; the pane says so and opens
// an empty one, and the control goes on working.
TEST_F(DocumentTest, APageWhoseProcessEndsOpensAnew)
{
    load("<p>lost</p>");
    const qint64 process = editor()->page()->renderProcessPid();
    ASSERT_GT(process, 0);
    QSignalSpy complete(editor(), &DHTMLEdit::DocumentComplete);
    ASSERT_EQ(::kill(pid_t(process), SIGKILL), 0);
    try {
        editor()->runScript("const end = Date.now() + 60000; while (Date.now() < end) {} return true;");
        ADD_FAILURE() << "the call did not fail";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), VbErr::AutomationError);
    }
    ASSERT_TRUE(complete.count() > 0 || complete.wait(30000));
    EXPECT_EQ(pad->GetPlainText(), "");
    load("<p>again</p>");
    EXPECT_EQ(pad->GetPlainText(), "again");
    selectText(editor(), "again");
    EXPECT_EQ(editor()->selectionType(), "Text");
}

} // namespace
