#include "shell/frmopendelete.h"

#include "platform/ui/forms.h"
#include "platform/ui/modalkeys.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

// The pictures of imgDecorationList, by key, from the icon theme.
QIcon decoration(const QString &key)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("openList"), QStringLiteral("document-open")},
        {QStringLiteral("deleteList"), QStringLiteral("edit-delete")},
        {QStringLiteral("Save"), QStringLiteral("document-save-as")},
        {QStringLiteral("deleteMessage"), QStringLiteral("mail-mark-junk")},
        {QStringLiteral("openMessage"), QStringLiteral("mail-message")},
        {QStringLiteral("deleteOptions"), QStringLiteral("edit-delete")},
        {QStringLiteral("openOptions"), QStringLiteral("configure")},
        {QStringLiteral("deleteGroup"), QStringLiteral("edit-delete")},
        {QStringLiteral("openGroup"), QStringLiteral("edit-rename")},
    };
    return QIcon::fromTheme(names.value(key));
}

QLabel *label(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

} // namespace

frmOpenDelete::frmOpenDelete(OpenDeleteChooser &chooser, QWidget *parent)
    : QDialog(parent)
    , m_chooser(chooser)
{
    setObjectName(QLatin1String(FormNames::OpenDelete));
    setModal(true);
    buildControls();
    showChooser();
    // Ok deletes here (once its question is answered).
    if (m_chooser.deletes())
        actOnlyOnKeysPressedAfresh(m_cmdOperation[0]);
    m_chooser.hideWindow = [this] { hide(); };
}

frmOpenDelete::~frmOpenDelete()
{
    if (!m_retired)
        m_chooser.hideWindow = nullptr;
}

void frmOpenDelete::retire()
{
    m_chooser.hideWindow = nullptr;
    m_retired = true;
    for (QWidget *control : findChildren<QWidget *>())
        control->disconnect(this);
}

// Keys typed straight after the key that closed the window (its Return)
// are sent to it by the window system until the window that asked has the
// focus again; the chosen work (storing a message under its new name)
// holds them meanwhile. Once the window is hidden they go where that
// window's focus is, as if typed there, never into the hidden boxes.
void frmOpenDelete::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (QWindow *own = windowHandle())
        own->installEventFilter(this);
}

bool frmOpenDelete::eventFilter(QObject *watched, QEvent *event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (isVisible() || watched != windowHandle() || !key)
        return QDialog::eventFilter(watched, event);
    m_keysToPass.emplace_back(event->clone());
    passKeysOn();
    return true;
}

// The keys go once the window that asked has the focus again: the message
// body's page puts keys that come before its focus at its start.
void frmOpenDelete::passKeysOn()
{
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible() || !owner->windowHandle()) {
        m_keysToPass.clear();
        return;
    }
    if (QGuiApplication::focusWindow() != owner->windowHandle()) {
        if (!m_waitingForOwner)
            m_waitingForOwner = connect(qApp, &QGuiApplication::focusWindowChanged, this, &frmOpenDelete::passKeysOn);
        return;
    }
    disconnect(std::exchange(m_waitingForOwner, {}));
    for (const std::unique_ptr<QEvent> &key : std::exchange(m_keysToPass, {}))
        QCoreApplication::sendEvent(owner->windowHandle(), key.get());
}

void frmOpenDelete::buildControls()
{
    m_imgDecoration = new QLabel;
    m_imgDecoration->setObjectName(QStringLiteral("imgDecoration"));
    m_imgDecoration->setFixedSize(48, 48);
    m_lblCaption = new QLabel;
    m_lblCaption->setObjectName(QStringLiteral("lblCaption"));
    m_lblCaption->setWordWrap(true);
    auto *head = new QHBoxLayout;
    head->addWidget(m_imgDecoration);
    head->addWidget(m_lblCaption, 1);

    m_txtNewName = new QLineEdit;
    m_txtNewName->setObjectName(QStringLiteral("txtNewName"));
    m_txtNewName->setMaxLength(OpenDeleteChooser::NewNameLimit);
    m_txtNewDescription = new QPlainTextEdit;
    m_txtNewDescription->setObjectName(QStringLiteral("txtNewDescription"));
    m_txtNewDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *save = new QWidget;
    save->setObjectName(QStringLiteral("picContainer_0"));
    auto *saveLayout = new QVBoxLayout(save);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    saveLayout->addWidget(label(QStringLiteral("Name"), m_txtNewName));
    saveLayout->addWidget(m_txtNewName);
    saveLayout->addWidget(label(QStringLiteral("Description"), m_txtNewDescription));
    saveLayout->addWidget(m_txtNewDescription, 1);

    m_lstObjectNames = new QListWidget;
    m_lstObjectNames->setObjectName(QStringLiteral("lstObjectNames"));
    m_lstObjectNames->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_txtDescription = new QPlainTextEdit;
    m_txtDescription->setObjectName(QStringLiteral("txtDescription"));
    auto *choose = new QWidget;
    choose->setObjectName(QStringLiteral("picContainer_1"));
    auto *chooseLayout = new QVBoxLayout(choose);
    chooseLayout->setContentsMargins(0, 0, 0, 0);
    chooseLayout->addWidget(label(QStringLiteral("Name:"), m_lstObjectNames));
    chooseLayout->addWidget(m_lstObjectNames, 2);
    chooseLayout->addWidget(label(QStringLiteral("Description:"), m_txtDescription));
    chooseLayout->addWidget(m_txtDescription, 1);
    m_picContainer = {save, choose};

    auto *buttons = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("cmdOperation_%1").arg(i));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { press(i); });
        buttons->addWidget(button);
        m_cmdOperation.at(size_t(i)) = button;
    }
    m_cmdOperation[0]->setDefault(true);
    buttons->addStretch();

    auto *body = new QHBoxLayout;
    body->addWidget(save, 1);
    body->addWidget(choose, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(body, 1);
    resize(440, 340);

    connect(m_txtNewName, &QLineEdit::textChanged, this, [this](const QString &text) { m_chooser.setNewName(text); });
    connect(m_txtNewDescription, &QPlainTextEdit::textChanged, this,
            [this] { m_chooser.txtNewDescription = m_txtNewDescription->toPlainText(); });
    connect(m_txtDescription, &QPlainTextEdit::textChanged, this,
            [this] { m_chooser.txtDescription = m_txtDescription->toPlainText(); });
    connect(m_lstObjectNames, &QListWidget::itemSelectionChanged, this, &frmOpenDelete::selectionChanged);
    // The highlighted name is the chosen one, whether a click or a key moved
    // the highlight there.
    connect(m_lstObjectNames, &QListWidget::currentRowChanged, this, &frmOpenDelete::nameClicked);
    connect(m_lstObjectNames, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { nameDoubleClicked(m_lstObjectNames->row(item)); });
}

void frmOpenDelete::showChooser()
{
    setWindowTitle(m_chooser.caption());
    m_lblCaption->setText(m_chooser.prompt());
    m_imgDecoration->setPixmap(decoration(m_chooser.imageKey()).pixmap(48, 48));
    m_picContainer[0]->setVisible(m_chooser.saveMode());
    m_picContainer[1]->setVisible(!m_chooser.saveMode());
    for (size_t i = 0; i < m_cmdOperation.size(); ++i) {
        const OpenDeleteChooser::Button &button = m_chooser.buttons().at(i);
        m_cmdOperation.at(i)->setText(button.caption);
        m_cmdOperation.at(i)->setVisible(button.visible);
    }
    m_txtNewName->setText(m_chooser.txtNewName());
    m_txtNewDescription->setPlainText(m_chooser.txtNewDescription);
    m_txtDescription->setPlainText(m_chooser.txtDescription);
    m_lstObjectNames->clear();
    m_lstObjectNames->addItems(m_chooser.names());
    // The first name is chosen as a click would choose it, so Enter (Ok)
    // acts on the name that has the focus frame.
    if (!m_chooser.saveMode() && m_lstObjectNames->count() > 0)
        m_lstObjectNames->setCurrentRow(0);
}

void frmOpenDelete::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_chooser.saveMode())
        m_txtNewName->setFocus();
    else
        m_lstObjectNames->setFocus();
}

void frmOpenDelete::reject()
{
    if (m_retired)
        return;
    m_chooser.closeBox();
    QDialog::reject();
}

// The window ends hidden, not closed: a dialog's close destroys its native
// window at once, and the keys the window system has already sent to it
// (typed straight after its Return) would be dropped with it. Hidden, it
// takes them and passes them on.
void frmOpenDelete::done(int result)
{
    setResult(result);
    hide(); // ends exec() with the result
}

void frmOpenDelete::press(int index)
{
    bool finished = false;
    reportCommandFailure([&] { finished = m_chooser.cmdOperation_Click(index); }, QStringLiteral("cmdOperation_Click"));
    if (finished) {
        done(Accepted);
        return;
    }
    if (m_chooser.wantsNameFocus()) {
        m_txtNewName->setFocus();
        m_txtNewName->selectAll();
    }
}

void frmOpenDelete::selectionChanged()
{
    QList<int> rows;
    for (QListWidgetItem *item : m_lstObjectNames->selectedItems())
        rows << m_lstObjectNames->row(item);
    m_chooser.setSelection(rows, m_lstObjectNames->currentRow());
}

void frmOpenDelete::nameClicked(int row)
{
    reportCommandFailure([&] { m_chooser.lstObjectNames_Click(row); }, QStringLiteral("lstObjectNames_Click"));
    m_txtDescription->setPlainText(m_chooser.txtDescription);
}

// The double-clicked name alone is chosen, whatever else was selected.
void frmOpenDelete::nameDoubleClicked(int row)
{
    m_lstObjectNames->setUpdatesEnabled(false);
    m_lstObjectNames->clearSelection();
    m_lstObjectNames->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_lstObjectNames->setUpdatesEnabled(true);
    bool finished = false;
    reportCommandFailure([&] { finished = m_chooser.lstObjectNames_DblClick(row); },
                         QStringLiteral("lstObjectNames_DblClick"));
    if (finished)
        done(Accepted);
}
