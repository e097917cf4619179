/*
 * Builds a small tool dialog that drives a MessageFindReplace object it holds only by reference.
 * Typing in the find box passes the find text to the rules at once and relabels the Find button.
 * Each button click copies the replace text and both options into the rules, then runs find,
 * replace or replace-all. showFor creates the rules on the stack for one editor and returns
 * without a dialog when load() fails. Otherwise it runs the dialog modally inside ShowModalWindow,
 * so the rules outlive the dialog that points at them.
 */
#include "messages/frmmessagefindreplace.h"

#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The dialog keeps only a reference to the rules, so they must outlive it; showFor keeps both in
// one scope.
frmMessageFindReplace::frmMessageFindReplace(MessageFindReplace &rules, QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , m_rules(rules)
{
    setObjectName(QLatin1String(FormNames::MessageFindReplace));
    setWindowTitle(QStringLiteral("Plenvox"));
    auto *layout = new QVBoxLayout(this);

    auto *banner = new QWidget;
    banner->setObjectName(QStringLiteral("picMainWindow"));
    banner->setAutoFillBackground(true);
    banner->setBackgroundRole(QPalette::Base);
    auto *bannerLayout = new QHBoxLayout(banner);
    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(QIcon::fromTheme(QStringLiteral("edit-find-replace")).pixmap(32, 32));
    auto *caption = new QLabel(QStringLiteral("Find and Replace Text in a Message"));
    caption->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    bannerLayout->addWidget(image);
    bannerLayout->addWidget(caption, 1);
    layout->addWidget(banner);

    auto *grid = new QGridLayout;
    m_find = new QLineEdit;
    m_find->setObjectName(QStringLiteral("txtFindReplaceMsg0"));
    m_find->setMaxLength(255);
    m_replace = new QLineEdit;
    m_replace->setObjectName(QStringLiteral("txtFindReplaceMsg1"));
    m_replace->setMaxLength(255);
    const auto addBox = [grid](int row, const char *caption, QLineEdit *box) {
        auto *label = new QLabel(QLatin1String(caption));
        label->setBuddy(box); // its Alt-letter moves to the box
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
    };
    addBox(0, "F&ind:", m_find);
    addBox(1, "Re&place:", m_replace);
    m_wholeWord = new QCheckBox(QStringLiteral("&Whole Word Only"));
    m_wholeWord->setObjectName(QStringLiteral("chkOptions0"));
    m_matchCase = new QCheckBox(QStringLiteral("Match Exact &Case"));
    m_matchCase->setObjectName(QStringLiteral("chkOptions1"));
    grid->addWidget(m_wholeWord, 2, 1);
    grid->addWidget(m_matchCase, 3, 1);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    // The position in this array is the index that click() switches on: 0 is Find, 1 is Replace, 2
    // is Replace All.
    const char *captions[] = {"&Find", "&Replace", "Replace &All"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(QLatin1String(captions[i]));
        button->setObjectName(QStringLiteral("cmdFindReplaceMsg%1").arg(i));
        // i is captured by value, so each button passes its own index rather than the loop's final
        // count.
        connect(button, &QPushButton::clicked, this, [this, i] { click(i); });
        buttons->addWidget(button);
        // The Find button is kept so its caption can change later, and it is the default button so
        // Enter runs a find.
        if (i == 0) {
            m_findButton = button;
            button->setDefault(true);
        }
    }
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // A fixed-size constraint pins the dialog to its layout's size hint, so the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only the find text is pushed as it is typed; the replace text and the two options reach the
    // rules just before each button's action.
    connect(m_find, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_rules.setFindText(text);
        m_findButton->setText(QLatin1Char('&') + m_rules.findCaption());
    });
    m_find->setFocus();
}

// Copies the current box and check states into the rules before acting, so every action uses what
// is on screen now.
void frmMessageFindReplace::click(int index)
{
    m_rules.replaceText = m_replace->text();
    m_rules.wholeWord = m_wholeWord->isChecked();
    m_rules.matchCase = m_matchCase->isChecked();
    switch (index) {
    case 0:
        m_rules.FindNextMatch(true);
        break;
    case 1:
        m_rules.ReplaceSelection(true);
        break;
    // Index 2, and any other value, runs replace-all.
    default:
        m_rules.ReplaceAllMatches();
        break;
    }
    // Relabels after every action as well as on typing, so the button always shows the rules'
    // current caption.
    m_findButton->setText(QLatin1Char('&') + m_rules.findCaption());
}

void frmMessageFindReplace::showFor(ctlQuillpad &editor, QWidget *parent)
{
    // The rules live in this frame; the lambda captures them by reference and exec() blocks until
    // the dialog closes, so they outlive it.
    MessageFindReplace rules(editor);
    if (!rules.load())
        return;
    ShowModalWindow(QLatin1String(FormNames::MessageFindReplace), QStringLiteral("Plenvox"), [&] {
        frmMessageFindReplace dialog(rules, parent);
        dialog.exec();
        // The answer is empty; nothing reads a result from this dialog.
        return PromptAnswer{};
    });
}
