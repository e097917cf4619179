#pragma once

#include "messages/messagewindowcontroller.h"

#include "shell/documentwindow.h"
#include "shell/listenginehost.h"

#include <QList>
#include <QPointer>

#include <utility>

class MessageDesk;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ctlQuillpad;

// The message window: a document window of the main window bound to one row
// of table Message, hosting the editor control Quillpad. A view over
// MessageWindowController, which holds its rules. It joins the main window's
// message windows under a key of its own (lblKey) and leaves by that key.
class frmMessageEdit : public DocumentWindow, public MessageWindow
{
    Q_OBJECT

  public:
    explicit frmMessageEdit(MessageDesk &desk);
    ~frmMessageEdit() override;

    // The editor builds each of its panes once before a message fills it,
    // the loop running after each: a step of its own, never of the
    // constructor, so whatever the loop runs meets a whole window.
    void buildEditorPanes();

    MessageWindowController &controller() { return *m_controller; }
    ctlQuillpad *Quillpad() const { return m_quillpad; }
    QString key() const { return m_key; }

    // As it shows: a normal window opens at the top left of the main window's
    // area (staggered past the others already open), at the size the user
    // last gave a message window, or else filling most of the area.
    void takeOpeningPlace(const QSize &area, int others);

    // False when the window failed and is closing unsaved.
    bool CreateNewMessage();
    bool OpenMessage(const QString &strMsgName, const QString &strListName);

    // MessageWindow
    QString Caption() const override { return windowTitle(); }
    bool ListUsedInMailMergeForOpenMessage(const QString &strListName) const override;

    // What the main window's commands call.
    void saveMeAs() override;
    void saveInPlace() override;
    void showFindReplace() override;
    void SpellCheckMailMessage() override;
    void MessagePreview() override;
    void ShowMessageGreetingManager() override;
    void AttachFileToMessage() override;
    void InsertFileIntoMessage() override;
    void keepTypedWork(const QString &reason) override;

  protected:
    bool QueryUnload() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void buildControls();
    void placeControls();
    void refresh();
    void setFocusTo(const QString &controlName);
    void discard();
    void leave();
    void pullTextBoxes();
    bool fromBoxPasses();
    // The size of a normal window closing, for the next window to open at.
    void rememberSize();

    MessageDesk &m_desk;
    QString m_key;
    QWidget *m_picMain = nullptr;
    QWidget *m_picSideBar = nullptr;
    ctlQuillpad *m_quillpad = nullptr;
    MessageWindowController *m_controller = nullptr;
    QLineEdit *m_txtFrom = nullptr;
    QLineEdit *m_txSubject = nullptr;
    QLineEdit *m_txAttachFile = nullptr;
    QLabel *m_lblToAddressDisplay = nullptr;
    QLabel *m_lblGreetingDisplay = nullptr;
    QComboBox *m_cboMergeFieldDB = nullptr;
    QComboBox *m_cboMergeFields = nullptr;
    QComboBox *m_cmbPickInsert = nullptr;
    QPushButton *m_cmdExit = nullptr;
    QPushButton *m_cmdPVHelp = nullptr;
    // The five boxes and displays, which widen with the window, and the
    // controls right of them with their places at the design width.
    QList<QWidget *> m_boxes;
    QList<std::pair<QWidget *, int>> m_rightColumn;
    bool m_refreshing = false;
    bool m_left = false;
};
