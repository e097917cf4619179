/*
 * A modal spelling dialog that steps through a SpellCheckSession one unknown word at a time. Every
 * button, and a double-click on a suggestion, runs one session step through after or afterChange.
 * showWord then either shows the next word, its context and its suggestions, or accepts the dialog
 * once the session reports finished. The constructor ends with showWord, so a session that is
 * already finished accepts at once.
 */
#include "messages/frmspellcheck.h"

#include "messages/spellcheck.h"
#include "platform/ui/forms.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmSpellCheck::frmSpellCheck(SpellCheckSession &session, QWidget *parent) : QDialog(parent), m_s(session)
{
    setObjectName(QLatin1String(FormNames::SpellCheck));
    setWindowTitle(QStringLiteral("Spelling"));
    lblNotInDictionary = new QLabel;
    lblNotInDictionary->setObjectName(QStringLiteral("lblNotInDictionary"));
    QFont bold = lblNotInDictionary->font();
    bold.setBold(true);
    lblNotInDictionary->setFont(bold);
    lblContext = new QLabel;
    lblContext->setObjectName(QStringLiteral("lblContext"));
    lblContext->setWordWrap(true);
    lblContext->setTextFormat(Qt::PlainText);
    txtChangeTo = new QLineEdit;
    txtChangeTo->setObjectName(QStringLiteral("txtChangeTo"));
    lstSuggestions = new QListWidget;
    lstSuggestions->setObjectName(QStringLiteral("lstSuggestions"));
    // Picking a suggestion copies its text into the Change To box, which is the text that Change
    // and Change All send.
    connect(lstSuggestions, &QListWidget::currentTextChanged, txtChangeTo, &QLineEdit::setText);
    connect(lstSuggestions, &QListWidget::itemDoubleClicked, this,
            [this] { afterChange(&SpellCheckSession::Change); });

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Not in Dictionary:")), 0, 0);
    grid->addWidget(lblNotInDictionary, 0, 1);
    grid->addWidget(lblContext, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Change To:")), 2, 0);
    grid->addWidget(txtChangeTo, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Suggestions:")), 3, 0, Qt::AlignTop);
    grid->addWidget(lstSuggestions, 3, 1);
    auto *buttons = new QVBoxLayout;
    // No button becomes a default on its own, so Enter reaches only Change, which is made the
    // default below.
    const auto button = [&](const QString &caption, const char *name, const std::function<void()> &run) {
        auto *b = new QPushButton(caption);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, run);
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("&Ignore"), "cmdIgnore", [this] { after(&SpellCheckSession::Ignore); });
    button(QStringLiteral("I&gnore All"), "cmdIgnoreAll", [this] { after(&SpellCheckSession::IgnoreAll); });
    button(QStringLiteral("&Change"), "cmdChange", [this] { afterChange(&SpellCheckSession::Change); })
        ->setDefault(true);
    button(QStringLiteral("Change A&ll"), "cmdChangeAll", [this] { afterChange(&SpellCheckSession::ChangeAll); });
    button(QStringLiteral("&Add"), "cmdAdd", [this] { after(&SpellCheckSession::Add); });
    button(QStringLiteral("Cancel"), "cmdCancel", [this] { after(&SpellCheckSession::Cancel); });
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1);
    resize(480, 280);
    showWord();
}

void frmSpellCheck::showWord()
{
    // Accepting is the only way this class closes the dialog, so Cancel closes it only when the
    // session then reports finished.
    if (m_s.finished()) {
        accept();
        return;
    }
    lblNotInDictionary->setText(m_s.notInDictionary());
    lblContext->setText(m_s.context());
    lstSuggestions->clear();
    const QStringList suggestions = m_s.suggestions();
    lstSuggestions->addItems(suggestions);
    // With no suggestions the box holds the unknown word itself. For "teh" with no suggestions,
    // Change with an untouched box changes "teh" to "teh".
    txtChangeTo->setText(suggestions.isEmpty() ? m_s.notInDictionary() : suggestions.first());
    if (!suggestions.isEmpty())
        lstSuggestions->setCurrentRow(0);
    txtChangeTo->setFocus();
}

// step is a session member that takes no text, such as Ignore or Add. It runs before the redisplay
// so that showWord sees the session's next word.
void frmSpellCheck::after(void (SpellCheckSession::*step)())
{
    (m_s.*step)();
    showWord();
}

void frmSpellCheck::afterChange(void (SpellCheckSession::*step)(const QString &))
{
    (m_s.*step)(txtChangeTo->text());
    showWord();
}
