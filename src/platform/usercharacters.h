#pragma once

#include <QString>
#include <QStringView>

#include <limits>

struct UBreakIterator;

// The characters of a text as the user sees them: a letter with its
// accents, an emoji of several code points, a CR LF pair, each one. They are
// ICU's grapheme clusters: everything that counts, cuts or matches
// characters reads them here, so all of it splits text alike.
class UserCharacters
{
  public:
    UserCharacters();
    ~UserCharacters();
    UserCharacters(const UserCharacters &) = delete;
    UserCharacters &operator=(const UserCharacters &) = delete;

    // Starts on `text`, which must outlive the walk.
    void reset(QStringView text);
    // Where the next character ends, in UTF-16 units; -1 after the last.
    qsizetype next();

  private:
    qsizetype nextByRules();

    QStringView m_text;
    qsizetype m_at = 0;
    UBreakIterator *m_rules = nullptr; // opened when a text first needs it
    bool m_rulesOnText = false;
};

// How many characters `text` holds.
qsizetype userCharacterCount(QStringView text);
// Where the first `count` characters end, in UTF-16 units: the text's end
// when it holds no more. Given `room`, only characters that end within the
// first `room` units are taken (0 when the first does not). Every cut to
// whole characters goes through here.
qsizetype userCharactersLength(QStringView text, qsizetype count,
                               qsizetype room = std::numeric_limits<qsizetype>::max());
// The first `count` characters, never part of one.
QString userCharactersLeft(const QString &text, qsizetype count);
