#include "mailings/mailinglines.h"

#include "mailings/sendwindowimages.h"

void MailingLines::append(const QString &text, const QString &picture)
{
    m_lines.append({text, picture});
}

void MailingLines::clear()
{
    beginResetModel();
    m_lines.clear();
    m_published = 0;
    endResetModel();
}

void MailingLines::publish()
{
    if (m_published == m_lines.size())
        return;
    beginInsertRows({}, m_published, int(m_lines.size()) - 1);
    m_published = int(m_lines.size());
    endInsertRows();
}

int MailingLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_published;
}

QVariant MailingLines::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_published)
        return {};
    const Line &line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case Qt::DecorationRole:
        return line.picture.isEmpty() ? QVariant() : QVariant(sendWindowImage(line.picture));
    case PictureRole:
        return line.picture.isEmpty() ? QVariant() : QVariant(line.picture);
    default:
        return {};
    }
}
