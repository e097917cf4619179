#include "editor/ctlquillpad.h"
#include "editor/frmloadtemplate.h"

#include "quillpadtestutil.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>

namespace {

const QString kPlaceholder = ";;*pvTemplateDir*;;";

QStringList listed(const frmLoadTemplate &dialog)
{
    QStringList names;
    for (int i = 0; i < dialog.lstFiles->count(); ++i)
        names.append(dialog.lstFiles->item(i)->text());
    return names;
}

// The picture sources the document holds.
QStringList imagesOf(DHTMLEdit *editor)
{
    return pageValue(editor, "Array.from(document.images).map(i => i.getAttribute('src'))").toStringList();
}

// Picks the named template in the dialog and presses Ok.
std::function<void(QWidget *)> chooseTemplate(const QString &name)
{
    return [name](QWidget *window) {
        auto *dialog = qobject_cast<frmLoadTemplate *>(window);
        ASSERT_TRUE(dialog);
        const auto items = dialog->lstFiles->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        dialog->lstFiles->setCurrentItem(items.first());
        clickButton(dialog, "cmdOkCancel_0");
    };
}

using TemplateDialog = HomeTest;

TEST_F(TemplateDialog, CreatesAMissingFolderAndListsItEmpty)
{
    frmLoadTemplate dialog;
    dialog.prepare();
    EXPECT_TRUE(QDir(home.file("Templates")).exists());
    EXPECT_EQ(frmLoadTemplate::templateDir(), home.file("Templates") + "/");
    EXPECT_EQ(dialog.lstFiles->count(), 0);
}

TEST_F(TemplateDialog, ListsTemplatesByNameOnceWhateverTheModeChanges)
{
    home.write("Templates/welcome.tpl", "x");
    home.write("Templates/a.tpl.tpl", "x");
    home.write("Templates/notes.txt", "x");
    frmLoadTemplate dialog;
    dialog.prepare();
    EXPECT_EQ(listed(dialog), (QStringList{"a.tpl", "welcome"}));
    for (int i = 0; i < 3; ++i) {
        dialog.ddOpen->setCurrentIndex(1);
        dialog.ddOpen->setCurrentIndex(0);
    }
    EXPECT_EQ(listed(dialog), (QStringList{"a.tpl", "welcome"}));
    dialog.lstFiles->setCurrentRow(0);
    dialog.cmdOk_Click();
    EXPECT_EQ(dialog.result(), home.file("Templates") + "/a.tpl.tpl");
}

TEST_F(TemplateDialog, OkWithoutAChoiceGivesTheBareExtension)
{
    frmLoadTemplate dialog;
    dialog.prepare();
    dialog.cmdOk_Click();
    EXPECT_EQ(dialog.result(), home.file("Templates") + "/.tpl");
}

TEST_F(TemplateDialog, FileModeTakesTheBrowsedPath)
{
    frmLoadTemplate dialog;
    dialog.prepare();
    dialog.ddOpen->setCurrentIndex(1);
    dialog.show();
    EXPECT_TRUE(dialog.txtPath->isVisible());
    EXPECT_FALSE(dialog.lstFiles->isVisible());
    ScriptedPrompts prompts;
    prompts.file("/data/page.html").cancel();
    dialog.cmdOpen_Click();
    EXPECT_EQ(dialog.txtPath->text(), "/data/page.html");
    EXPECT_EQ(prompts.asked().first().filter, "HTML Files|*.html;*.htm|All Files|*.*");
    dialog.cmdOk_Click();
    EXPECT_EQ(dialog.result(), "/data/page.html");
    dialog.cmdOpen_Click(); // cancelled: the path box is emptied
    EXPECT_EQ(dialog.txtPath->text(), QString());
}

TEST_F(TemplateDialog, CancelGivesNothing)
{
    home.write("Templates/welcome.tpl", "x");
    WindowDriver prompts;
    prompts.drive([](QWidget *window) { clickButton(window, "cmdOkCancel_1"); });
    EXPECT_EQ(frmLoadTemplate::LoadFile(), QString());
}

TEST_F(TemplateDialog, DoubleClickChoosesLikeOk)
{
    home.write("Templates/welcome.tpl", "x");
    WindowDriver prompts;
    prompts.drive([](QWidget *window) {
        auto *dialog = qobject_cast<frmLoadTemplate *>(window);
        ASSERT_TRUE(dialog);
        emit dialog->lstFiles->itemDoubleClicked(dialog->lstFiles->item(0));
    });
    EXPECT_EQ(frmLoadTemplate::LoadFile(), home.file("Templates") + "/welcome.tpl");
}

using OpenDocumentTest = QuillpadTest;

TEST_F(OpenDocumentTest, LoadsATemplateWithItsImagesFound)
{
    writeGif(home, "Templates/logo.gif");
    home.write("Templates/welcome.tpl", ("<html><body><p>Welcome</p><img src=\"" + kPlaceholder +
                                         "logo.gif\"><img src=\"" + kPlaceholder + "logo.gif\">end</body></html>")
                                            .toUtf8());
    pad->setMessageType(1);
    pad->setSourceText_Text("source stays");
    WindowDriver prompts;
    prompts.drive(chooseTemplate("welcome"));
    pad->Toolbar1_ButtonClick(1);
    settle();
    EXPECT_TRUE(pad->GetPlainText().startsWith("Welcome"));
    const QString logo = home.file("Templates") + "/logo.gif";
    EXPECT_EQ(imagesOf(editor()), (QStringList{logo, logo}));
    EXPECT_TRUE(picturesLoaded(editor())) << "image not found";
    EXPECT_EQ(pad->SourceText_Text(), "source stays");
}

// Templates used to lose their placeholders past 32,767 characters.
TEST_F(OpenDocumentTest, ALongTemplateStillHasItsPlaceholdersReplaced)
{
    writeGif(home, "Templates/logo.gif");
    const QString filler = "<p>" + QString(40000, QLatin1Char('x')) + "</p>";
    home.write("Templates/long.tpl",
               ("<html><body>" + filler + "<img src=\"" + kPlaceholder + "logo.gif\"></body></html>").toUtf8());
    WindowDriver prompts;
    prompts.drive(chooseTemplate("long"));
    pad->OpenDocument();
    settle();
    EXPECT_EQ(imagesOf(editor()), QStringList{home.file("Templates") + "/logo.gif"});
}

TEST_F(OpenDocumentTest, AMissingFileIsReportedAndTheDocumentKept)
{
    load("<p>kept</p>");
    ScriptedPrompts prompts;
    PromptAnswer chosen;
    chosen.text = home.file("Templates") + "/.tpl";
    prompts.answer(chosen).button(vbOK);
    pad->OpenDocument();
    EXPECT_EQ(prompts.messages(), QStringList{"File '" + home.file("Templates") + "/.tpl' not found."});
    EXPECT_EQ(prompts.asked().last().style, vbOKOnly + vbExclamation);
    EXPECT_EQ(pad->GetPlainText(), "kept");
}

TEST_F(OpenDocumentTest, CancelOrABlankPathChangesNothing)
{
    load("<p>kept</p>");
    ScriptedPrompts prompts;
    PromptAnswer blank;
    blank.text = "   ";
    prompts.cancel().answer(blank);
    pad->OpenDocument();
    pad->OpenDocument();
    EXPECT_EQ(pad->GetPlainText(), "kept");
    EXPECT_TRUE(prompts.messages().isEmpty());
}

} // namespace
