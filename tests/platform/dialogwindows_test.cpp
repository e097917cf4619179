#include "platform/ui/dialogwindows.h"

#include "platform/ui/modalkeys.h"

#include "platform/ui/prompt.h"

#include "support/accesskeys.h"
#include "support/typeahead.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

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

namespace {

// A window with the controls a letter reaches: two choices, the second
// enabling a box; a check box; a push button that counts its clicks,
// added once the window shows; and OK as the default button.
struct LetteredWindow
{
    QDialog dialog;
    QLineEdit *name = new QLineEdit;
    QRadioButton *personal = new QRadioButton(QStringLiteral("&Personal"));
    QRadioButton *group = new QRadioButton(QStringLiteral("&Group"));
    QLineEdit *groupName = new QLineEdit;
    QCheckBox *remember = new QCheckBox(QStringLiteral("&Remember"));
    QPushButton *ok = new QPushButton(QStringLiteral("OK"));
    int added = 0;

    LetteredWindow()
    {
        auto *layout = new QVBoxLayout(&dialog);
        for (QWidget *control : std::initializer_list<QWidget *>{name, personal, group, groupName, remember, ok})
            layout->addWidget(control);
        personal->setChecked(true);
        groupName->setEnabled(false);
        QObject::connect(group, &QRadioButton::toggled, groupName, &QLineEdit::setEnabled);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        dialog.show();
        auto *add = new QPushButton(QStringLiteral("&Add"));
        QObject::connect(add, &QPushButton::clicked, [this] { ++added; });
        layout->addWidget(add);
        add->show();
    }
};

// A button reached by its letter acts on the key itself, in any window and
// for buttons added later: the keys that follow at once find the choice
// made, the box it enables ready and the focus where a click puts it.
TEST_F(DialogWindows, AButtonReachedByItsLetterActsBeforeTheNextKey)
{
    struct Case
    {
        const char *what;
        Qt::Key letter;
        QList<QKeyCombination> next;
        QString typed;
        std::function<void(const LetteredWindow &)> check;
    };
    const Case cases[] = {
        {"a choice, then Return",
         Qt::Key_G,
         {Qt::Key_Return},
         {},
         [](const LetteredWindow &w) {
             EXPECT_TRUE(w.group->isChecked());
             EXPECT_EQ(w.dialog.result(), QDialog::Accepted);
             EXPECT_FALSE(w.dialog.isVisible());
         }},
        {"a check box, then Escape",
         Qt::Key_R,
         {Qt::Key_Escape},
         {},
         [](const LetteredWindow &w) {
             EXPECT_TRUE(w.remember->isChecked());
             EXPECT_EQ(w.dialog.result(), QDialog::Rejected);
             EXPECT_FALSE(w.dialog.isVisible());
         }},
        {"a choice, then Tab and its box",
         Qt::Key_G,
         {Qt::Key_Tab},
         QStringLiteral("Members"),
         [](const LetteredWindow &w) {
             EXPECT_EQ(w.groupName->text(), QStringLiteral("Members"));
             EXPECT_TRUE(w.dialog.isVisible());
         }},
        {"a push button, then typing",
         Qt::Key_A,
         {},
         QStringLiteral("Ann"),
         [](const LetteredWindow &w) {
             EXPECT_EQ(w.added, 1);
             EXPECT_EQ(w.name->text(), QStringLiteral("Ann")); // the focus stays where it was
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LetteredWindow window;
        activate(window.dialog);
        window.name->setFocus();
        QWindow *keys = window.dialog.windowHandle();
        QTest::keyClick(keys, c.letter, Qt::AltModifier);
        for (const QKeyCombination key : c.next)
            QTest::keyClick(keys, key.key(), key.keyboardModifiers());
        for (const QChar letter : c.typed)
            QTest::keyClick(keys, letter.toLatin1());
        c.check(window);
    }
}

// A letter two controls share still moves the focus between them and
// presses neither.
TEST_F(DialogWindows, ALetterTwoButtonsShareOnlyMovesTheFocus)
{
    const AccessKeyWatchPause clashOnPurpose;
    QDialog dialog;
    auto *first = new QCheckBox(QStringLiteral("&Bold"));
    auto *second = new QCheckBox(QStringLiteral("&Blue"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    activate(dialog);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_B, Qt::AltModifier);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_B, Qt::AltModifier);
    EXPECT_FALSE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
    EXPECT_TRUE(first->hasFocus() || second->hasFocus());
}

// Keys the window system handed to a window before a modal box took the
// keyboard reach the box; with no box up they stay where they were typed.
TEST_F(DialogWindows, KeysForAWindowThatABoxBlocksGoToTheBox)
{
    auto *typedInMain = new QLineEdit(&main);
    activate(main);
    typedInMain->setFocus();
    typeAhead(main.windowHandle(), QStringLiteral("ab"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return typedInMain->text() == QLatin1String("ab"); }));

    QDialog box(&main);
    box.setModal(true);
    auto *name = new QLineEdit(&box);
    box.show();
    name->setFocus();
    typeAhead(main.windowHandle(), QStringLiteral("Members"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->text() == QLatin1String("Members"); }))
        << name->text().toStdString();
    EXPECT_EQ(typedInMain->text(), QLatin1String("ab"));
}

} // namespace

namespace {

// The program's own boxes, shown for real through the prompt seam; the
// beeps asked for are counted.
class RealBoxes final : public PromptResponder
{
  public:
    RealBoxes()
    {
        qunsetenv("PLENVOX_PROMPTS");
        setPromptResponder(nullptr);
        m_boxes = promptResponder();
        setPromptResponder(this);
    }
    ~RealBoxes() override { setPromptResponder(nullptr); }

    PromptAnswer answer(const PromptRequest &request) override
    {
        if (request.kind != PromptKind::Beep)
            return m_boxes->answer(request);
        ++beeps;
        return {};
    }

    int beeps = 0;

  private:
    PromptResponder *m_boxes;
};

// Counts the presses and releases of Return that reach a widget.
class ReturnsCounted final : public QObject
{
  public:
    ReturnsCounted(QWidget *widget, int &count)
        : m_count(count)
    {
        widget->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (key && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
            ++m_count;
        return false;
    }

  private:
    int &m_count;
};

// Runs `whileUp` with the box in front once it is up.
void onceUp(const std::function<void(QWidget *box)> &whileUp)
{
    QTimer::singleShot(0, [whileUp] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_TRUE(box) << "no box up";
        whileUp(box);
    });
}

// Asks a question and, once it shows, types as typeKeys does: the question
// is still up after those keys, beeped once for each, and the key typed
// after a pause answers it No.
void expectTheQuestionWaits(const std::function<void(QWidget *box)> &typeKeys, qsizetype presses)
{
    RealBoxes boxes;
    bool waited = false;
    int beeps = 0;
    onceUp([&](QWidget *box) {
        typeKeys(box);
        EXPECT_TRUE(QTest::qWaitFor(typedAheadDelivered));
        waited = box->isVisible();
        beeps = boxes.beeps;
        if (waited)
            typeAfterAPause(box->windowHandle(), QStringLiteral("n"));
    });
    const int answer = MsgBox(QStringLiteral("You are about to delete 120 record(s)."), vbYesNo | vbQuestion);
    EXPECT_TRUE(waited);
    EXPECT_EQ(answer, vbNo);
    EXPECT_EQ(beeps, presses);
}

// A question the program asks takes no key typed before it showed: the
// keys reach the window it blocks, are dropped with a beep each, and the
// question waits for a key typed to it.
TEST_F(DialogWindows, KeysTypedBeforeAQuestionShowedNeverAnswerIt)
{
    struct Case
    {
        const char *what;
        QList<QKeyCombination> typed;
    };
    const Case cases[] = {
        {"Return", {Qt::Key_Return}},
        {"its letter", {Qt::Key_Y}},
        {"its Alt-letter", {QKeyCombination(Qt::AltModifier, Qt::Key_Y)}},
        {"Tab, Space, Escape", {Qt::Key_Tab, Qt::Key_Space, Qt::Key_Escape}},
    };
    activate(main);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectTheQuestionWaits(
            [&](QWidget *) {
                for (const QKeyCombination key : c.typed)
                    typeAhead(main.windowHandle(), key);
            },
            c.typed.size());
    }
}

// The window manager hands a question the keyboard in the middle of the
// user's typing: the rest of the burst is addressed to the box itself. It
// answers nothing; each press is dropped with a beep, and the first key
// typed after a pause answers the box. A key typed after a pause, with no
// burst before, answers it at once.
TEST_F(DialogWindows, TheRestOfABurstTypedIntoAQuestionNeverAnswersIt)
{
    struct Case
    {
        const char *what;
        QList<QKeyCombination> typed;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"Return", {Qt::Key_Return}},
        {"its letter", {Qt::Key_Y}},
        {"its Alt-letter", {QKeyCombination(Qt::AltModifier, Qt::Key_Y)}},
        {"Tab, Tab, Return", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}},
        {"Tab, Space, Escape", {Qt::Key_Tab, Qt::Key_Space, Qt::Key_Escape}},
    };
    activate(main);
    for (const ulong apart : {5UL, 30UL})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(apart) + " ms apart");
            const ulong began = keyClock();
            typeAheadAt(main.windowHandle(), QStringLiteral("x"), began, 0); // the burst began before it showed
            ASSERT_TRUE(QTest::qWaitFor(typedAheadDelivered));
            expectTheQuestionWaits(
                [&](QWidget *box) { typeAheadAt(box->windowHandle(), c.typed, began + apart, apart); }, c.typed.size());
        }
}

// A key held down repeats: X sends each repeat as a release and a press
// with one stamp, the first after its repeat delay, which is longer than a
// typing pause. A repeat is never a key typed after a pause: a key pressed
// in the burst a question interrupts, or before it showed, and held there
// answers nothing, whether Qt marks its repeats or misses them. Its press
// beeps once, its repeats do not; a key typed after a pause answers.
TEST_F(DialogWindows, AHeldKeyNeverAnswersAQuestion)
{
    struct Case
    {
        const char *what;
        bool heldInTheBox; // or in the window behind it, before it showed
        HeldKey held;
    };
    const Case cases[] = {
        {"Return, its repeats marked", true, {}},
        {"Return, its repeats unmarked", true, {.marked = false}},
        {"Return, the first repeat after 500 ms", true, {.marked = false, .delay = 500}},
        {"its letter", true, {.key = Qt::Key_Y, .marked = false}},
        {"Return held from before it showed", false, {.marked = false}},
    };
    activate(main);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ulong began = keyClock();
        typeAheadAt(main.windowHandle(), QStringLiteral("x"), began, 0); // the burst began before it showed
        ASSERT_TRUE(QTest::qWaitFor(typedAheadDelivered));
        expectTheQuestionWaits(
            [&](QWidget *box) { holdKeyAt((c.heldInTheBox ? box : &main)->windowHandle(), c.held, began + 30); }, 1);
    }
}

// Keys another program sends without a time (an on-screen keyboard, a tool
// that sends keys to a window) are timed by their arrival. Sent in a burst
// as the question shows, or at once after typed keys (where the gap from a
// typed key to time 0 once wrapped round and answered the box at once),
// they answer nothing: each press beeps and the box waits. A key sent once
// the keys have paused answers it, whether Qt marked it as a repeat or not.
TEST_F(DialogWindows, AKeySentWithoutATimeAnswersAQuestionOnlyAfterAPause)
{
    struct Case
    {
        const char *what;
        std::function<void(QWindow *box)> burst;
        qsizetype presses;
        bool answerMarkedRepeated;
    };
    activate(main);
    QWindow *behind = main.windowHandle();
    const Case cases[] = {
        {"keys sent as it shows",
         [&](QWindow *box) {
             sendKeys(behind, QStringLiteral("x"));
             sendKeys(box, QStringLiteral("\t\r"));
         },
         3, false},
        {"a Return sent at once after typed keys",
         [&](QWindow *box) {
             const ulong typed = typeAheadAt(behind, QStringLiteral("x"), keyClock(), 0);
             typeAheadAt(box, QStringLiteral("\t"), typed + 5, 0);
             sendKeys(box, QStringLiteral("\r"));
         },
         3, false},
        {"keys typed at once after a sent key",
         [&](QWindow *box) {
             sendKeys(behind, QStringLiteral("x"));
             typeAheadAt(box, QStringLiteral("\t\r"), keyClock(), 5);
         },
         3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RealBoxes boxes;
        bool waited = false;
        bool answeredByTheSentKey = false;
        qsizetype beeps = 0;
        onceUp([&](QWidget *box) {
            c.burst(box->windowHandle());
            EXPECT_TRUE(QTest::qWaitFor(typedAheadDelivered));
            waited = box->isVisible();
            beeps = boxes.beeps;
            EXPECT_TRUE(letTheTypingPause());
            sendKeys(box->windowHandle(), QStringLiteral("y"), c.answerMarkedRepeated);
            answeredByTheSentKey = QTest::qWaitFor([&] { return !box->isVisible(); });
            if (!answeredByTheSentKey)
                qobject_cast<QMessageBox *>(box)->button(QMessageBox::No)->click();
        });
        const int answer = MsgBox(QStringLiteral("You are about to delete 120 record(s)."), vbYesNo | vbQuestion);
        EXPECT_TRUE(waited);
        EXPECT_EQ(beeps, c.presses);
        EXPECT_TRUE(answeredByTheSentKey);
        EXPECT_EQ(answer, vbYes);
    }
}

// The key that answers a question is the question's: its release, and its
// repeats while it is held on, come once the box has gone, to the window
// behind it (as X sends them there, typed or sent without a time), and go
// nowhere.
TEST_F(DialogWindows, TheKeyThatAnswersAQuestionNeverReachesTheWindowBehindIt)
{
    struct Case
    {
        const char *what;
        std::function<void(QWindow *box, QWindow *behind, ulong at)> keys;
    };
    const Case cases[] = {
        {"its release, typed",
         [](QWindow *box, QWindow *behind, ulong at) { holdKeyAt(box, {.heldFor = 8}, at, behind); }},
        {"its release, sent without a time",
         [](QWindow *box, QWindow *behind, ulong at) {
             pressKeyAt(box, Qt::Key_Return, at);
             releaseKeyAt(behind, Qt::Key_Return, 0);
         }},
        {"its repeats marked", [](QWindow *box, QWindow *behind, ulong at) { holdKeyAt(box, {}, at, behind); }},
        {"its repeats unmarked",
         [](QWindow *box, QWindow *behind, ulong at) { holdKeyAt(box, {.marked = false}, at, behind); }},
    };
    auto *typedBehind = new QLineEdit(&main);
    activate(main);
    typedBehind->setFocus();
    int returnsBehind = 0;
    ReturnsCounted counted(typedBehind, returnsBehind);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RealBoxes boxes;
        onceUp([&](QWidget *box) {
            c.keys(box->windowHandle(), main.windowHandle(), keyClock() + ulong(typingPause().count()));
        });
        EXPECT_EQ(MsgBox(QStringLiteral("You are about to delete 120 record(s)."), vbYesNo | vbQuestion), vbYes);
        EXPECT_TRUE(QTest::qWaitFor(typedAheadDelivered));
        EXPECT_EQ(returnsBehind, 0);
        EXPECT_EQ(boxes.beeps, 0);
    }
}

// A box that takes text still takes what was typed for it before it had
// the keyboard.
TEST_F(DialogWindows, AnInputBoxTakesTheTextTypedAheadOfIt)
{
    activate(main);
    RealBoxes boxes;
    onceUp([&](QWidget *box) {
        typeAhead(main.windowHandle(), QStringLiteral("Members"));
        ASSERT_TRUE(QTest::qWaitFor(typedAheadDelivered));
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    EXPECT_EQ(InputBox(QStringLiteral("Name?")), std::optional<QString>(QStringLiteral("Members")));
    EXPECT_EQ(boxes.beeps, 0);
}

// A window of our own whose default button deletes (as the Ok of the chooser
// that deletes, or Continue of the POP wizards' confirmation); its text box
// has the keyboard as it opens.
struct DeletingWindow
{
    QDialog dialog;
    QLineEdit *name = new QLineEdit;
    QPushButton *remove = new QPushButton(QStringLiteral("&Delete"));
    int deleted = 0;

    explicit DeletingWindow(QWidget &owner)
        : dialog(&owner)
    {
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(name);
        layout->addWidget(remove);
        remove->setDefault(true);
        actOnlyOnKeysPressedAfresh(remove);
        QObject::connect(remove, &QPushButton::clicked, [this] { ++deleted; });
        dialog.setModal(true);
    }
};

// A button that deletes takes no key that was not pressed afresh while its
// window was up and had the keyboard: a key held from the window that
// opened it (whether Qt marks its repeats or not), a key typed to that
// window before it had the keyboard, and the rest of the burst the window
// interrupts, on its default button or on itself, by Return, Space or its
// letter. Each such press beeps, a repeat quietly; the button waits, and
// the key pressed afresh after a pause presses it.
TEST_F(DialogWindows, AButtonThatDeletesActsOnlyOnAKeyPressedAfresh)
{
    struct Case
    {
        const char *what;
        // The key that opens the window, typed to the window behind at `began`.
        Qt::Key opening;
        std::function<void(DeletingWindow &, QWindow *behind, ulong began)> keys;
        int beeps;
    };
    const Case cases[] = {
        {"Return held from the window behind, its repeats unmarked", Qt::Key_Return,
         [](DeletingWindow &w, QWindow *, ulong began) {
             holdOnKeyAt(w.dialog.windowHandle(), {.marked = false}, began);
         },
         0},
        {"Return held from the window behind, its repeats marked", Qt::Key_Return,
         [](DeletingWindow &w, QWindow *, ulong began) { holdOnKeyAt(w.dialog.windowHandle(), {}, began); }, 0},
        {"Return typed to the window behind before the window had the keyboard", Qt::Key_X,
         [](DeletingWindow &w, QWindow *behind, ulong began) {
             pressKeyAt(behind, Qt::Key_Return, began + 500);
             releaseKeyAt(w.dialog.windowHandle(), Qt::Key_Return, began + 560);
         },
         1},
        {"Return at once", Qt::Key_X,
         [](DeletingWindow &w, QWindow *, ulong began) {
             typeAheadAt(w.dialog.windowHandle(), QStringLiteral("\r"), began + 30, 0);
         },
         1},
        {"its letter at once", Qt::Key_X,
         [](DeletingWindow &w, QWindow *, ulong began) {
             typeAheadAt(w.dialog.windowHandle(), QList<QKeyCombination>{Qt::AltModifier | Qt::Key_D}, began + 30, 0);
         },
         1},
        {"Tab to it and Return at once", Qt::Key_X,
         [](DeletingWindow &w, QWindow *, ulong began) {
             typeAheadAt(w.dialog.windowHandle(), QStringLiteral("\t\r"), began + 30, 30);
         },
         1},
        {"Space at once on it, which has the keyboard", Qt::Key_X,
         [](DeletingWindow &w, QWindow *, ulong began) {
             w.remove->setFocus();
             typeAheadAt(w.dialog.windowHandle(), QStringLiteral(" "), began + 30, 0);
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        activate(main);
        const ulong began = pressAfterAPause(main.windowHandle(), c.opening);
        DeletingWindow window(main);
        activate(window.dialog);
        RealBoxes boxes;
        c.keys(window, main.windowHandle(), began);
        ASSERT_TRUE(QTest::qWaitFor(typedAheadDelivered));
        EXPECT_EQ(window.deleted, 0);
        EXPECT_EQ(boxes.beeps, c.beeps);
        typeAfterAPause(window.dialog.windowHandle(), QStringLiteral("\r"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.deleted == 1; }));
    }
}

// A box's plain letter, typed once the question could be read, acts on the
// key itself: a Return typed at once finds the box answered, not its
// default button waiting; nor does it reach the box once answered, which
// still has the keyboard.
TEST_F(DialogWindows, AMessageBoxLetterActsBeforeTheNextKey)
{
    activate(main);
    RealBoxes boxes;
    onceUp([](QWidget *box) { typeAfterAPause(box->windowHandle(), QStringLiteral("n\r")); });
    EXPECT_EQ(MsgBox(QStringLiteral("Create sample data?"), vbYesNo | vbQuestion), vbNo);
}

} // namespace
