#include "platform/ui/dialogwindows.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

void activate(QWidget &window)
{
    window.show();
    window.activateWindow();
    // A dialog counts as active while its owner is: wait for the window itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
}

QWindow *ownerOf(const QWidget &window)
{
    return window.windowHandle() ? window.windowHandle()->transientParent() : nullptr;
}

class DialogWindows : public ::testing::Test
{
  protected:
    DialogWindows() { setUpDialogWindows(); }
    QWidget main;
};

TEST_F(DialogWindows, ADialogBelongsToTheWindowThatWasActiveWhenItShowed)
{
    activate(main);
    QDialog parentless;
    parentless.show();
    EXPECT_EQ(ownerOf(parentless), main.windowHandle());

    // A dialog opened from a dialog belongs to that dialog, whatever parent
    // the code gave it.
    activate(parentless);
    QDialog child(&main);
    child.show();
    EXPECT_EQ(ownerOf(child), parentless.windowHandle());

    // Shown again from its own dialog, a dialog keeps its owner: no loop.
    parentless.hide();
    activate(child);
    parentless.show();
    EXPECT_EQ(ownerOf(parentless), main.windowHandle());
}

TEST_F(DialogWindows, OnlyDialogWindowsAreGivenAnOwner)
{
    activate(main);
    QWidget other; // a main window of its own, as the scheduler's
    other.show();
    EXPECT_EQ(ownerOf(other), nullptr);
}

} // namespace

namespace {

TEST_F(DialogWindows, ADialogOpensWideEnoughForItsTitle)
{
    const QString title = QStringLiteral("Email Address Search Options");
    QFont bold;
    bold.setBold(true);
    const int titleText = QFontMetrics(bold).horizontalAdvance(title);

    QDialog dialog;
    dialog.setWindowTitle(title);
    dialog.resize(120, 80);
    dialog.show();
    EXPECT_GT(dialog.width(), titleText);

    QDialog fixed; // a window that cannot be widened keeps its size
    fixed.setWindowTitle(title);
    fixed.setFixedSize(120, 80);
    fixed.show();
    EXPECT_EQ(fixed.width(), 120);
}

} // namespace
