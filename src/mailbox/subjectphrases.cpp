#include "mailbox/subjectphrases.h"

#include "platform/durablefile.h"
#include "platform/textcodec.h"
#include "platform/ui/prompt.h"

#include "common/frmpvinputbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Files are written with CRLF line ends; loading accepts CR, LF or CRLF.
const QString CrLf = QStringLiteral("\r\n");
// A record whose text equals this ends the reading of a file; NewPhrase refuses it as a phrase, so
// a saved phrase cannot cut a file short.
const QString EndMarker = QStringLiteral("KD_EOF");
// NewPhrase adds nothing to a category whose shown text equals this name.
const QString DefaultsCategory = QStringLiteral("Defaults");
// Limit checked by CategoryNameProblem on the UTF-8 size of the name plus ".dat".
constexpr int MaxFileNameBytes = 255;

QString booleanField(bool value)
{
    return value ? QStringLiteral("#TRUE#") : QStringLiteral("#FALSE#");
}

std::optional<bool> readBoolean(const QString &field)
{
    // The field is trimmed and compared without case, so " #true# " reads as true; anything else,
    // the empty text included, gives nothing.
    const QString f = field.trimmed();
    if (f.compare(QLatin1String("#TRUE#"), Qt::CaseInsensitive) == 0)
        return true;
    if (f.compare(QLatin1String("#FALSE#"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// A phrase record: "text",#BOOL#. Nothing when the line is not one.
std::optional<std::pair<QString, bool>> readRecord(const QString &line)
{
    // A record must start at its first character: a leading blank makes the line no record.
    if (!line.startsWith(QLatin1Char('"')))
        return std::nullopt;
    // The text ends at the first quote after the opening one, so a phrase cannot hold a quote
    // itself; NewPhrase refuses such phrases for that reason.
    const qsizetype close = line.indexOf(QLatin1Char('"'), 1);
    if (close < 0)
        return std::nullopt;
    // For the line "hello",#TRUE# close is 6, text is hello and rest is ,#TRUE#.
    const QString text = line.mid(1, close - 1);
    const QString rest = line.mid(close + 1);
    // The end marker is accepted whatever follows its closing quote; the false beside it is never
    // read, because the loader stops at it.
    if (text == EndMarker)
        return std::pair{text, false};
    if (!rest.startsWith(QLatin1Char(',')))
        return std::nullopt;
    // readBoolean trims, so blanks around the field pass, but any other text after it makes the
    // line no record.
    const std::optional<bool> state = readBoolean(rest.mid(1));
    if (!state)
        return std::nullopt;
    return std::pair{text, *state};
}

QString record(const QString &text, bool checked)
{
    // The text goes in unescaped, so callers must keep quotes and line breaks out of it, or the
    // record will not read back.
    return QLatin1Char('"') + text + QStringLiteral("\",") + booleanField(checked) + CrLf;
}

QString stripExtension(const QString &fileName)
{
    // "Work.dat" gives "Work" and "a.b.dat" gives "a.b"; a name with no dot gives an empty label.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.left(dot);
}

// Category files are written in UTF-8, so a phrase keeps the letters of any
// language, and whole: a new copy beside the old one takes its name only
// once it is complete. The empty text, or what failed and why.
QString writeCategoryFile(const QString &path, const QString &text)
{
    SaveFile file(path);
    file.open();
    file.write(text.toUtf8());
    return file.commit();
}

void loadFailure(const QString &description)
{
    // Callers return straight after this box, so the load ends with the nodes read so far kept.
    MsgBox(QStringLiteral("Error Loading User Categories and Phrases -- 0 -- ") + CrLf + description, vbInformation);
}

} // namespace

QString CategoryNameProblem(const QString &name)
{
    // The rules are tried in order, and the first one broken gives the message: "Work." fails the
    // end rule and ".x" fails the start rule.
    if (name.trimmed().isEmpty())
        return QStringLiteral("The name is empty.");
    static const QString Refused = QStringLiteral("/\\:*?\"<>|");
    // Codes below 32 cover tab, CR, LF and the other control characters.
    for (const QChar c : name)
        if (Refused.contains(c) || c.unicode() < 32)
            return QStringLiteral("The name may not hold any of / \\ : * ? \" < > | or control characters.");
    if (name.contains(QLatin1String("..")) || name.startsWith(QLatin1Char('.')))
        return QStringLiteral("The name may not start with \".\" or hold \"..\".");
    if (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.')))
        return QStringLiteral("The name may not end with a blank or \".\".");
    // Counted in UTF-8 bytes with ".dat" added: 251 ASCII letters give 255 and pass, while 252
    // give 256 and are refused.
    if ((name + QStringLiteral(".dat")).toUtf8().size() > MaxFileNameBytes)
        return QStringLiteral("The name is too long.");
    return {};
}

SubjectPhraseTree::SubjectPhraseTree(QString folder)
    : m_folder(std::move(folder))
{}

QString SubjectPhraseTree::filePath(const QString &key) const
{
    // The key is a bare file name, joined to the category folder.
    return QDir(m_folder).filePath(key);
}

int SubjectPhraseTree::categoryOf(int node) const
{
    // Out-of-range input, including -1 for no selection, gives -1; a phrase gives its parent and a
    // category gives itself.
    if (node < 0 || node >= m_nodes.size())
        return -1;
    return m_nodes[node].isCategory() ? node : m_nodes[node].parent;
}

bool SubjectPhraseTree::newPhraseEnabled() const
{
    // These four expect selected to be -1 or a valid node index, since three of them index m_nodes
    // with it directly.
    return selected >= 0;
}
bool SubjectPhraseTree::removePhraseEnabled() const
{
    return selected >= 0 && !m_nodes[selected].isCategory();
}
bool SubjectPhraseTree::newCategoryEnabled() const
{
    // A new category may be made with nothing selected or a category selected, not while a phrase
    // is.
    return selected < 0 || m_nodes[selected].isCategory();
}
bool SubjectPhraseTree::removeCategoryEnabled() const
{
    return selected >= 0 && m_nodes[selected].isCategory();
}

void SubjectPhraseTree::ResetPhraseTree()
{
    m_nodes.clear();
    // Clearing the unclean list means a file that failed before is tried again at the next load.
    m_unclean.clear();
    selected = -1;
}

void SubjectPhraseTree::LoadSubjectCategories()
{
    ResetPhraseTree();
    // Every plain file in the folder is read, whatever its extension, in name order; subfolders
    // are skipped.
    const QStringList files = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(filePath(name));
        // The load stops at the first fault, so later files never become nodes and are neither
        // rewritten nor deleted by SaveSubjectLineTree.
        if (!file.open(QIODevice::ReadOnly)) {
            m_unclean << name;
            loadFailure(file.errorString());
            return;
        }
        // Any line end: a file saved by another editor may end its lines
        // with LF or CR alone.
        static const QRegularExpression LineEnd(QStringLiteral("\r\n|\r|\n"));
        // Files of earlier versions are in the Windows code page: read by the
        // rule for all text from outside.
        const QStringList lines = decodeExternalText(file.readAll()).split(LineEnd);
        // value(0) gives the empty text for a file with no lines, and an empty first line is
        // accepted as an unticked category.
        const std::optional<bool> state = readBoolean(lines.value(0));
        // A first line such as "#maybe#" marks the file unclean and ends the whole load.
        if (!state && !lines.value(0).isEmpty()) {
            m_unclean << name;
            loadFailure(QStringLiteral("Line 1 of \"%1\" is not #TRUE# or #FALSE#.").arg(name));
            return;
        }
        // The index the category node is about to take, stored as the parent of its phrases.
        const int category = int(m_nodes.size());
        // Fields in order key, text, checked, parent: the non-empty key makes this node a
        // category.
        m_nodes.append({name, stripExtension(name), state.value_or(false), -1});
        // Phrase records start on the second line, index 1.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue; // the last line's end, or a blank line
            const auto rec = readRecord(lines[i]);
            if (!rec) {
                m_unclean << name;
                // Line numbers in the message count from 1, hence i + 1.
                loadFailure(QStringLiteral("Line %1 of \"%2\" is not a phrase record.").arg(i + 1).arg(name));
                return;
            }
            // Anything after the end marker is ignored, even lines that are not records.
            if (rec->first == EndMarker)
                break;
            // A phrase gets an empty key, so isCategory is false for it.
            m_nodes.append({{}, rec->first, rec->second, category});
        }
    }
}

bool SubjectPhraseTree::SaveSubjectLineTree()
{
    // Maps a category's node index to the file text built from its phrases, in node order.
    QMap<int, QString> contents;
    for (int i = 0; i < m_nodes.size(); ++i) {
        const Node &n = m_nodes[i];
        if (!n.isCategory() && n.parent >= 0) {
            QString &text = contents[n.parent];
            // The first phrase of a category opens its text with the category's tick line.
            if (text.isEmpty())
                text = booleanField(m_nodes[n.parent].checked) + CrLf;
            text += record(n.text, n.checked);
        }
    }
    bool ok = true;
    for (int i = 0; i < m_nodes.size(); ++i) {
        const Node &n = m_nodes[i];
        // Unclean files are matched by their file-name key.
        if (!n.isCategory() || m_unclean.contains(n.key))
            continue; // never shorten a file we could not read whole
        // A category with no phrases has its file deleted, not written with its tick line alone,
        // so it is not loaded again next time.
        if (!contents.contains(i)) {
            // The removal's result does not count toward the returned value.
            QFile::remove(filePath(n.key));
            continue;
        }
        // A failed write makes the result false, but the remaining files are still written.
        if (!writeCategoryFile(filePath(n.key), contents[i]).isEmpty())
            ok = false;
    }
    return ok;
}

bool SubjectPhraseTree::HasSelectedPhrase() const
{
    // Builds the full list only to test it for emptiness.
    return !selectedPhrases().isEmpty();
}

QStringList SubjectPhraseTree::selectedPhrases() const
{
    QStringList phrases;
    // A phrase under an unticked category is left out even while its own tick is set.
    for (int i = 0; i < m_nodes.size(); ++i)
        if (!m_nodes[i].isCategory() && shownChecked(i))
            phrases << m_nodes[i].text;
    return phrases;
}

bool SubjectPhraseTree::shownChecked(int node) const
{
    // The index must be in range.
    const Node &n = m_nodes.at(node);
    if (n.isCategory())
        return n.checked;
    // A phrase without a category never shows ticked.
    return n.checked && n.parent >= 0 && m_nodes[n.parent].checked;
}

// What shows ticked is searched for: ticking a phrase ticks its category.
// Unticking a category hides its phrases' ticks without forgetting them.
void SubjectPhraseTree::setChecked(int node, bool checked)
{
    // Out-of-range indexes are ignored.
    if (node < 0 || node >= m_nodes.size())
        return;
    m_nodes[node].checked = checked;
    // Only ticking spreads upward: unticking a phrase leaves its category as it is, and unticking
    // a category leaves its phrases' ticks.
    if (checked && !m_nodes[node].isCategory() && m_nodes[node].parent >= 0)
        m_nodes[m_nodes[node].parent].checked = true;
}

void SubjectPhraseTree::NewCategory()
{
    QString name;
    // A cancelled or blank answer ends quietly, before any validation message.
    if (!ShowInputBox(QStringLiteral("Create a New Subject Category:"), QStringLiteral("New Subject Category"), name) ||
        name.trimmed().isEmpty())
        return;
    const QString problem = CategoryNameProblem(name);
    if (!problem.isEmpty()) {
        MsgBox(QStringLiteral("Error Adding category -- 0 -- ") + CrLf + problem, vbExclamation);
        return;
    }
    const QString fileName = name + QStringLiteral(".dat");
    // The folder is created if absent, so the first category can be made.
    QDir().mkpath(m_folder);
    // Compared without case against the files on disk rather than the tree, so "work.dat" already
    // there blocks "Work".
    const QStringList existing = QDir(m_folder).entryList(QDir::Files);
    for (const QString &other : existing)
        if (other.compare(fileName, Qt::CaseInsensitive) == 0) {
            MsgBox(QStringLiteral("This category already exists."), vbInformation);
            return;
        }
    QFile file(filePath(fileName));
    // NewOnly makes the open fail, rather than overwrite, if the file appeared since the check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write((booleanField(false) + CrLf).toUtf8()) < 0) {
        MsgBox(QStringLiteral("Error Adding category -- 0 -- ") + CrLf + file.errorString(), vbExclamation);
        return;
    }
    // The node goes at the end of the list and is not selected.
    m_nodes.append({fileName, name, false, -1});
}

void SubjectPhraseTree::NewPhrase()
{
    // A selected phrase resolves to its category, so a phrase can be added with either one
    // selected.
    const int category = categoryOf(selected);
    if (category < 0) {
        MsgBox(QStringLiteral("Error Adding Phrase -- 91 -- ") + CrLf + QStringLiteral("No category is selected."));
        return;
    }
    if (m_nodes[category].text == DefaultsCategory)
        return;
    QString phrase;
    if (!ShowInputBox(QStringLiteral("Please Enter the New Subject Phrase:"), QStringLiteral("New Subject Phrase"),
                      phrase))
        return;
    // Each refused form would break the file: a quote ends the text early, a line break splits the
    // record, and the marker stops the load.
    if (phrase == EndMarker || phrase.contains(QLatin1Char('"')) || phrase.contains(QLatin1Char('\r')) ||
        phrase.contains(QLatin1Char('\n'))) {
        MsgBox(QStringLiteral("Error Adding Phrase -- 0 -- ") + CrLf +
               QStringLiteral("A phrase may not hold a double quote or a line break, nor be \"KD_EOF\"."));
        return;
    }
    // The new phrase is ticked at once, which ticks its category too.
    m_nodes.append({{}, phrase, false, category});
    setChecked(int(m_nodes.size()) - 1, true);
    // The record is added to the end of the file as it stands, and the
    // whole is written again in UTF-8.
    const QString path = filePath(m_nodes[category].key);
    // Used only when the file does not exist yet, so a new file starts with the category's current
    // tick, which is now set.
    QString text = booleanField(m_nodes[category].checked) + CrLf;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            MsgBox(QStringLiteral("Error Adding Phrase -- 0 -- ") + CrLf + file.errorString());
            return;
        }
        // Decoded by the same rule the loader uses.
        text = decodeExternalText(file.readAll());
        // A last line without its end would swallow the new record.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r')))
            text += CrLf;
    }
    // The record is stored ticked, matching the node.
    const QString failure = writeCategoryFile(path, text + record(phrase, true));
    if (!failure.isEmpty())
        MsgBox(QStringLiteral("Error Adding Phrase -- 0 -- ") + CrLf + failure);
}

void SubjectPhraseTree::RemovePhrase()
{
    // Also covers no selection, so selected is a valid phrase index below.
    if (!removePhraseEnabled())
        return;
    const QString question = QStringLiteral("Are you sure you want to delete the phrase:") + CrLf + CrLf +
                             QStringLiteral("     \"") + m_nodes[selected].text + QStringLiteral("\"") + CrLf;
    if (MsgBox(question, vbYesNo + vbQuestion, QStringLiteral("Delete Confirmation")) != vbYes)
        return;
    // The file changes only when the tree is saved. Removing node 4 shifts later nodes down by
    // one: a parent of 6 becomes 5, and a parent of 2 stays.
    m_nodes.removeAt(selected);
    for (Node &n : m_nodes)
        if (n.parent > selected)
            --n.parent;
    // The old index now names another node, so the selection is dropped.
    selected = -1;
}

void SubjectPhraseTree::removeNodes(int category)
{
    QList<Node> kept;
    // Maps each old index to its new one; for nodes [C, P→0, C, P→2], removing 0 gives [-1, -1, 0,
    // 1], so the last phrase's parent becomes 0.
    QList<int> newIndex(m_nodes.size(), -1);
    for (int i = 0; i < m_nodes.size(); ++i)
        if (i != category && m_nodes[i].parent != category) {
            newIndex[i] = int(kept.size());
            kept.append(m_nodes[i]);
        }
    for (Node &n : kept)
        if (n.parent >= 0)
            n.parent = newIndex[n.parent];
    m_nodes = kept;
    selected = -1;
}

void SubjectPhraseTree::RemoveCategory()
{
    if (!removeCategoryEnabled())
        return;
    const QString question = QStringLiteral("Are you sure you want to delete the category:") + CrLf + CrLf +
                             QStringLiteral("     \"") + m_nodes[selected].text + QStringLiteral("\"") + CrLf;
    if (MsgBox(question, vbYesNo + vbQuestion, QStringLiteral("Delete Confirmation")) != vbYes)
        return;
    const QString path = filePath(m_nodes[selected].key);
    // If the file is already gone, the node stays and only the message is shown.
    if (!QFile::exists(path)) {
        MsgBox(QStringLiteral("Cannot find the category to delete."), vbInformation);
        return;
    }
    // The file is deleted at once, not at the next save, and then the category and its phrases
    // leave the tree.
    QFile::remove(path);
    removeNodes(selected);
}

void SubjectPhraseTree::setAllPhrases(bool checked)
{
    // With nothing selected, category is -1, and the category >= 0 test makes the loop do nothing.
    const int category = categoryOf(selected);
    for (int i = 0; i < m_nodes.size(); ++i)
        if (!m_nodes[i].isCategory() && m_nodes[i].parent == category && category >= 0)
            setChecked(i, checked);
}

void SubjectPhraseTree::setAllCategories(bool checked)
{
    // Phrases keep their own ticks, and shownChecked hides or shows them with their category.
    for (int i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].isCategory())
            setChecked(i, checked);
}
