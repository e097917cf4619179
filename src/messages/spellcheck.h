#pragma once

#include "messages/spellwords.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;
class MessageWindowController;

// The system's English (United States) dictionary with the user's own
// words, kept in a word file of the program folder across runs.
class SpellDictionary
{
  public:
    ~SpellDictionary();

    // The dictionary found in the folders (the system's Hunspell folders
    // unless set otherwise); nothing when none holds it.
    static std::unique_ptr<SpellDictionary> open(const QString &userWordFile);
    static QStringList &searchFolders();

    bool knows(const QString &word) const;
    QStringList suggestions(const QString &word) const;
    // Learns the word and appends it to the user word file.
    void addUserWord(const QString &word);

  private:
    SpellDictionary(std::unique_ptr<Hunspell> engine, QString userWordFile);

    std::unique_ptr<Hunspell> m_engine;
    QString m_userWordFile;
};

// The user word file: lex/userwords.txt in the program folder.
QString userWordFile();

// One check of a text, word after word, as the correction dialog works it.
// The text may grow or shrink as words are changed; the counts are the
// words looked at and the words changed.
class SpellCheckSession
{
  public:
    SpellCheckSession(SpellDictionary &dictionary, QString text, bool html);

    // The word the dialog shows, with the dictionary's suggestions; empty
    // once the check has ended.
    bool finished() const { return m_finished; }
    QString notInDictionary() const;
    QStringList suggestions() const;
    // The line of the text around the word, so the user sees how it is used.
    QString context() const;

    // The dialog's buttons.
    void Ignore();
    void IgnoreAll();
    void Change(const QString &to);
    void ChangeAll(const QString &to);
    void Add();
    void Cancel();

    QString text() const { return m_text; }
    int wordsChecked() const { return m_checked; }
    int wordsChanged() const { return m_changed; }

  private:
    // Moves on to the next word the dictionary does not know, changing on
    // the way the words the user changed all of.
    void advance();
    void replaceCurrent(const QString &to);
    QString wordAt(qsizetype index) const;

    SpellDictionary &m_dictionary;
    QString m_text;
    bool m_html;
    QVector<WordSpan> m_words;
    qsizetype m_current = -1;
    qsizetype m_shift = 0; // how far the words after the current one have moved
    QSet<QString> m_ignored;
    QHash<QString, QString> m_changeAll;
    int m_checked = 0;
    int m_changed = 0;
    bool m_finished = false;
};

// The session the correction dialog shows while it is open (for the dialog
// and for a test's responder); nullptr otherwise.
SpellCheckSession *activeSpellCheck();

// Checks the spelling of the visible pane of the window's editor.
void SpellCheckMailMessage(MessageWindowController &window);
