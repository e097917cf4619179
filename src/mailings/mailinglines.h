#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVector>

// The result lines of the send window. Every line is kept at once; views
// hear of new lines only when publish() is called, so a list view lays
// itself out a few times a second however fast a mailing adds lines.
class MailingLines : public QAbstractListModel
{
    Q_OBJECT

  public:
    // The picture key of a line ("Ok", "Fail" or empty), beside its text.
    static constexpr int PictureRole = Qt::UserRole + 1;

    struct Line
    {
        QString text;
        QString picture;
    };

    using QAbstractListModel::QAbstractListModel;

    void append(const QString &text, const QString &picture);
    void clear();
    // Tells the views of the lines added since the last call.
    void publish();

    int lineCount() const { return int(m_lines.size()); }
    const Line &line(int index) const { return m_lines.at(index); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

  private:
    QVector<Line> m_lines;
    int m_published = 0;
};
