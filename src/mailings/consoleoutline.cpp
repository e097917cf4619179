/*
 * Keeps the console's outline as a flat table model of group, list and mailing rows, sorted by
 * group, then list, then message, where each row belongs to the nearest higher-level row above it.
 * fill builds the rows from sorted mailing records. The add and remove methods find the place that
 * keeps this order and shift rows through MoveOutlineRows, which re-checks each row it moved
 * against OutlineLookups through restyle. restyle and the selection methods share each row's back
 * colour: grey for a missing item, the highlight for the selected sendable mailing, whose earlier
 * colour waits in m_savedColour until deselection.
 */
#include "mailings/consoleoutline.h"

#include "engine/headerblock.h"

#include <QColor>
#include <QHash>
#include <QIcon>

#include <algorithm>

QString failedAttemptText(const QDateTime &when)
{
    // The same start-date text as a successful run, with a prefix, so the Date Mailed cell shows a
    // failed last attempt instead of the last good send date.
    return QStringLiteral("Failed ") + StartDateText(when);
}

namespace {

// The scroll-bar system colour as a classic desktop draws it.
const QColor MissingRgb(0xC8, 0xC8, 0xC8);

QColor colourOf(quint32 value)
{
    // Any value at or above MissingColour is drawn as the scroll-bar grey instead of being
    // unpacked as a colour.
    if (value >= ConsoleOutline::MissingColour)
        return MissingRgb;
    // Lower values are packed red in the low byte, green in the next and blue in the third: for
    // example 0x00FF00 gives green 255, red and blue 0.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

int compareNames(const QString &shown, const QString &wanted)
{
    // Names are matched and ordered without regard to case, so "alpha" and "Alpha" count as the
    // same group, list or message.
    return QString::compare(shown, wanted, Qt::CaseInsensitive);
}

// Date Mailed: the date of the last send, unless the last attempt failed.
QString dateMailedText(const Mailing &mailing)
{
    if (mailing.lastSend() == LastSend::Failed)
        return failedAttemptText(mailing.lastFailedAttempt.when);
    return mailing.DateSent;
}

QIcon kindPicture(qint16 level)
{
    // Indexed by the row's level, one theme icon per level: group, list, then mailing.
    static const char *const names[] = {"folder-mail", "x-office-address-book", "mail-message"};
    return QIcon::fromTheme(QLatin1String(names[level]));
}

} // namespace

ConsoleOutline::ConsoleOutline(OutlineLookups &lookups, QObject *parent)
    : QAbstractTableModel(parent)
    , m_lookups(lookups)
{}

int ConsoleOutline::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ConsoleOutline::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ConsoleOutline::data(const QModelIndex &index, int role) const
{
    // Row indices past the end give an empty value, so the view can ask before a reset has reached
    // it.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    const int col = index.column();
    const bool mailing = r.level == MailingLevel;
    const bool cell = col >= ColName && col <= ColTotal;
    switch (role) {
    case Qt::DisplayRole:
        if (col == ColName)
            return r.name;
        // Group and list rows show only their name; every other column stays blank for them.
        if (!mailing)
            return {};
        if (col == ColDeliveryOptions)
            return r.mailing.deliveryOptions;
        if (col == ColMailingId)
            return QString::number(r.mailing.id);
        if (col == ColDateSent)
            return r.mailing.dateSent;
        if (col == ColTotal)
            return QString::number(r.mailing.total);
        return {};
    case Qt::DecorationRole:
        if (col == ColName)
            return kindPicture(r.level);
        // The arrow markers on either side show only on the hovered row, and only when its name is
        // not blank.
        if (index.row() == m_hoveredRow && !r.name.trimmed().isEmpty()) {
            if (col == ColLeftMarker)
                return QIcon::fromTheme(QStringLiteral("go-next"));
            if (col == ColRightMarker)
                return QIcon::fromTheme(QStringLiteral("go-previous"));
        }
        return {};
    case Qt::ForegroundRole:
        // Only the name column takes the level's text colour.
        return col == ColName ? QVariant(colourOf(r.foreColour)) : QVariant();
    case Qt::BackgroundRole:
        // The back colour covers the cells from the name to the total; the marker columns outside
        // that range keep the view's own background.
        return cell ? QVariant(colourOf(r.backColour)) : QVariant();
    case Qt::TextAlignmentRole:
        // Totals are right-aligned like numbers; every other cell is left-aligned.
        if (col == ColTotal)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ConsoleOutline::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows have no header text; only the three mailing-data columns have captions.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int((section == ColTotal ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColMailingId:
        return QStringLiteral("Mailing ID");
    case ColDateSent:
        return QStringLiteral("Date Mailed");
    case ColTotal:
        return QStringLiteral("Total Mailed");
    default:
        return QString();
    }
}

QString ConsoleOutline::nameAt(int r) const
{
    // Out-of-range rows give an empty name, and names come back trimmed, so callers can compare
    // them directly.
    if (r < 0 || r >= m_rows.size())
        return {};
    return m_rows.at(r).name.trimmed();
}

void ConsoleOutline::fill(const QList<Mailing> &mailings, const QStringList &groups)
{
    // Clears the rows, the shown level, the selection with its saved colour and the hover before
    // building, so no old row index survives the refill.
    beginResetModel();
    m_rows.clear();
    m_levelShown = 0;
    m_selectedRow = -1;
    m_savedColour = 0;
    m_hoveredRow = -1;
    endResetModel();

    // The mailings come sorted: a group row where the group changes, a list
    // row where the list changes, names compared exactly.
    QList<Row> rows;
    bool first = true;
    QString lastGroup;
    QString lastList;
    for (const Mailing &m : mailings) {
        // The first record always opens a group, even when its group name matches the empty
        // starting value of lastGroup.
        const bool newGroup = first || m.PlenvoxName != lastGroup;
        if (newGroup) {
            rows.append({GroupLevel, m.PlenvoxName});
            lastGroup = m.PlenvoxName;
        }
        // A new group always opens a list row as well, so the same list name under two groups gets
        // a row in each.
        if (newGroup || m.ListName != lastList) {
            rows.append({ListLevel, m.ListName});
            lastList = m.ListName;
        }
        // MailEventName is stored as the row's id, and Profile as its delivery options.
        rows.append({MailingLevel, m.MessageName, {m.MailEventName, dateMailedText(m), m.SentCount, m.Profile}});
        first = false;
    }
    beginInsertRows({}, 0, int(rows.size()) - 1);
    m_rows = rows;
    endInsertRows();
    // Each row is checked against the lookups, so items deleted since the records were written are
    // drawn as missing.
    for (int r = 0; r < m_rows.size(); ++r)
        restyle(r);
    m_levelShown = MailingLevel;
    // Adds groups that have no mailings; a group already made from a record is only restyled.
    for (const QString &group : groups)
        AddPlenvoxToPVDisplay(group);
    emit levelChanged();
}

int ConsoleOutline::FindOutlineRow(const QString &name, bool insert) const
{
    // An empty name is never found and never inserted.
    if (name.isEmpty())
        return -1;
    const int count = int(m_rows.size());
    if (count == 0)
        return insert ? 0 : -1;
    // Group rows are taken to be sorted, so the scan stops at the first group not below the name.
    // Example: with groups Alpha at row 0 and Gamma at row 5, inserting Beta returns 5, finding
    // Beta returns -1, and inserting Zeta returns the row count.
    const int notFound = insert ? count : -1;
    for (int r = 0; r < count; ++r) {
        if (m_rows.at(r).level != GroupLevel)
            continue;
        const int order = compareNames(nameAt(r), name);
        if (order < 0)
            continue;
        // In insert mode a group already shown gives -1, meaning no row is to be added.
        if (order == 0)
            return insert ? -1 : r;
        return insert ? r : -1;
    }
    return notFound;
}

namespace {

// Walks the rows down the levels of the names wanted: the first name among
// the group rows, the next among the rows of that group's block, and so on.
// A row of a lower level than the one looked for ends the block and is where
// a new row goes; a row that sorts after the wanted name too.
template <typename Rows, typename NameAt>
int findInsertRow(const Rows &rows, const QStringList &names, bool equalLastIsPlace, NameAt nameAt)
{
    for (const QString &name : names)
        if (name.isEmpty())
            return -1;
    // An empty outline takes any new path at row 0.
    if (rows.isEmpty())
        return 0;
    int looking = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const int level = rows.at(r).level;
        // Level doubles as the index into names, so group rows must be level 0, list rows 1 and
        // mailing rows 2 for this walk to work.
        if (level < looking)
            return r;
        if (level > looking)
            continue;
        const int order = compareNames(nameAt(r), names.at(looking));
        if (order < 0)
            continue;
        if (order > 0)
            return r;
        // A match on the last name means the item is already shown: lists then give -1, while a
        // mailing goes in front of the equal message, since several mailings may share one
        // message.
        if (looking == names.size() - 1)
            return equalLastIsPlace ? r : -1;
        ++looking;
    }
    // Past the end: the path sorts after every row at its level, so it goes at the end.
    return int(rows.size());
}

} // namespace

int ConsoleOutline::FindListInsertRow(const QString &group, const QString &list) const
{
    // Example: rows Group A, List x, Mailing m1, Group B; the list y under A scans A as equal, x
    // as below y, skips m1, then meets Group B at row 3, the end of A's block, so y goes at row 3.
    return findInsertRow(m_rows, {group, list}, false, [this](int r) { return nameAt(r); });
}

int ConsoleOutline::FindMailingInsertRow(const QString &group, const QString &list, const QString &message) const
{
    return findInsertRow(m_rows, {group, list, message}, true, [this](int r) { return nameAt(r); });
}

int ConsoleOutline::CountGroupRows(const QString &group) const
{
    // The group row counts itself, along with each row up to the next group row or the end.
    const int r = FindGroupRow(group);
    if (r < 0)
        return 0;
    int count = 1;
    for (int i = r + 1; i < m_rows.size() && m_rows.at(i).level != GroupLevel; ++i)
        ++count;
    return count;
}

int ConsoleOutline::FindRowByMailingID(qint32 id) const
{
    // Only mailing rows are searched; the first one with the id wins.
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).level == MailingLevel && m_rows.at(r).mailing.id == id)
            return r;
    return -1;
}

QString ConsoleOutline::GetOutlineNameAtLevel(int row, int level) const
{
    // Walks upward from the row to the nearest row of the wanted level. Meeting a higher-level row
    // first, with a lower level number, means the row is not under any row of that level.
    for (int r = qMin(row, int(m_rows.size()) - 1); r >= 0; --r) {
        if (m_rows.at(r).level == level)
            return nameAt(r);
        if (m_rows.at(r).level < level)
            return {};
    }
    return {};
}

bool ConsoleOutline::IsOutlineRowMissing(int row) const
{
    // A negative row counts as missing, a row past the end as present.
    if (row < 0)
        return true;
    return row < m_rows.size() && m_rows.at(row).backColour == MissingColour;
}

int ConsoleOutline::AddMailingToDisplay(const QString &group, const QString &list, const QString &message,
                                        const QString &deliveryOptions, qint32 id)
{
    // Each level is inserted only if the level above it was new or is itself not shown. Example:
    // group and list new, group at row 5: g=5, l=6, m=7, n=3, so three blank rows are opened at
    // row 5. With both already shown, n=1 and only the mailing row is opened.
    const int g = FindOutlineRow(group, true);
    const int l = g >= 0 ? g + 1 : FindListInsertRow(group, list);
    const int m = l >= 0 ? l + 1 : FindMailingInsertRow(group, list, message);
    // A negative place comes from an empty name along the path; nothing is added then.
    if (m < 0)
        return m;
    const int n = 1 + (g >= 0 ? 1 : 0) + (l >= 0 ? 1 : 0);
    // Opens n blank rows whose last one is the mailing row, then writes each of them.
    MoveOutlineRows(m - n + 1, n);
    if (g >= 0)
        WriteGroupRow(g, group);
    if (l >= 0)
        WriteListRow(l, list);
    WriteMailingRow(m, message, {id, QString(), 0, deliveryOptions});
    return m;
}

int ConsoleOutline::AddPlenvoxToPVDisplay(const QString &group)
{
    // Inserts a blank row at the group's sorted place and writes it; a group already shown is only
    // restyled, so its missing colour follows the lookups again. Returns -1 in that case.
    const int r = FindOutlineRow(group, true);
    if (r >= 0) {
        MoveOutlineRows(r, 1);
        WriteGroupRow(r, group);
    } else if (const int shown = FindGroupRow(group); shown >= 0) {
        restyle(shown);
    }
    return r;
}

void ConsoleOutline::removeGroupBlock(const QString &group)
{
    const int r = FindGroupRow(group);
    if (r < 0)
        return;
    // Removes the group row and every row of its block, rows r through r+n-1.
    if (const int n = CountGroupRows(group); n > 0)
        MoveOutlineRows(r + n, -n);
}

void ConsoleOutline::RemoveMailingRowFromDisplay(int r)
{
    if (r < 0 || r >= m_rows.size() || m_rows.at(r).level != MailingLevel)
        return;
    const bool mailingAbove = r > 0 && m_rows.at(r - 1).level == MailingLevel;
    const bool mailingBelow = r + 1 < m_rows.size() && m_rows.at(r + 1).level == MailingLevel;
    // A mailing with no mailing rows next to it is the only one under its list, so the list row
    // above goes too (-2 removes rows r-1 and r). The group row stays even when its last list
    // goes.
    MoveOutlineRows(r + 1, mailingAbove || mailingBelow ? -1 : -2);
}

void ConsoleOutline::UpdateItemInPVDisplay(const QString &name, int level)
{
    if (name.isEmpty())
        return;
    // Every matching row at that level is restyled, as a list or message can appear under several
    // groups.
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).level == level && compareNames(nameAt(r), name) == 0)
            restyle(r);
}

void ConsoleOutline::WriteSentCells(int row, const Mailing &stored)
{
    m_rows[row].mailing.dateSent = dateMailedText(stored);
    m_rows[row].mailing.total = stored.SentCount;
    rowChanged(row);
}

void ConsoleOutline::showStoredMailings(const QList<Mailing> &mailings)
{
    QHash<qint32, qsizetype> place;
    // Maps each stored mailing's MailEventName to its place in the given list; a later duplicate
    // id overwrites an earlier one.
    for (qsizetype i = 0; i < mailings.size(); ++i)
        place.insert(mailings.at(i).MailEventName, i);
    // Rows whose id is not among the records sort after every record and keep their cells
    // unchanged.
    const auto placeOf = [&](const Row &r) { return place.value(r.mailing.id, mailings.size()); };
    // Keeps the id of the selected row, so the selection can follow its row through the sort
    // below.
    const qint32 selected = m_selectedRow >= 0 ? m_rows.at(m_selectedRow).mailing.id : 0;
    int first = 0;
    while (first < m_rows.size()) {
        if (m_rows.at(first).level != MailingLevel) {
            ++first;
            continue;
        }
        // A run of one message's mailings under its list.
        int end = first + 1;
        // A run ends at the first row that is not a mailing or whose message name differs exactly.
        while (end < m_rows.size() && m_rows.at(end).level == MailingLevel &&
               m_rows.at(end).name == m_rows.at(first).name)
            ++end;
        for (int r = first; r < end; ++r) {
            MailingData &shown = m_rows[r].mailing;
            if (const qsizetype at = placeOf(m_rows.at(r)); at < mailings.size()) {
                shown.dateSent = dateMailedText(mailings.at(at));
                shown.total = mailings.at(at).SentCount;
            }
        }
        // Each row takes its colours along, the selected one its highlight.
        const bool holdsSelection = m_selectedRow >= first && m_selectedRow < end;
        // stable_sort moves whole rows, so each keeps its colours and rows with equal places keep
        // their order.
        std::stable_sort(m_rows.begin() + first, m_rows.begin() + end,
                         [&](const Row &a, const Row &b) { return placeOf(a) < placeOf(b); });
        for (int r = first; holdsSelection && r < end; ++r)
            if (m_rows.at(r).mailing.id == selected)
                m_selectedRow = r;
        // One change notice for the whole run, every column included.
        emit dataChanged(index(first, 0), index(end - 1, ColumnCount - 1));
        first = end;
    }
}

void ConsoleOutline::MoveOutlineRows(int first, int offset)
{
    // Clears the selection first, restoring its colour, because the shift would leave
    // m_selectedRow pointing at a different row.
    DeselectOutlineRowIfPossible();
    if (first + offset < 0)
        return;
    const int count = int(m_rows.size());
    // Past the end, the outline only grows or shrinks to first+offset rows; for example 10 rows
    // with first=10 and offset=3 gives 13 rows, and the three blank ones are left for the caller
    // to write.
    if (first >= count) {
        SetOutlineRowCount(first + offset);
        return;
    }
    if (offset < 0) {
        // A negative offset removes the -offset rows ending just before first: MoveOutlineRows(5,
        // -2) removes rows 3 and 4.
        beginRemoveRows({}, first + offset, first - 1);
        m_rows.remove(first + offset, -offset);
        endRemoveRows();
    } else if (offset > 0) {
        beginInsertRows({}, first, first + offset - 1);
        // A positive offset opens blank rows at first; the caller writes them, so the restyle
        // below starts after them.
        m_rows.insert(first, offset, Row{});
        endInsertRows();
    }
    // Rows moved are written again, which looks again at their items.
    for (int r = first + offset; r < m_rows.size(); ++r)
        restyle(r);
}

ConsoleOutline::Selection ConsoleOutline::OutlineRowSelected(int r)
{
    if (r == m_selectedRow)
        return Selection::Unchanged;
    // Reselecting the same row, an out-of-range row or a row with no name changes nothing.
    if (r < 0 || r >= m_rows.size() || m_rows.at(r).name.isEmpty())
        return Selection::Unchanged;
    DeselectOutlineRowIfPossible();
    m_selectedRow = r;
    // The back colour is saved even when the row is not highlighted, so deselection always
    // restores what was there.
    m_savedColour = m_rows.at(r).backColour;
    // Only a mailing row that is not missing is highlighted and counts as sendable; group, list
    // and missing rows are selected without a highlight.
    if (m_rows.at(r).level == MailingLevel && !IsOutlineRowMissing(r)) {
        SetOutlineRowBackColor(r, HighlightColour);
        return Selection::Sendable;
    }
    return Selection::NotSendable;
}

void ConsoleOutline::DeselectOutlineRowIfPossible()
{
    // A selected missing row keeps its selection and grey colour; only a present row gets its
    // saved colour back.
    if (m_selectedRow < 0 || m_selectedRow >= m_rows.size() || IsOutlineRowMissing(m_selectedRow))
        return;
    SetOutlineRowBackColor(m_selectedRow, m_savedColour);
    m_selectedRow = -1;
    m_savedColour = 0;
}

void ConsoleOutline::SetOutlineRowBackColor(int row, quint32 colour)
{
    setBack(row, colour);
}

bool ConsoleOutline::CollapseOutlineLevel()
{
    // The shown level moves one step at a time between 0 and MailingLevel; the result tells
    // whether it moved, and an empty outline never moves.
    if (m_rows.isEmpty() || m_levelShown <= 0)
        return false;
    --m_levelShown;
    emit levelChanged();
    return true;
}

bool ConsoleOutline::ExpandOutlineLevel()
{
    if (m_rows.isEmpty() || m_levelShown >= MailingLevel)
        return false;
    ++m_levelShown;
    emit levelChanged();
    return true;
}

void ConsoleOutline::ExpandOutlineAll()
{
    if (m_rows.isEmpty() || m_levelShown >= MailingLevel)
        return;
    m_levelShown = MailingLevel;
    emit levelChanged();
}

void ConsoleOutline::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    // Both the old and the new row are told of a change, so the markers that data() draws for the
    // hovered row move between them.
    const int before = m_hoveredRow;
    m_hoveredRow = row;
    if (before >= 0 && before < m_rows.size())
        rowChanged(before);
    if (row >= 0 && row < m_rows.size())
        rowChanged(row);
}

void ConsoleOutline::WriteGroupRow(int r, const QString &name)
{
    m_rows[r] = Row{GroupLevel, name};
    restyle(r);
}

void ConsoleOutline::WriteListRow(int r, const QString &name)
{
    m_rows[r] = Row{ListLevel, name};
    restyle(r);
}

void ConsoleOutline::WriteMailingRow(int r, const QString &message, const MailingData &data)
{
    m_rows[r] = Row{MailingLevel, message, data};
    restyle(r);
    // Raises the shown level to mailings, so a newly written mailing is not hidden inside a
    // collapsed outline.
    if (m_levelShown < MailingLevel)
        ExpandOutlineAll();
}

void ConsoleOutline::restyle(int r)
{
    Row &row = m_rows[r];
    const QString name = row.name.trimmed();
    bool exists = true;
    switch (row.level) {
    case GroupLevel:
        row.foreColour = GroupColour;
        exists = m_lookups.groupExists(name);
        break;
    case ListLevel:
        row.foreColour = ListColour;
        exists = m_lookups.listExists(name);
        break;
    default:
        row.foreColour = MailingColour;
        // A mailing row is present only when its message exists and its mailing record, looked up
        // by the row's id, exists too.
        exists = m_lookups.messageExists(name) && m_lookups.mailingExists(row.mailing.id);
        break;
    }
    // Overwrites whatever back colour the row had, a highlight included.
    row.backColour = exists ? White : MissingColour;
    rowChanged(r);
}

void ConsoleOutline::setBack(int r, quint32 colour)
{
    if (r < 0 || r >= m_rows.size())
        return;
    m_rows[r].backColour = colour;
    rowChanged(r);
}

void ConsoleOutline::SetOutlineRowCount(int count)
{
    // Zero or fewer rows empties the outline with a full reset and drops the selection.
    if (count <= 0) {
        beginResetModel();
        m_rows.clear();
        endResetModel();
        m_selectedRow = -1;
        m_savedColour = 0;
        return;
    }
    if (count < m_rows.size()) {
        beginRemoveRows({}, count, int(m_rows.size()) - 1);
        m_rows.resize(count);
        endRemoveRows();
    } else if (count > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), count - 1);
        // Rows added by growing are blank until the caller writes them.
        m_rows.resize(count);
        endInsertRows();
    }
    // A selection beyond the new end is dropped without restoring a colour, as its row no longer
    // exists.
    if (m_selectedRow >= count) {
        m_selectedRow = -1;
        m_savedColour = 0;
    }
}

void ConsoleOutline::rowChanged(int r)
{
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
}
