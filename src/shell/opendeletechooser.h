#pragma once

#include "shell/storedobjects.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The rules of the chooser frmOpenDelete, callable without a click: one
// window in which the user names a new object, or picks stored objects to
// open or delete, for the four kinds of stored object. setup() prepares it
// for a kind and an operation; the view shows what it holds and hands on
// the user's typing, selection and button presses; a press carries out the
// operation through the routines of the kind's subsystem. The window that
// asked is passed in and is the one the operation works on.
class OpenDeleteChooser
{
  public:
    enum Operation : int { SaveNew = 0, Open = 1, Delete = 2 };
    // The chooser's answer: the Tag of the button pressed.
    enum Result : int { Save = 0, DontSave = 1, Cancel = 2, Ok = 3 };

    struct Button
    {
        bool visible = false;
        QString caption;
        int tag = -1; // none
    };

    static constexpr int NewNameLimit = 100;

    explicit OpenDeleteChooser(StoredObjectServices &services);

    // Empties the boxes and the list, keeps the arguments, sets up the kind
    // and operation and fills the list with the stored names. The answer
    // starts as Cancel. Saving delivery options under a new name is not
    // offered (raises 5).
    void setup(ObjectKind kind, int operation, bool reopen, QWidget *asking);

    // The stored names of a kind that the open and delete modes offer, in
    // name order.
    static QStringList offeredNames(ObjectKind kind);

    // What the window shows.
    QString caption() const { return m_caption; }
    QString prompt() const { return m_prompt; }
    QString imageKey() const { return m_imageKey; }
    bool saveMode() const { return m_operation == SaveNew; } // picContainer 0, else 1
    bool deletes() const { return m_operation == Delete; }
    const std::array<Button, 3> &buttons() const { return m_buttons; }
    const QStringList &names() const { return m_names; }

    // The user's typing: the new name (cut at 100 characters) and
    // description in save mode, the description shown in open and delete
    // modes (a group's new description in rename mode).
    QString txtNewName() const { return m_newName; }
    void setNewName(const QString &text) { m_newName = text.left(NewNameLimit); }
    QString txtNewDescription;
    QString txtDescription;

    // The list's selection (rows in any order) and its current row (-1 none).
    void setSelection(const QList<int> &rows, int current);
    int currentRow() const { return m_current; }

    // A click on a name makes it current and shows its description.
    void lstObjectNames_Click(int row);
    // A double click selects that name alone and presses button 0.
    bool lstObjectNames_DblClick(int row);
    // A press of button 0, 1 or 2: true when the window closes, false when
    // it stays open (a refused name, with the user's text kept).
    bool cmdOperation_Click(int index);
    // The window's close box: closes with Cancel.
    void closeBox() { m_result = Cancel; }

    // The view hides itself here before an operation other than Save runs,
    // so its questions and refusals come after the window has gone.
    std::function<void()> hideWindow;

    int result() const { return m_result; }
    // Set when the name was not stored (refused, or No to overwriting): the
    // name box takes the focus back, the name selected so that a new one
    // typed replaces it.
    bool wantsNameFocus() const { return m_wantsNameFocus; }

  private:
    void setupLayout(const QString &prompt, const QString &image);
    void setButton(int index, bool visible, const QString &caption, int tag);
    QStringList selectedNames() const;
    QString currentName() const;
    // The new name as it is checked, compared and stored: without the
    // blanks typed around it.
    QString newName() const;
    bool refusesNewName();
    bool save();
    void finish(int tag);

    void HandleMessageOperation(int tag);
    bool saveMessage();
    void HandleListOperation();
    bool saveList();
    void HandleDeliveryOptionsOperation();
    void HandleGroupOperation();

    StoredObjectServices &m_services;
    ObjectKind m_kind = ObjectKind::Message;
    int m_operation = Open;
    bool m_reopen = false;
    QPointer<QWidget> m_asking;
    int m_result = Cancel;
    QString m_caption = QStringLiteral("Operation Short Description");
    QString m_prompt;
    QString m_imageKey;
    std::array<Button, 3> m_buttons;
    QStringList m_names;
    QList<int> m_selected;
    int m_current = -1;
    QString m_newName;
    bool m_wantsNameFocus = false;
};

// Shows the chooser modally for a kind (0 message, 1 list, 2 delivery
// options, 3 group) and an operation (0 save under a new name or create a
// group, 1 open or rename a group, 2 delete), carries out what the user
// chose on the asking window and returns the button pressed (Result).
// bReOpenListMsg asks the list and message saves to open the saved object
// again. Unattended it answers Cancel.
int OpenSaveDelete(int nObject, int nOperation, bool bReOpenListMsg, QWidget *asking);
