#pragma once

#include <QDialog>

class QPlainTextEdit;

// The file-display window: shows the program-wide file to view, read-only,
// under the caption "Contents of file:" and its name.
class frmFileDisplay : public QDialog
{
    Q_OBJECT
  public:
    static const QString Caption;

    explicit frmFileDisplay(const QString &path, QWidget *parent = nullptr);
    QString shownText() const;

  private:
    QPlainTextEdit *m_text;
};

// Shows a text file modally; a name of blanks only or a missing file shows
// nothing.
void ViewFile(const QString &fileName);
