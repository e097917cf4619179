/*
 * Declares the message preview dialog. It keeps a reference to its MessagePreviewController, so
 * that controller must outlive the dialog, and every widget pointer starts out null.
 */
#pragma once

#include <QDialog>

class DHTMLEdit;
class MessagePreviewController;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "Preview Message: ...": the thin view over the merged preview.
class frmMessagePreview : public QDialog
{
    Q_OBJECT

  public:
    explicit frmMessagePreview(MessagePreviewController &controller, QWidget *parent = nullptr);

  private:
    void PreviewCurrentAddress();

    MessagePreviewController &m_c;
    QLineEdit *txtTo = nullptr;
    QLineEdit *txtSubject = nullptr;
    QTabWidget *tabView = nullptr;
    QPlainTextEdit *rtfPlain = nullptr;
    DHTMLEdit *HTMLView = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *cmdPrevious = nullptr;
    QPushButton *cmdNext = nullptr;
};
