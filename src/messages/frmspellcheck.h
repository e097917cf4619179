/*
 * Declares the spelling dialog. It keeps a reference to the session it drives, so the session must
 * outlive it, and each private step runs one session call and then redisplays.
 */
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class SpellCheckSession;

// "Spelling": the thin correction dialog over a spell-check session.
class frmSpellCheck : public QDialog
{
    Q_OBJECT

  public:
    explicit frmSpellCheck(SpellCheckSession &session, QWidget *parent = nullptr);

  private:
    void showWord();
    void after(void (SpellCheckSession::*step)());
    void afterChange(void (SpellCheckSession::*step)(const QString &));

    SpellCheckSession &m_s;
    QLabel *lblNotInDictionary = nullptr;
    QLabel *lblContext = nullptr;
    QLineEdit *txtChangeTo = nullptr;
    QListWidget *lstSuggestions = nullptr;
};
