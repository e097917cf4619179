/*
 * Tests the splash and About screen. SplashController holds the link captions, tool tips,
 * addresses and colours read from system/pv.pvt, along with the highlight under the pointer and
 * the unload timer; frmSplashScreen2 shows them. Window tests drive the real form with QTest and
 * replace its browse function, so a click records the address instead of opening it.
 */
#include "shellfixture.h"

#include "shell/frmsplashscreen2.h"
#include "shell/splashscreen.h"

#include "common/programfolders.h"
#include "platform/timescale.h"
#include "support/scriptedprompts.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Splash : public ShellTest
{
  protected:
    void writeLinks(const QByteArray &text) { home.write(QStringLiteral("system/pv.pvt"), text); }
    SplashController controller(bool userRequested)
    {
        // userRequested true gives the About form, which stays open; false gives the start-up
        // splash, which closes on its timer.
        return SplashController(LinkMenu::read(linkMenuPath()), userRequested);
    }
};

TEST_F(Splash, WithoutALinkFileTheLinksAreEmptyBlackAndRed)
{
    SplashController about = controller(true);
    for (int i = 0; i < LinkMenu::Links; ++i) {
        EXPECT_TRUE(about.labelCaption(i).isEmpty());
        EXPECT_TRUE(about.clickLabel(i).isEmpty());
    }
    // With no colours given, links show black and turn red under the pointer.
    EXPECT_EQ(about.labelColour(0), QColor(Qt::black));
    about.pointerOverLabel(0);
    EXPECT_EQ(about.labelColour(0), QColor(Qt::red));
    EXPECT_EQ(about.versionText(), QStringLiteral("Version 4.1"));
}

TEST_F(Splash, CaptionsAreCutToThirtyTwoAndValuesTo254)
{
    const QByteArray forty(40, 'c');
    const QByteArray long300(300, 't');
    // Key 1-0 fills label 0 and key 2-0 fills label 1; label 2 has no entry yet still takes the
    // NORMAL colour. The 40-character caption keeps 32 characters, and the 300-character tool tip
    // keeps 254.
    writeLinks("[PVMENUITEMS]\r\n1-0=" + forty + "\r\n2-0=x\r\n1-1=Another set\r\n[PVMENUTOOLTIPS]\r\n1-0=" + long300 +
               "\r\n[PVMENUURLS]\r\n2-0=https://example.invalid/help\r\n[PVMENUCOLORS]\r\nNORMAL=16711680\r\n"
               "HIGHLIGHTED=65280\r\n");
    SplashController about = controller(true);
    EXPECT_EQ(about.labelCaption(0), QString(32, QLatin1Char('c')));
    EXPECT_EQ(about.labelToolTip(0).size(), 254);
    EXPECT_EQ(about.labelCaption(1), QStringLiteral("x"));
    EXPECT_TRUE(about.clickLabel(0).isEmpty()); // a caption without an address does nothing
    EXPECT_EQ(about.clickLabel(1), QStringLiteral("https://example.invalid/help"));
    EXPECT_EQ(about.labelColour(2), QColor(0, 0, 255)); // blue in the high byte
    about.pointerOverLabel(2);
    EXPECT_EQ(about.labelColour(2), QColor(0, 255, 0));
    EXPECT_EQ(about.labelColour(1), QColor(0, 0, 255));
    // Moving off the labels clears the highlight to -1.
    about.pointerOverBackground();
    EXPECT_EQ(about.highlighted(), -1);
}

TEST_F(Splash, ASplashClosesByItselfUnlessTouched)
{
    SplashController splash = controller(false);
    EXPECT_TRUE(splash.unloadTimerFired());
    splash.userTouched();
    EXPECT_FALSE(splash.unloadTimerFired());
    EXPECT_FALSE(controller(true).unloadTimerFired()); // the About window stays
}

TEST_F(Splash, TheWindowShowsTheVersionAndHighlightsTheLinkUnderThePointer)
{
    writeLinks("[PVMENUITEMS]\r\n1-0=Home page\r\n[PVMENUURLS]\r\n1-0=https://example.invalid/\r\n");
    frmSplashScreen2 window(controller(true));
    QStringList opened;
    window.browse = [&](QString &address, QWidget *) { opened << address; };
    window.show();
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 4.1"));
    EXPECT_EQ(window.lblMenu(0)->text(), QStringLiteral("Home page"));
    EXPECT_TRUE(window.findChild<QPushButton *>(QStringLiteral("cmdClose"))->isDefault());

    QTest::mouseMove(window.lblMenu(0), QPoint(2, 2));
    EXPECT_EQ(window.controller().highlighted(), 0);
    EXPECT_EQ(window.lblMenu(0)->palette().color(QPalette::WindowText), QColor(Qt::red));

    // lblMenu(1) has no caption or address, so clicking it must neither browse nor close the form.
    QTest::mouseClick(window.lblMenu(1), Qt::LeftButton); // no address: stays open
    EXPECT_TRUE(window.isVisible());
    QTest::mouseClick(window.lblMenu(0), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.invalid/")});
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Splash, ASplashGoesAfterItsTimerAndEnterPressesContinue)
{
    // Timers run at a hundredth of their length, with 60000 as a generous bound on the wait. The
    // scale is restored before the About part so that form runs at normal timing.
    setTimeScale(0.01);
    frmSplashScreen2 splash(controller(false));
    splash.show();
    EXPECT_TRUE(waitUntil([&] { return !splash.isVisible(); }, 60000));
    setTimeScale(1.0);

    frmSplashScreen2 about(controller(true));
    about.show();
    // Processing events and then waiting 100 milliseconds gives a timer the chance to fire; the
    // About form must still be visible. Return then presses the default close button.
    DoEvents();
    QTest::qWait(100);
    EXPECT_TRUE(about.isVisible());
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(Splash, AboutIsAskedForThroughTheWindowSeam)
{
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    // Under scripted prompts, the form is recorded by name as a Window prompt instead of being
    // shown.
    ShowSplashScreen(true);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().at(0).kind, PromptKind::Window);
    EXPECT_EQ(prompts.asked().at(0).text, QStringLiteral("frmSplashScreen2"));
}

} // namespace
