// The frame every wizard shares, driven by real keys.
#include "platform/ui/wizardframe.h"

#include "platform/ui/firstfield.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Every key reaches the window as the keyboard sends it, one after the other
// with no wait between them: the focus at each moment decides where it goes.
void typeBurst(QWindow *window, Qt::Key altLetter, const QString &text)
{
    QTest::keyClick(window, altLetter, Qt::AltModifier);
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Alt+N on a step, then a name typed at once: Next acts on the key itself,
// so every letter lands in the next step's first field. A choice picked by
// its letter is checked, and holds the keyboard, before the next key comes.
TEST(WizardFrame, AnAltLetterActsBeforeTheNextKey)
{
    QDialog dialog;
    auto *first = new QWidget;
    auto *choice = new QRadioButton(QStringLiteral("&Use a new group"));
    auto *other = new QRadioButton(QStringLiteral("Use an &existing group"));
    new QVBoxLayout(first);
    first->layout()->addWidget(choice);
    first->layout()->addWidget(other);
    other->setChecked(true);
    auto *second = new QWidget;
    auto *name = new QLineEdit;
    new QVBoxLayout(second);
    second->layout()->addWidget(name);
    WizardFrame frame;
    frame = buildWizardFrame(dialog, {}, {first, second}, [&frame](int button) {
        if (button == 3) {
            frame.pages->setCurrentIndex(1);
            focusFirstField(frame.pages->currentWidget(), nullptr);
        }
    });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    other->setFocus();

    QTest::keyClick(dialog.windowHandle(), Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(choice->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), choice);

    typeBurst(dialog.windowHandle(), Qt::Key_N, QStringLiteral("Fastname"));
    EXPECT_EQ(frame.pages->currentIndex(), 1);
    EXPECT_EQ(name->text(), QStringLiteral("Fastname"));
}

} // namespace
