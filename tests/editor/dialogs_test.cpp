/*
 * Tests the Add Table and Select Image dialogs, both by calling their methods directly and by
 * opening them from the editor's toolbar. ScriptedPrompts answers the colour, file, text and
 * button questions in the order they are queued. WindowDriver instead operates the real dialog
 * window when a toolbar button opens it. The Add Table dialog is one instance shared by every
 * test, so its fixture restores the entries afterwards. Results are read back from the editor page
 * through pageValue scripts. For the stored HTML, a separate DOMParser pass checks that typed
 * quotes, ampersands and angle brackets stay inside attribute values.
 */
#include "editor/ctlquillpad.h"
#include "editor/frmaddtable.h"
#include "editor/frmselectimage.h"

#include "quillpadtestutil.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

namespace {

// The Add Table dialog lives as long as the library: each test puts back
// the entries (and the colour dialog's last answer) it changed.
class AddTableTest : public QuillpadTest
{
  protected:
    frmAddTable &dialog = frmAddTable::instance();

    void TearDown() override
    {
        // The colour dialog remembers its last answer, and a cancelled colour click returns that
        // answer. Answering black leaves the memory at black, so a later test's first cancelled
        // click again gives "0".
        PromptAnswer black;
        black.colour = Qt::black;
        ScriptedPrompts prompts;
        prompts.answer(black).cancel();
        // The clicks come before the reset loop because each click writes into its box, for
        // example "0" into txtColor. The loop then overwrites what they wrote.
        dialog.cmdGetColor_Click();
        dialog.cmdGetImage_Click();
        // These values are the ones InitialEntriesGiveTheStandardTable expects: 3 rows, 2 columns,
        // border 0, width 75%, spacing 10 and padding 10.
        const std::pair<QLineEdit *, const char *> initial[] = {
            {dialog.txtRows, "3"},         {dialog.txtCols, "2"},
            {dialog.txtBorderWidth, "0"},  {dialog.txtTableWidthpctg, "75"},
            {dialog.txtCellSpacing, "10"}, {dialog.txtCellPadding, "10"},
            {dialog.txtBorderColor, ""},   {dialog.txtColor, ""},
            {dialog.txtImage, ""}};
        for (const auto &[box, text] : initial)
            box->setText(QLatin1String(text));
    }

    // cell starts as "unset" so a test can tell that AddHTMLTable actually wrote it, since the
    // expected result is an empty QString.
    struct Result
    {
        bool ok = false;
        int rows = 0, cols = 0;
        QString table, cell = "unset";
    };
    // Queues a single button answer, then lets AddHTMLTable fill rows, cols, table and cell
    // through its reference parameters. The dialog is shown through the prompt seam, so the first
    // question asked must carry the form's name. vbCancel makes the call return false.
    Result confirm(int button = vbOK)
    {
        ScriptedPrompts prompts;
        prompts.button(button);
        Result r;
        r.ok = dialog.AddHTMLTable(r.rows, r.cols, r.table, r.cell);
        EXPECT_EQ(prompts.asked().first().text, "frmAddTable");
        return r;
    }
};

TEST_F(AddTableTest, InitialEntriesGiveTheStandardTable)
{
    const Result r = confirm();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(r.cols, 2);
    // The width value is written without quotes, unlike the others, and every attribute is
    // followed by one space.
    EXPECT_EQ(r.table, "border = \"0\" width = 75% cellspacing = \"10\" cellpadding = \"10\" ");
    EXPECT_EQ(r.cell, QString());
}

TEST_F(AddTableTest, AttributeTextFollowsTheEntries)
{
    struct Case
    {
        QLineEdit *box;
        const char *text;
        const char *expected;
    };
    // Each case changes a single box. An empty border drops its attribute entirely. Colour numbers
    // keep red in the low byte: 255 becomes #FF0000 and 16711680 becomes #0000FF.
    const Case cases[] = {
        {dialog.txtBorderWidth, "", "width = 75% cellspacing = \"10\" cellpadding = \"10\" "},
        {dialog.txtTableWidthpctg, "100", "border = \"0\" width = 100% cellspacing = \"10\" cellpadding = \"10\" "},
        {dialog.txtBorderColor, "255",
         "border = \"0\" width = 75% cellspacing = \"10\" cellpadding = \"10\" bordercolor = \"#FF0000\" "},
        {dialog.txtColor, "16711680",
         "border = \"0\" width = 75% cellspacing = \"10\" cellpadding = \"10\" bgcolor = \"#0000FF\" "},
        {dialog.txtImage, "/p/back.gif",
         "border = \"0\" width = 75% cellspacing = \"10\" cellpadding = \"10\" background = \"/p/back.gif\" "},
    };
    for (const Case &c : cases) {
        const QString before = c.box->text();
        c.box->setText(QLatin1String(c.text));
        EXPECT_EQ(dialog.tableAttributes(), QLatin1String(c.expected)) << c.text;
        // Putting the old text back keeps each case independent of the ones before it.
        c.box->setText(before);
    }
}

TEST_F(AddTableTest, RefusesQuietlyWhatIsNotANumberOrCancelled)
{
    dialog.txtRows->setText("three");
    EXPECT_FALSE(confirm().ok);
    dialog.txtRows->setText("3");
    dialog.txtColor->setText("blue");
    EXPECT_FALSE(confirm().ok);
    dialog.txtColor->clear();
    EXPECT_FALSE(confirm(vbCancel).ok);
    // A valid confirm after the refusals shows that the bad entries and the cancel left nothing
    // behind.
    EXPECT_TRUE(confirm().ok);
}

TEST_F(AddTableTest, KeepsItsEntriesForTheNextTime)
{
    dialog.txtRows->setText("5");
    EXPECT_EQ(confirm().rows, 5);
    EXPECT_EQ(frmAddTable::instance().txtRows->text(), "5");
    // The second confirm sets no text, yet still reads 5, because the shared instance keeps its
    // entries between uses.
    EXPECT_EQ(confirm().rows, 5);
}

TEST_F(AddTableTest, ColourAndImageButtonsFillTheirBoxes)
{
    ScriptedPrompts prompts;
    PromptAnswer green;
    green.colour = QColor(0, 255, 0);
    // The queue answers, in order: colour (cancel), border colour (green), colour (cancel), image
    // file, image file (cancel). The fourth question, index 3, is therefore the file question.
    prompts.cancel().answer(green).cancel().file("/p/back.gif").cancel();
    dialog.cmdGetColor_Click(); // cancelled the first time: black
    EXPECT_EQ(dialog.txtColor->text(), "0");
    EXPECT_TRUE(dialog.tableAttributes().contains("bgcolor = \"#000000\" "));
    dialog.cmdBorderColor_Click();
    // Green 255 sits in the second byte, so 255 × 256 gives 65280.
    EXPECT_EQ(dialog.txtBorderColor->text(), "65280");
    dialog.cmdGetColor_Click(); // cancelled: the dialog's last colour
    // The border-colour button shares the colour memory, so this cancel gives back green rather
    // than black.
    EXPECT_EQ(dialog.txtColor->text(), "65280");
    dialog.cmdGetImage_Click();
    EXPECT_EQ(dialog.txtImage->text(), "/p/back.gif");
    EXPECT_EQ(prompts.asked()[3].filter, "Gifs and Jpegs|*.gif;*.jpg");
    dialog.cmdGetImage_Click(); // cancelled: the last file
    EXPECT_EQ(dialog.txtImage->text(), "/p/back.gif");
}

TEST_F(AddTableTest, TableButtonInsertsWhatTheDialogGives)
{
    pad->setMessageType(1);
    load("<p>here</p>");
    WindowDriver prompts;
    prompts.drive([](QWidget *window) {
        auto *table = qobject_cast<frmAddTable *>(window);
        ASSERT_TRUE(table);
        table->txtRows->setText("4");
        table->txtBorderWidth->setText("2");
        clickButton(table, "cmdOk");
    });
    // The second drive answers the second toolbar click, which cancels.
    prompts.drive([](QWidget *window) { clickButton(window, "cmdCancel"); });
    pad->Toolbar1_ButtonClick(28);
    const QString table = "(() => { const t = document.querySelector('table');"
                          "return [t.rows.length, t.rows[0].cells.length, t.getAttribute('border'), t.cellSpacing,"
                          "t.cellPadding, t.getAttribute('width'), t.contains(getSelection().anchorNode)]; })()";
    // The expected values are 4 rows and border "2" as typed, 2 columns with the remaining initial
    // entries, and a caret placed inside the new table.
    EXPECT_EQ(pageValue(editor(), table).toList(), (QVariantList{4, 2, "2", "10", "10", "75%", true}));
    const QString before = pad->HTML_Content();
    pad->Toolbar1_ButtonClick(28); // cancelled
    EXPECT_EQ(pad->HTML_Content(), before);
}

// Quotes, ampersands and angle brackets typed into every attribute box
// reach the stored HTML as the table's attribute values, and nothing of
// them becomes markup or text of the message.
TEST_F(AddTableTest, TypedAttributeValuesStayAttributeValues)
{
    pad->setMessageType(1);
    load("<p>here</p>");
    // The width entry comes back with "%" appended, as the loop at the end of the test expects for
    // index 1.
    const std::pair<const char *, QString> typed[] = {
        {"border", "1\"&<b>"},     {"width", "7\" 0&<i>"},          {"cellspacing", "a\"b&c<x>"},
        {"cellpadding", "p'&<q>"}, {"background", "a\"b&c<x>.gif"},
    };
    WindowDriver prompts;
    prompts.drive([&typed](QWidget *window) {
        auto *table = qobject_cast<frmAddTable *>(window);
        ASSERT_TRUE(table);
        QLineEdit *boxes[] = {table->txtBorderWidth, table->txtTableWidthpctg, table->txtCellSpacing,
                              table->txtCellPadding, table->txtImage};
        for (int i = 0; i < 5; ++i) {
            boxes[i]->clear();
            // keyClicks types one character at a time as a user would, rather than setting the
            // text directly.
            QTest::keyClicks(boxes[i], typed[i].second);
        }
        clickButton(table, "cmdOk");
    });
    pad->Toolbar1_ButtonClick(28);
    // The stored text, read by a parser of its own.
    const QString stored = pad->HTML_Content();
    const QString parsed =
        "(() => { const d = new DOMParser().parseFromString(%1[0], 'text/html'); const t = d.querySelector('table');"
        "return [d.querySelectorAll('table').length, d.querySelectorAll('b, i, x, q').length,"
        "d.body.textContent.replace(/\\s/g, ''), t.getAttribute('border'), t.getAttribute('width'),"
        "t.getAttribute('cellspacing'), t.getAttribute('cellpadding'), t.getAttribute('background')]; })()";
    // The stored HTML is wrapped in a JSON array literal so that it reaches the script as a
    // properly quoted string; the script reads it as %1[0].
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{stored}).toJson(QJsonDocument::Compact));
    const QVariantList found = pageValue(editor(), parsed.arg(literal)).toList();
    // The script returns eight values: the table count, the count of b, i, x and q elements, the
    // body text without spaces, and the five attributes.
    ASSERT_EQ(found.size(), 8) << stored.toStdString();
    EXPECT_EQ(found[0].toInt(), 1) << stored.toStdString();
    EXPECT_EQ(found[1].toInt(), 0) << stored.toStdString();
    // A body text of only "here" shows that no typed character turned into visible text.
    EXPECT_EQ(found[2].toString().toStdString(), "here") << stored.toStdString();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(found[3 + i].toString().toStdString(), QString(typed[i].second + (i == 1 ? "%" : "")).toStdString())
            << typed[i].first;
}

int imageCount(DHTMLEdit *editor)
{
    return pageValue(editor, "document.images.length").toInt();
}

class SelectImageTest : public QuillpadTest
{
  protected:
    // Writes a GIF under the test's home folder and returns its path.
    QString gif() { return writeGif(home, "pics/dot.gif"); }
};

TEST_F(SelectImageTest, OkChecksTheFileBeforeAskingForTheInsert)
{
    frmSelectImage dialog;
    int asked = 0;
    QObject::connect(&dialog, &frmSelectImage::InsertImage, [&asked](bool &bOk) {
        ++asked;
        bOk = true;
    });
    ScriptedPrompts prompts;
    prompts.button(vbOK).button(vbOK);
    // The first OK is pressed with an empty box and the second with a missing file. Each shows a
    // message, and neither emits InsertImage.
    dialog.cmdOk_Click();
    dialog.txtImageFile->setText("/no/such.gif");
    dialog.cmdOk_Click();
    EXPECT_EQ(prompts.messages(),
              (QStringList{"You must enter a value for the image file", "The file \"/no/such.gif\" does not exist."}));
    EXPECT_EQ(prompts.asked()[1].style, vbOKOnly + vbExclamation);
    EXPECT_EQ(asked, 0);
    dialog.txtImageFile->setText(gif());
    dialog.cmdOk_Click();
    EXPECT_EQ(asked, 1);
    // Only a file that exists reaches InsertImage. The handler sets bOk, and the dialog ends
    // Accepted.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SelectImageTest, ReportsItsEntries)
{
    frmSelectImage dialog;
    EXPECT_EQ(dialog.Alignment(), "bottom");
    EXPECT_EQ(dialog.ComboAlign->count(), 5);
    dialog.ComboAlign->setCurrentIndex(-1);
    // With no item chosen (index -1), Alignment falls back to "bottom".
    EXPECT_EQ(dialog.Alignment(), "bottom");
    dialog.ComboAlign->setCurrentText("right");
    EXPECT_EQ(dialog.Alignment(), "right");
    ScriptedPrompts prompts;
    prompts.file("/p/pic.jpg").cancel();
    dialog.cmdBrowse_Click();
    // The second browse is cancelled, so the first path stays.
    dialog.cmdBrowse_Click();
    EXPECT_EQ(dialog.ImageName(), "/p/pic.jpg");
    EXPECT_EQ(prompts.asked().first().filter, "Images (*.jpg;*.gif)|*.jpg;*.gif");
}

TEST_F(SelectImageTest, ImageButtonPastesTheChosenPicture)
{
    pad->setMessageType(1);
    load("<p>ab</p>");
    caretIn(editor(), "ab");
    const QString path = gif();
    WindowDriver prompts;
    prompts.drive([path](QWidget *window) {
        auto *dialog = qobject_cast<frmSelectImage *>(window);
        ASSERT_TRUE(dialog);
        dialog->txtImageFile->setText(path);
        dialog->txtAltText->setText("Dot");
        dialog->ComboAlign->setCurrentText("middle");
        clickButton(dialog, "cmdOk");
    });
    // The second toolbar click is cancelled, which leaves the document unchanged, as checked
    // below.
    prompts.drive([](QWidget *window) { clickButton(window, "cmdCancel"); });
    pad->Toolbar1_ButtonClick(27);
    EXPECT_TRUE(pad->HTML_Content().contains("<img src=\"" + path + "\"")) << pad->HTML_Content().toStdString();
    EXPECT_EQ(pad->GetPlainText(), "ab"); // the picture has no text
    EXPECT_EQ(imageCount(editor()), 1);
    const QString before = pad->HTML_Content();
    pad->Toolbar1_ButtonClick(27);
    EXPECT_EQ(pad->HTML_Content(), before);
}

// A path and an alternate text holding quotes, ampersands and angle brackets
// reach the picture's attributes as typed; nothing of them becomes markup.
TEST_F(SelectImageTest, PathAndAlternateTextStayAttributeText)
{
    pad->setMessageType(1);
    load("<p>ab</p>");
    caretIn(editor(), "ab");
    // The file name itself contains quotes, an ampersand and angle brackets.
    const QString path = writeGif(home, "pics/a \"b\" & <c>.gif");
    const QString alt = "Tom & \"Jerry\" <b>bold</b>";
    WindowDriver prompts;
    prompts.drive([path, alt](QWidget *window) {
        auto *dialog = qobject_cast<frmSelectImage *>(window);
        ASSERT_TRUE(dialog);
        QTest::keyClicks(dialog->txtImageFile, path);
        QTest::keyClicks(dialog->txtAltText, alt);
        clickButton(dialog, "cmdOk");
    });
    pad->Toolbar1_ButtonClick(27);
    EXPECT_EQ(imageCount(editor()), 1);
    EXPECT_EQ(pageValue(editor(), "document.images[0].getAttribute('alt')").toString(), alt);
    EXPECT_EQ(pageValue(editor(), "document.images[0].getAttribute('src')").toString(), path);
    // No b element means the markup typed into the alternate text stayed text.
    EXPECT_EQ(pageValue(editor(), "document.querySelectorAll('b').length").toInt(), 0);
}

TEST_F(SelectImageTest, AScriptedAnswerNamesThePicture)
{
    pad->setMessageType(1);
    load("<p>ab</p>");
    caretIn(editor(), "ab");
    ScriptedPrompts prompts;
    // The text answers name the picture for each click. The second name does not exist, so its
    // message is answered OK and the image count stays 1.
    prompts.text(gif()).text(home.file("none.gif")).button(vbOK);
    pad->Toolbar1_ButtonClick(27);
    EXPECT_EQ(imageCount(editor()), 1);
    pad->Toolbar1_ButtonClick(27);
    EXPECT_EQ(imageCount(editor()), 1);
    EXPECT_EQ(prompts.messages(), QStringList{"The file \"" + home.file("none.gif") + "\" does not exist."});
    EXPECT_EQ(prompts.asked().first().text, "frmSelectImage");
}

} // namespace
