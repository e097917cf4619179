/*
 * Spell-checks the message editor's visible pane with Hunspell. SpellDictionary looks for an en_US
 * dictionary in a fixed list of folders, loads the user's added words from a file, and appends
 * each newly added word to that file. SpellCheckSession walks the word spans of one text and stops
 * at each word that is neither known nor ignored; Ignore, Change, ChangeAll and Add each move it
 * on, and every replacement shifts the later spans. SpellCheckMailMessage takes the pane's
 * selection or whole text, lets the modal dialog drive the session while g_active points at it,
 * reports the counts, and writes the text back only when a word was changed.
 */
#include "messages/spellcheck.h"

#include "common/errorlog.h"
#include "editor/ctlquillpad.h"
#include "messages/frmspellcheck.h"
#include "messages/messagewindowcontroller.h"
#include "platform/apppath.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <hunspell/hunspell.hxx>

namespace {

// The session under check while the dialog runs, otherwise null; activeSpellCheck hands it out. It
// points at a local of SpellCheckMailMessage, so it is cleared before that function ends, on a
// VbError too.
SpellCheckSession *g_active = nullptr;

// QString::fromStdString reads the engine's bytes as UTF-8.
QString fromEngine(const std::string &text)
{
    return QString::fromStdString(text);
}

// The text of the pane as the check takes it, and where it goes back.
struct PaneText
{
    enVisibleView view = v_Text;
    bool selection = false;
    QString text;
};

// The HTML view always gives its whole content. The source and plain-text views give their
// selection when it is non-empty, otherwise their whole text, and record which one so that putPane
// writes back to the same place.
PaneText takePane(const ctlQuillpad &editor)
{
    PaneText pane;
    pane.view = editor.CurrentVisibleView();
    switch (pane.view) {
    case v_HTML:
        pane.text = editor.HTML_Content();
        break;
    case v_Source:
        pane.selection = editor.SourceText_SelLength() > 0;
        pane.text = pane.selection ? editor.SourceText_Selection() : editor.SourceText_Text();
        break;
    default:
        pane.selection = editor.PlainText_SelLength() > 0;
        pane.text = pane.selection ? editor.PlainText_Selection() : editor.PlainText_Text();
        break;
    }
    return pane;
}

// Expects the PaneText that takePane returned, so the text goes back into the same view, and into
// the selection when one was checked.
void putPane(ctlQuillpad &editor, const PaneText &pane, const QString &text)
{
    switch (pane.view) {
    case v_HTML:
        editor.setHTML_Content(text);
        break;
    case v_Source:
        if (pane.selection)
            editor.setSourceText_Selection(text);
        else
            editor.setSourceText_Text(text);
        break;
    default:
        if (pane.selection)
            editor.setPlainText_Selection(text);
        else
            editor.setPlainText_Text(text);
        break;
    }
}

} // namespace

SpellDictionary::SpellDictionary(std::unique_ptr<Hunspell> engine, QString userWordFile)
    : m_engine(std::move(engine)), m_userWordFile(std::move(userWordFile))
{
}

SpellDictionary::~SpellDictionary() = default;

QStringList &SpellDictionary::searchFolders()
{
    // Tried in this order: the first folder that holds both en_US.aff and en_US.dic wins.
    static QStringList folders{QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts"),
                               QStringLiteral("/usr/share/myspell")};
    return folders;
}

std::unique_ptr<SpellDictionary> SpellDictionary::open(const QString &userWordFile)
{
    for (const QString &folder : searchFolders()) {
        const QString aff = folder + QStringLiteral("/en_US.aff");
        const QString dic = folder + QStringLiteral("/en_US.dic");
        if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile())
            continue;
        auto engine = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
        QFile words(userWordFile);
        if (words.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream in(&words);
            // Blank lines are skipped. Every other line is trimmed and added to this engine only,
            // so the file is read again at each open.
            for (QString line = in.readLine(); !line.isNull(); line = in.readLine())
                if (!line.trimmed().isEmpty())
                    engine->add(line.trimmed().toStdString());
        }
        return std::unique_ptr<SpellDictionary>(new SpellDictionary(std::move(engine), userWordFile));
    }
    // No folder held both files. The user's word file is not read, and the caller tells the user
    // that spell checking is unavailable.
    return nullptr;
}

bool SpellDictionary::knows(const QString &word) const
{
    return m_engine->spell(word.toStdString());
}

QStringList SpellDictionary::suggestions(const QString &word) const
{
    QStringList list;
    for (const std::string &s : m_engine->suggest(word.toStdString()))
        list << fromEngine(s);
    return list;
}

void SpellDictionary::addUserWord(const QString &word)
{
    // The word is known from now on even if the file cannot be written; the message then says it
    // lasts only until the program closes.
    m_engine->add(word.toStdString());
    // Creates the folder so that the append can create the file when the first word is added.
    QDir().mkpath(QFileInfo(m_userWordFile).absolutePath());
    QFile words(m_userWordFile);
    if (!words.open(QIODevice::Append | QIODevice::Text)) {
        MsgBox(QStringLiteral("The word '") + word + QStringLiteral("' could not be saved to ") + m_userWordFile +
               QStringLiteral(". It is known until Plenvox closes."));
        return;
    }
    QTextStream(&words) << word << '\n';
}

QString userWordFile()
{
    return AppPath() + QStringLiteral("/lex/userwords.txt");
}

SpellCheckSession::SpellCheckSession(SpellDictionary &dictionary, QString text, bool html)
    : m_dictionary(dictionary), m_text(std::move(text)), m_html(html), m_words(readableWords(m_text, html))
{
    // advance() runs at once, so a new session already stands on its first unknown word, or is
    // finished when the text has none.
    advance();
}

QString SpellCheckSession::wordAt(qsizetype index) const
{
    const WordSpan &span = m_words.at(index);
    // Spans keep their offsets in the text as it was first read. m_shift adds the length change of
    // the replacements made so far. For example, "alot" (4) changed to "a lot" (5) gives m_shift
    // 1, and a later span starting at 10 is read from 11.
    return m_text.mid(span.start + m_shift, span.length);
}

QString SpellCheckSession::notInDictionary() const
{
    return m_finished ? QString() : wordAt(m_current);
}

QStringList SpellCheckSession::suggestions() const
{
    return m_finished ? QStringList() : m_dictionary.suggestions(notInDictionary());
}

QString SpellCheckSession::context() const
{
    if (m_finished)
        return {};
    return readableLine(m_text, m_words.at(m_current).start + m_shift, m_html);
}

void SpellCheckSession::advance()
{
    // Every word visited counts as checked, including those replaced silently by a change-all. The
    // loop stops at the first word that is neither ignored nor known to the dictionary, and
    // running past the last word finishes the session.
    while (++m_current < m_words.size()) {
        const QString word = wordAt(m_current);
        ++m_checked;
        if (m_changeAll.contains(word)) {
            replaceCurrent(m_changeAll.value(word));
            continue;
        }
        if (!m_ignored.contains(word) && !m_dictionary.knows(word))
            return;
    }
    m_finished = true;
}

void SpellCheckSession::replaceCurrent(const QString &to)
{
    const WordSpan &span = m_words.at(m_current);
    // In HTML the new word is text the recipient reads, never markup.
    const QString written = m_html ? to.toHtmlEscaped() : to;
    m_text.replace(span.start + m_shift, span.length, written);
    // In HTML, "a&b" becomes "a&amp;b" (7 characters), so replacing the 3-character "teh" with it
    // adds 4 to the shift.
    m_shift += written.size() - span.length;
    ++m_changed;
}

void SpellCheckSession::Ignore()
{
    if (!m_finished)
        advance();
}

void SpellCheckSession::IgnoreAll()
{
    if (m_finished)
        return;
    m_ignored.insert(notInDictionary());
    advance();
}

void SpellCheckSession::Change(const QString &to)
{
    if (m_finished)
        return;
    // Choosing the word itself only moves on; it is not counted as a change.
    if (to != notInDictionary())
        replaceCurrent(to);
    advance();
}

void SpellCheckSession::ChangeAll(const QString &to)
{
    if (m_finished)
        return;
    const QString word = notInDictionary();
    if (to != word) {
        // Later occurrences of exactly this word are replaced in advance without stopping. A
        // different capitalisation does not match and stops again.
        m_changeAll.insert(word, to);
        replaceCurrent(to);
    }
    advance();
}

void SpellCheckSession::Add()
{
    if (m_finished)
        return;
    // The dictionary learns the word, so its later occurrences pass knows().
    m_dictionary.addUserWord(notInDictionary());
    advance();
}

void SpellCheckSession::Cancel()
{
    // Changes made so far stay in the text, and the caller still writes them back.
    m_finished = true;
}

SpellCheckSession *activeSpellCheck()
{
    return g_active;
}

void SpellCheckMailMessage(MessageWindowController &window)
{
    try {
        // Opened afresh, so a dictionary installed meanwhile and the user's words are found.
        const std::unique_ptr<SpellDictionary> dictionary = SpellDictionary::open(userWordFile());
        if (!dictionary) {
            MsgBox(QStringLiteral("Spell checking is not available: no English (United States) dictionary for "
                                  "Hunspell was found on this system."),
                   vbInformation | vbOKOnly, QStringLiteral("Plenvox Spellchecker"));
            return;
        }
        ctlQuillpad &editor = window.Quillpad();
        const PaneText pane = takePane(editor);
        // The source and HTML views both count as HTML, so replacements there are escaped.
        SpellCheckSession session(*dictionary, pane.text, pane.view != v_Text);
        g_active = &session;
        // When there is no unknown word the dialog is skipped and only the counts are shown.
        if (!session.finished())
            ShowModalWindow(QLatin1String(FormNames::SpellCheck), QStringLiteral("Spelling"), [&session] {
                frmSpellCheck dialog(session);
                dialog.exec();
                return PromptAnswer();
            });
        g_active = nullptr;
        MsgBox(QStringLiteral("Number of words checked:   ") + QString::number(session.wordsChecked()) +
                   QStringLiteral("\r\nNumber of words changed:   ") + QString::number(session.wordsChanged()),
               vbInformation | vbOKOnly, QStringLiteral("Plenvox Spellchecker"));
        // A pane is written back only when a word was changed.
        if (session.wordsChanged() > 0)
            putPane(editor, pane, session.text());
    } catch (const VbError &error) {
        // The session is gone once the try block ends, so the pointer must not outlive it.
        g_active = nullptr;
        MsgBox(QStringLiteral("An error occured checking the spelling of the current message in the Message "
                              "Editor.\r\n") +
               QString::number(error.number()) + QStringLiteral("  ") + error.description());
        LogError(QStringLiteral("SpellCheckMailMessage in frmMessageEdit"), error);
    }
}
