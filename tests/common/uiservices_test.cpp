#include "common/frmpvinputbox.h"
#include "common/uiservices.h"

#include "platform/ui/forms.h"
#include "support/scriptedprompts.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Clicks a button once the modal box is running.
void clickSoon(QPushButton *button, const QString &typed)
{
    QTimer::singleShot(0, button, [button, typed] {
        auto *box = qobject_cast<frmPVInputBox *>(button->window());
        box->txtValue->setText(typed);
        button->click();
    });
}

TEST(InputBoxWindow, SetsItselfUp)
{
    setProgramTitle("Plenvox HTML");
    frmPVInputBox box;
    box.prepare("Column name:", "", "start", 5, "*");
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Plenvox HTML"));
    EXPECT_EQ(box.lblPrompt->text(), QStringLiteral("Column name:"));
    EXPECT_EQ(box.txtValue->text(), QStringLiteral("start"));
    EXPECT_EQ(box.txtValue->echoMode(), QLineEdit::Password);
    EXPECT_EQ(box.txtValue->maxLength(), 5);
    EXPECT_EQ(box.cmdOK->text(), QStringLiteral("Ok"));
    box.prepare("p", "Own title", "", 0, "");
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Own title"));
    EXPECT_EQ(box.txtValue->echoMode(), QLineEdit::Normal);
    EXPECT_GT(box.txtValue->maxLength(), 32767);
}

TEST(InputBoxWindow, OkRefusesBlanksThenKeepsTheValueAsTyped)
{
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    frmPVInputBox box;
    QTimer::singleShot(0, &box, [&box] {
        box.txtValue->setText("   ");
        box.cmdOK->click(); // refused: the box stays open
        EXPECT_TRUE(box.isVisible());
        box.txtValue->setText("  My Col ");
        box.cmdOK->click();
    });
    QString value = "old";
    EXPECT_TRUE(box.PVInputBox("Name?", "T", value));
    EXPECT_EQ(value, QStringLiteral("  My Col "));
    EXPECT_EQ(prompts.messages(), QStringList{"Please enter your text or press cancel."});
    EXPECT_EQ(prompts.asked()[0].style, vbExclamation);
}

TEST(InputBoxWindow, CancelGivesFalseAndAnEmptyValue)
{
    frmPVInputBox box;
    clickSoon(box.cmdCancel, "typed anyway");
    QString value = "old";
    EXPECT_FALSE(box.PVInputBox("Name?", "T", value));
    EXPECT_EQ(value, QString());
}

TEST(ShowInputBox, AsksForTheWindowThroughTheSeam)
{
    ScriptedPrompts prompts;
    prompts.text("New Account").cancel();
    QString value = "default";
    EXPECT_TRUE(ShowInputBox("Account name:", "POP", value));
    EXPECT_EQ(value, QStringLiteral("New Account"));
    EXPECT_FALSE(ShowInputBox("Account name:", "POP", value));
    EXPECT_EQ(value, QString());
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked()[0].kind, PromptKind::Input);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("Account name:"));
    EXPECT_EQ(prompts.asked()[0].defaultText, QStringLiteral("default"));
    EXPECT_EQ(prompts.asked()[0].title, QStringLiteral("POP"));
}

TEST(ShowInputBox, UnattendedRunsAnswerTheStartText)
{
    qputenv("PLENVOX_PROMPTS", "stderr");
    QString value = "start";
    EXPECT_TRUE(ShowInputBox("Account name:", "POP", value));
    EXPECT_EQ(value, QStringLiteral("start"));
    qunsetenv("PLENVOX_PROMPTS");
}

// Runs the real windows, as the program does.
class RunWindows : public PromptResponder
{
  public:
    RunWindows() { setPromptResponder(this); }
    ~RunWindows() override { setPromptResponder(nullptr); }
    PromptAnswer answer(const PromptRequest &r) override { return r.showWindow(); }
};

TEST(ShowInputBox, TheRealWindowStartsWithTheDefault)
{
    RunWindows windows;
    QTimer::singleShot(0, [] {
        for (QWidget *w : Forms::named("frmPVInputBox"))
            qobject_cast<frmPVInputBox *>(w)->cmdOK->click();
    });
    QString value = "default";
    EXPECT_TRUE(ShowInputBox("Name:", "", value));
    EXPECT_EQ(value, QStringLiteral("default"));
    EXPECT_TRUE(Forms::named("frmPVInputBox").isEmpty());
}

std::unique_ptr<QWidget> loadedWindow(const char *name, const QString &tag)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(name);
    Forms::setTag(w.get(), tag);
    Forms::load(w.get());
    return w;
}

TEST(FormQueries, CountListAndMessageWindowsOnlyWithATag)
{
    auto list1 = loadedWindow("frmList", "/l/a.mdb");
    auto list2 = loadedWindow("frmList", "");
    auto msg = loadedWindow("frmMessageEdit", "");
    auto other1 = loadedWindow("frmSQLQuery", "");
    auto other2 = loadedWindow("frmSQLQuery", "");
    EXPECT_EQ(CountFormInstances("frmList"), 1);
    EXPECT_EQ(CountFormInstances("frmMessageEdit"), 0);
    EXPECT_EQ(CountFormInstances("frmSQLQuery"), 2);
    EXPECT_EQ(CountFormInstances("FRMLIST"), 0);

    EXPECT_FALSE(IsFormVisible("frmSQLQuery")); // loaded but hidden
    other2->show();
    EXPECT_TRUE(IsFormVisible("frmSQLQuery"));
    EXPECT_FALSE(IsFormVisible("frmsqlquery"));
}

class UrlCatcher : public QObject
{
    Q_OBJECT

  public:
    QList<QUrl> opened;

  public slots:
    void open(const QUrl &url) { opened.append(url); }
};

TEST(BrowseURL, AddsHttpOnlyWhereNoWebSchemeIsGiven)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    struct Case
    {
        const char *given, *opened;
    };
    const Case cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"HTTP://Example.com/x", "HTTP://Example.com/x"},
        {"https://secure.example.com", "https://secure.example.com"},
        {"HtTpS://secure.example.com", "HtTpS://secure.example.com"},
    };
    for (const Case &c : cases) {
        QString address = c.given;
        BrowseURL(address);
        EXPECT_EQ(address, QString(c.opened));
    }
    ASSERT_EQ(catcher.opened.size(), 4);
    EXPECT_EQ(catcher.opened[0], QUrl("http://www.example.com"));
    EXPECT_EQ(catcher.opened[2].scheme(), QStringLiteral("https"));

    ScriptedPrompts prompts;
    prompts.button(vbOK);
    QString nothing;
    BrowseURL(nothing);
    EXPECT_EQ(prompts.messages(),
              QStringList{"Plenvox is unable to go to: \r\nhttp://\r\nBecause it cannot find your browser."});
    EXPECT_EQ(catcher.opened.size(), 4);
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
}

} // namespace

#include "uiservices_test.moc"
