// The Alt-letter check every test's windows go through: what it counts as
// answering a letter at one moment, and what it leaves out.
#include "platform/ui/menukeys.h"
#include "support/accesskeys.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QStringList keys(QWidget *window)
{
    QStringList found;
    for (const AccessKeyClash &clash : accessKeyClashes(window))
        found << clash.key + ": " + clash.controls.join(", ");
    return found;
}

QPushButton *button(const char *caption, QWidget *parent, const char *name)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    parent->layout()->addWidget(b);
    return b;
}

// A wizard's frame button clashes with a control of the step in view only.
TEST(AccessKeys, AWizardsButtonsClashOnlyWithTheStepInView)
{
    AccessKeyWatchPause clashesOnPurpose;
    QDialog wizard;
    new QVBoxLayout(&wizard);
    auto *steps = new QStackedWidget(&wizard);
    wizard.layout()->addWidget(steps);
    auto *first = new QWidget;
    new QVBoxLayout(first);
    button("&Use a list", first, "optUse");
    auto *last = new QWidget;
    new QVBoxLayout(last);
    button("&Build List", last, "cmdBuild");
    steps->addWidget(first);
    steps->addWidget(last);
    button("&Back", &wizard, "cmdBack");
    wizard.show();
    EXPECT_EQ(keys(&wizard), QStringList());
    steps->setCurrentIndex(1);
    EXPECT_EQ(keys(&wizard), QStringList({R"(Alt+B: cmdBuild "&Build List", cmdBack "&Back")"}));
}

// Labels with a buddy, group boxes, tabs and check boxes all answer letters;
// a label without a buddy and a hidden control do not; "&&" is no letter.
TEST(AccessKeys, EveryKindOfHolderCounts)
{
    AccessKeyWatchPause clashesOnPurpose;
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *label = new QLabel("&Name:");
    auto *box = new QLineEdit;
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    layout->addWidget(new QLabel("&Nothing to move to"));
    layout->addWidget(new QGroupBox("&Options"));
    auto *tabs = new QTabWidget;
    tabs->addTab(new QWidget, "&General");
    layout->addWidget(tabs);
    auto *check = new QCheckBox("Match &General case");
    layout->addWidget(check);
    auto *hidden = new QPushButton("&Options");
    layout->addWidget(hidden);
    hidden->hide();
    layout->addWidget(new QPushButton("Fish && &Nets"));
    dialog.show();
    EXPECT_EQ(keys(&dialog), QStringList({R"(Alt+G: &General, Match &General case)", R"(Alt+N: &Name:, Fish && &Nets)"}));
    EXPECT_EQ(choicesWithoutAccessKey(&dialog), QStringList());
    check->setText("Match case");
    EXPECT_EQ(choicesWithoutAccessKey(&dialog), QStringList({"Match case"}));
}

// A document window shares the keyboard with its main window's menu bar,
// not with the other document windows.
TEST(AccessKeys, ADocumentWindowSharesLettersWithTheMenuBarOnly)
{
    AccessKeyWatchPause clashesOnPurpose;
    QMainWindow main;
    main.menuBar()->addMenu("&File");
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    const auto document = [area](const char *caption) {
        auto *body = new QWidget;
        new QVBoxLayout(body);
        button(caption, body, "cmdAct");
        QMdiSubWindow *window = area->addSubWindow(body);
        window->setObjectName("frmDocument");
        return window;
    };
    QMdiSubWindow *a = document("&Send");
    QMdiSubWindow *b = document("&Send");
    main.show();
    EXPECT_EQ(keys(a), QStringList());
    EXPECT_EQ(keys(&main), QStringList());
    b->widget()->findChild<QPushButton *>()->setText("&Fetch");
    EXPECT_EQ(keys(b), QStringList({R"(Alt+F: cmdAct "&Fetch", menu item "&File")"}));
}

// Two items of one menu on one letter: the letter only moves between them.
TEST(AccessKeys, AMenusItemsClashWithEachOther)
{
    QMenu menu;
    menu.addAction("&Restore");
    menu.addAction("&Remove");
    menu.addAction("Hidden &Entry")->setVisible(false);
    menu.addAction("&Exit");
    EXPECT_EQ(keys(&menu), QStringList({R"(Alt+R: menu item "&Restore", menu item "&Remove")"}));
}

// Home and End in an open menu go to its first and last item that can be
// chosen (not to a separator, a hidden or a disabled item).
TEST(MenuKeys, HomeAndEndReachTheMenusEnds)
{
    setUpMenuKeys();
    QMenu menu;
    menu.addAction("Hidden")->setVisible(false);
    QAction *first = menu.addAction("First");
    menu.addAction("Middle");
    QAction *last = menu.addAction("Last");
    menu.addSeparator();
    menu.addAction("Off")->setEnabled(false);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::keyClick(&menu, Qt::Key_End);
    EXPECT_EQ(menu.activeAction(), last);
    QTest::keyClick(&menu, Qt::Key_Home);
    EXPECT_EQ(menu.activeAction(), first);
    menu.close();
}

} // namespace
