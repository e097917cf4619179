/*
 * Shows the POP3 wizard as a dialog whose six stacked pages mirror a POPWizard model: each
 * widget's user signal writes into the model, and refresh copies the model's whole state back into
 * the widgets. The model calls refresh through its changed callback. Refresh and the tree fillers
 * set m_refreshing so that the signals raised by their own updates are not written back. Closing
 * goes through the model's closed flag: afterStep queues accept once the flag is set, and the
 * close box, Escape and F1 are routed to the model's Stop, Exit and help context.
 */
#include "mailbox/frmpopwizard.h"

#include "platform/twips.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/ui/wizardframe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Gives the widget an object name, so it can be found by name, and returns it so that creating and
// naming fit in one expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

void LoadPOPWizard(int iWizType, POPWizard::Host host, quint16 popPort)
{
    // A null wizard from create opens no window.
    std::unique_ptr<POPWizard> wizard = POPWizard::create(iWizType, std::move(host));
    if (!wizard)
        return;
    wizard->popPort = popPort;
    // The window holds a reference to the wizard, which this function's unique_ptr keeps alive
    // until the function returns.
    ShowModalWindow(QLatin1String(FormNames::POPWizard), wizard->mstrTitle, [&wizard] {
        frmPOPWizard window(*wizard);
        window.exec();
        return PromptAnswer{};
    });
}

frmPOPWizard::frmPOPWizard(POPWizard &wizard, QWidget *parent)
    : QDialog(parent)
    , m_wizard(wizard)
{
    setObjectName(QLatin1String(FormNames::POPWizard));
    // Twip sizes become pixels by integer division, plus a margin. At 15 twips per pixel this
    // gives 7875 / 15 + 60 = 585 by 4620 / 15 + 60 = 368.
    resize(7875 / TwipsPerPixel + 60, 4620 / TwipsPerPixel + 60);
    auto *outer = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *decoration = new QLabel(this);
    decoration->setPixmap(QIcon::fromTheme(QStringLiteral("mail-receive")).pixmap(96, 96));
    decoration->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    decoration->setFixedWidth(2280 / TwipsPerPixel - 20);
    body->addWidget(decoration);
    auto *right = new QVBoxLayout;
    lblCaption = named(new QLabel(this), "lblCaption");
    QFont f = lblCaption->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    lblCaption->setFont(f);
    right->addWidget(lblCaption);
    picMainWindow = named(new QStackedWidget(this), "picMainWindow");
    // This order is the wizard's page numbering: refresh shows page n at index n - 1, and page 3
    // must be the phrase tree, which refresh fills on entering it.
    for (QWidget *page : {accountPage(), retrievalPage(), phrasePage(), usePage(), listPage(), runPage()})
        picMainWindow->addWidget(page);
    right->addWidget(picMainWindow, 1);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    outer->addWidget(line);
    auto *buttons = new QHBoxLayout;
    // Indexes 0 to 4 are Help, Exit, Back, Next and Finish; refresh enables 1 to 4 from the
    // wizard's button flags by these indexes.
    const char *captions[5] = {"&Help", "E&xit", "&Back", "&Next", "&Finish"};
    buttons->addStretch();
    for (int i = 0; i < 5; ++i) {
        cmdWizard[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdWizard[i]->setObjectName(QStringLiteral("cmdWizard%1").arg(i));
        buttons->addWidget(cmdWizard[i]);
    }
    cmdWizard[0]->hide();
    outer->addLayout(buttons);
    // Exit and Finish call afterStep themselves, so a wizard they mark closed ends the dialog.
    // Back and Next rely on the changed callback, whose refresh also ends with afterStep.
    connect(cmdWizard[1], &QPushButton::clicked, this, [this] {
        m_wizard.Exit();
        afterStep();
    });
    connect(cmdWizard[2], &QPushButton::clicked, this, [this] { m_wizard.Back(); });
    connect(cmdWizard[3], &QPushButton::clicked, this, [this] { m_wizard.Next(); });
    connect(cmdWizard[4], &QPushButton::clicked, this, [this] {
        m_wizard.Finish();
        afterStep();
    });
    // The wizard calls this after its state changes; the first refresh shows the starting page.
    m_wizard.changed = [this] { refresh(); };
    refresh();
}

QWidget *frmPOPWizard::accountPage()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    ddAccountName = named(new QComboBox(page), "ddAccountName");
    ddAccountName->setToolTip(QStringLiteral("Select POP account for processing."));
    txtUserName = named(new QLineEdit(page), "txtUserName");
    txtPassword = named(new QLineEdit(page), "txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPOPHostName = named(new QLineEdit(page), "txtPOPHostName");
    txtPOPHostName->setToolTip(QStringLiteral("The domain address of your POP server, for example pop.example.com"));
    chkRememberPassword = named(new QCheckBox(QStringLiteral("Remember &Password"), page), "chkRememberPassword");
    chkDeleteMailFromServer =
        named(new QCheckBox(QStringLiteral("&Delete Mail From Server"), page), "chkDeleteMailFromServer");
    cmdRemove = named(new QPushButton(QStringLiteral("&Remove"), page), "cmdRemove");
    cmdRemove->setToolTip(QStringLiteral("Remove account entry."));
    cmdAdd = named(new QPushButton(QStringLiteral("&Add This Account"), page), "cmdAdd");
    cmdAdd->setToolTip(QStringLiteral("Add/Update the account information."));
    g->addWidget(new QLabel(QStringLiteral("Account Description:"), page), 0, 0);
    g->addWidget(ddAccountName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("User Name:"), page), 1, 0);
    g->addWidget(txtUserName, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Password:"), page), 2, 0);
    g->addWidget(txtPassword, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("POP Mail Host:"), page), 3, 0);
    g->addWidget(txtPOPHostName, 3, 1);
    g->addWidget(chkRememberPassword, 4, 1);
    g->addWidget(chkDeleteMailFromServer, 5, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cmdRemove);
    row->addWidget(cmdAdd);
    g->addLayout(row, 6, 0, 1, 2);
    g->setRowStretch(7, 1);
    POPAccountPage &a = m_wizard.account;
    // Every account edit goes to the account page model and is followed by refresh, because the
    // model derives the Add caption and the enabled buttons from it. activated, textEdited and
    // clicked fire only for the user's own changes, so refresh setting these widgets does not loop
    // back here.
    connect(ddAccountName, &QComboBox::activated, this, [this, &a](int i) {
        a.selectItem(i);
        refresh();
    });
    connect(txtUserName, &QLineEdit::textEdited, this, [this, &a](const QString &t) {
        a.editUserName(t);
        refresh();
    });
    connect(txtPassword, &QLineEdit::textEdited, this, [this, &a](const QString &t) {
        a.editPassword(t);
        refresh();
    });
    connect(txtPOPHostName, &QLineEdit::textEdited, this, [this, &a](const QString &t) {
        a.editHost(t);
        refresh();
    });
    connect(chkRememberPassword, &QCheckBox::clicked, this, [this, &a](bool c) {
        a.clickRememberPassword(c);
        refresh();
    });
    // This tick is kept on the wizard alone and changes nothing else that is shown, so no refresh
    // follows.
    connect(chkDeleteMailFromServer, &QCheckBox::clicked, this,
            [this](bool c) { m_wizard.chkDeleteMailFromServer = c; });
    connect(cmdAdd, &QPushButton::clicked, this, [this, &a] {
        a.clickAdd();
        refresh();
    });
    connect(cmdRemove, &QPushButton::clicked, this, [this, &a] {
        a.clickRemove();
        refresh();
    });
    return page;
}

QWidget *frmPOPWizard::retrievalPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    const char *texts[3] = {"Obtain &UNDELIVERABLE mail", "Search for mail based on a F&ILTER",
                            "Get A&LL mail (no filtering)"};
    for (int i = 0; i < 3; ++i) {
        optFilterMethod[i] = new QRadioButton(QString::fromLatin1(texts[i]), page);
        optFilterMethod[i]->setObjectName(QStringLiteral("optFilterMethod%1").arg(i));
        v->addWidget(optFilterMethod[i]);
        // The option's index is stored as the filter method; refresh checks the stored one,
        // clamped to 0..2.
        connect(optFilterMethod[i], &QRadioButton::clicked, this, [this, i] { m_wizard.optFilterMethod = i; });
    }
    v->addStretch();
    return page;
}

QWidget *frmPOPWizard::phrasePage()
{
    auto *page = new QWidget(this);
    auto *g = new QGridLayout(page);
    auto *intro = new QLabel(QStringLiteral("Categories enable you to group related search phrases.  Check the phrases "
                                            "and categories to include in the search."),
                             page);
    intro->setWordWrap(true);
    g->addWidget(intro, 0, 0, 1, 2);
    tvSubjectLines = named(new QTreeWidget(page), "tvSubjectLines");
    tvSubjectLines->setHeaderLabel(QStringLiteral("Categories \\ Phrases"));
    tvSubjectLines->setContextMenuPolicy(Qt::CustomContextMenu);
    g->addWidget(tvSubjectLines, 1, 0, 5, 1);
    cmdSubjectAdd = named(new QPushButton(QStringLiteral("New &Phrase"), page), "cmdSubjectAdd");
    cmdSubjectRemove = named(new QPushButton(QStringLiteral("Remove Phra&se"), page), "cmdSubjectRemove");
    cmdAddCatagory = named(new QPushButton(QStringLiteral("New &Category"), page), "cmdAddCatagory");
    cmdDeleteCatagory = named(new QPushButton(QStringLiteral("Remove Ca&tegory"), page), "cmdDeleteCatagory");
    g->addWidget(cmdSubjectAdd, 1, 1);
    g->addWidget(cmdSubjectRemove, 2, 1);
    g->addWidget(cmdAddCatagory, 3, 1);
    g->addWidget(cmdDeleteCatagory, 4, 1);
    SubjectPhraseTree &t = m_wizard.phrases;
    // Wraps a tree step. Afterwards the tree is rebuilt, because the step may add or remove nodes
    // and so shift the indexes the items carry; then the rest of the window is refreshed.
    const auto run = [this](auto step) {
        return [this, step] {
            step();
            fillTree();
            refresh();
        };
    };
    connect(cmdSubjectAdd, &QPushButton::clicked, this, run([&t] { t.NewPhrase(); }));
    connect(cmdSubjectRemove, &QPushButton::clicked, this, run([&t] { t.RemovePhrase(); }));
    connect(cmdAddCatagory, &QPushButton::clicked, this, run([&t] { t.NewCategory(); }));
    connect(cmdDeleteCatagory, &QPushButton::clicked, this, run([&t] { t.RemoveCategory(); }));
    connect(tvSubjectLines, &QTreeWidget::itemChanged, this, [this, &t](QTreeWidgetItem *item) {
        // fillTree and showChecks set ticks themselves, which raises itemChanged; the flag keeps
        // those signals from being written back.
        if (m_refreshing)
            return;
        // A tick may change the ticks of the phrase's category or the
        // category's phrases too.
        t.setChecked(item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked);
        showChecks();
    });
    connect(tvSubjectLines, &QTreeWidget::currentItemChanged, this, [this, &t](QTreeWidgetItem *item) {
        // This also skips the null current item that clearing the tree reports during fillTree,
        // which would otherwise reset the wizard's selection to -1.
        if (m_refreshing)
            return;
        t.selected = item ? item->data(0, Qt::UserRole).toInt() : -1;
        refresh();
    });
    connect(tvSubjectLines, &QWidget::customContextMenuRequested, this, [this, &t, run](const QPoint &at) {
        // The menu is offered only while a node is selected. The request's position is in the
        // viewport's coordinates, so the viewport maps it to the screen.
        if (t.selected < 0)
            return;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("mnuRightMenu"));
        menu.addAction(QStringLiteral("Select All Phrases"), this, run([&t] { t.setAllPhrases(true); }));
        menu.addAction(QStringLiteral("UnSelect All Phrases"), this, run([&t] { t.setAllPhrases(false); }));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Select All Categories"), this, run([&t] { t.setAllCategories(true); }));
        menu.addAction(QStringLiteral("UnSelect All Categories"), this, run([&t] { t.setAllCategories(false); }));
        menu.exec(tvSubjectLines->viewport()->mapToGlobal(at));
    });
    return page;
}

QWidget *frmPOPWizard::usePage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    const char *texts[2] = {"Automatically &update existing mailing list(s)", "&Create a mailing list"};
    chkSaveCreatedList =
        named(new QCheckBox(QStringLiteral("Also &save retrieved addresses in a new list"), page), "chkSaveCreatedList");
    for (int i = 0; i < 2; ++i) {
        optMethod[i] = new QRadioButton(QString::fromLatin1(texts[i]), page);
        optMethod[i]->setObjectName(QStringLiteral("optMethod%1").arg(i));
        // Refresh follows because the save-list tick is enabled only under the first method.
        connect(optMethod[i], &QRadioButton::clicked, this, [this, i] {
            m_wizard.optMethod = i;
            refresh();
        });
    }
    v->addWidget(optMethod[0]);
    auto *indent = new QHBoxLayout;
    indent->addSpacing(24);
    indent->addWidget(chkSaveCreatedList);
    v->addLayout(indent);
    v->addWidget(optMethod[1]);
    v->addStretch();
    connect(chkSaveCreatedList, &QCheckBox::clicked, this, [this](bool c) { m_wizard.chkSaveCreatedList = c; });
    return page;
}

QWidget *frmPOPWizard::listPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    const char *texts[2] = {"A&dding to the following list(s)", "&Removing from the following list(s)"};
    for (int i = 0; i < 2; ++i) {
        optAction[i] = new QRadioButton(QString::fromLatin1(texts[i]), page);
        optAction[i]->setObjectName(QStringLiteral("optAction%1").arg(i));
        v->addWidget(optAction[i]);
        connect(optAction[i], &QRadioButton::clicked, this, [this, i] { m_wizard.optAction = i; });
    }
    lstApplicableLists = named(new QListWidget(page), "lstApplicableLists");
    v->addWidget(lstApplicableLists, 1);
    auto *row = new QHBoxLayout;
    auto *all = named(new QPushButton(QStringLiteral("Select &All"), page), "cmdSelAll");
    auto *none = named(new QPushButton(QStringLiteral("D&eselect All"), page), "cmdDeSelAll");
    row->addWidget(all);
    row->addWidget(none);
    row->addStretch();
    v->addLayout(row);
    // Changes the wizard's ticks, then lets refresh rebuild the list from them.
    const auto setAll = [this](bool on) {
        for (auto &item : m_wizard.lstApplicableLists)
            item.second = on;
        refresh();
    };
    connect(all, &QPushButton::clicked, this, [setAll] { setAll(true); });
    connect(none, &QPushButton::clicked, this, [setAll] { setAll(false); });
    connect(lstApplicableLists, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // Refresh rebuilds this list and sets each tick, which raises itemChanged; the flag skips
        // those signals, and the row check skips items outside the wizard's list.
        const int row = lstApplicableLists->row(item);
        if (!m_refreshing && row >= 0 && row < m_wizard.lstApplicableLists.size())
            m_wizard.lstApplicableLists[row].second = item->checkState() == Qt::Checked;
    });
    return page;
}

QWidget *frmPOPWizard::runPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    lstStatus = named(new QListWidget(page), "lstStatus");
    v->addWidget(lstStatus, 1);
    lblStatus2 = named(new QLabel(page), "lblStatus2");
    v->addWidget(lblStatus2);
    auto *row = new QHBoxLayout;
    cmdBuild = named(new QPushButton(QStringLiteral("&Start"), page), "cmdBuild");
    cmdCancel = named(new QPushButton(QStringLiteral("Sto&p"), page), "cmdCancel");
    row->addStretch();
    row->addWidget(cmdBuild);
    row->addWidget(cmdCancel);
    v->addLayout(row);
    // Start and Stop only call the wizard; what the run reports comes back through the changed
    // callback.
    connect(cmdBuild, &QPushButton::clicked, this, [this] { m_wizard.Start(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { m_wizard.Stop(); });
    return page;
}

void frmPOPWizard::fillTree()
{
    // The flag keeps the itemChanged and currentItemChanged signals raised by clearing and
    // refilling from changing the wizard.
    m_refreshing = true;
    tvSubjectLines->clear();
    QList<QTreeWidgetItem *> items;
    const auto &nodes = m_wizard.phrases.nodes();
    for (int i = 0; i < nodes.size(); ++i) {
        // Categories and nodes without a parent go at the top; a phrase goes under items[parent].
        // The tree must therefore list each parent before its phrases, at a smaller index.
        auto *item = nodes[i].isCategory() || nodes[i].parent < 0 ? new QTreeWidgetItem(tvSubjectLines)
                                                                  : new QTreeWidgetItem(items[nodes[i].parent]);
        item->setText(0, nodes[i].text);
        // The node's index, which the tick and selection handlers read back.
        item->setData(0, Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, m_wizard.phrases.shownChecked(i) ? Qt::Checked : Qt::Unchecked);
        items << item;
    }
    tvSubjectLines->expandAll();
    // Restores the wizard's selection if it is still the index of a node.
    if (m_wizard.phrases.selected >= 0 && m_wizard.phrases.selected < items.size())
        tvSubjectLines->setCurrentItem(items[m_wizard.phrases.selected]);
    m_refreshing = false;
}

void frmPOPWizard::showChecks()
{
    m_refreshing = true;
    const auto &nodes = m_wizard.phrases.nodes();
    // Sets the ticks in place, without clearing and refilling the tree, because one tick may
    // change the ticks of other items.
    for (QTreeWidgetItemIterator it(tvSubjectLines); *it; ++it) {
        const int node = (*it)->data(0, Qt::UserRole).toInt();
        if (node >= 0 && node < nodes.size())
            (*it)->setCheckState(0, m_wizard.phrases.shownChecked(node) ? Qt::Checked : Qt::Unchecked);
    }
    m_refreshing = false;
}

void frmPOPWizard::refresh()
{
    m_refreshing = true;
    POPWizard &w = m_wizard;
    setWindowTitle(w.mstrTitle);
    lblCaption->setText(w.lblCaption);
    // Read before the page is switched, so that the parts below which refill only on entering a
    // page can tell whether this refresh entered one.
    const bool pageChanged = picMainWindow->currentIndex() != w.miCurrentPage - 1;
    picMainWindow->setCurrentIndex(w.miCurrentPage - 1);

    const POPAccountPage &a = w.account;
    // The combo is refilled when its count differs from the model's or on entering a page; a
    // renamed item with an unchanged count shows only after the next page change.
    if (ddAccountName->count() != a.items.size() || pageChanged) {
        ddAccountName->clear();
        ddAccountName->addItems(a.items);
    }
    ddAccountName->setCurrentIndex(a.selected);
    // Each text is set only when it differs, because setText moves the cursor to the end and
    // clears the undo history, which would disturb the user while typing.
    if (txtUserName->text() != a.userName)
        txtUserName->setText(a.userName);
    if (txtPassword->text() != a.password)
        txtPassword->setText(a.password);
    if (txtPOPHostName->text() != a.host)
        txtPOPHostName->setText(a.host);
    chkRememberPassword->setChecked(a.rememberPassword);
    chkDeleteMailFromServer->setChecked(w.chkDeleteMailFromServer);
    cmdAdd->setText(QLatin1Char('&') + a.addCaption);
    cmdAdd->setEnabled(a.addEnabled);
    cmdRemove->setEnabled(a.removeEnabled);

    optFilterMethod[0]->setVisible(w.filterOption0Visible);
    // qBound keeps a stored option outside the range from indexing past the array: a method of 5
    // checks the third option, and -1 checks the first.
    optFilterMethod[qBound(0, w.optFilterMethod, 2)]->setChecked(true);

    // The phrase tree is rebuilt only on entering its page (page 3, index 2), so refreshes while
    // the user works in it keep its items; the tree's own steps rebuild it themselves.
    if (pageChanged && w.miCurrentPage == 3)
        fillTree();
    cmdSubjectAdd->setEnabled(w.phrases.newPhraseEnabled());
    cmdSubjectRemove->setEnabled(w.phrases.removePhraseEnabled());
    cmdAddCatagory->setEnabled(w.phrases.newCategoryEnabled());
    cmdDeleteCatagory->setEnabled(w.phrases.removeCategoryEnabled());

    optMethod[qBound(0, w.optMethod, 1)]->setChecked(true);
    chkSaveCreatedList->setChecked(w.chkSaveCreatedList);
    // The save-list tick applies only to updating existing lists, option 0.
    chkSaveCreatedList->setEnabled(w.optMethod == 0);

    for (QRadioButton *option : optAction)
        option->setVisible(w.actionOptionsVisible);
    optAction[qBound(0, w.optAction, 1)]->setChecked(true);
    // The applicable lists are rebuilt on every refresh; the itemChanged signals this raises are
    // skipped under m_refreshing.
    lstApplicableLists->clear();
    for (const auto &[name, checked] : w.lstApplicableLists) {
        auto *item = new QListWidgetItem(name, lstApplicableLists);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }

    // The status list is refilled only when its count or its last line differs from the wizard's,
    // for example 3 lines shown and 4 held. last() is read only when both counts are equal and
    // above zero. After a refill the list scrolls to the newest line.
    if (lstStatus->count() != w.lstStatus.size() ||
        (lstStatus->count() && lstStatus->item(lstStatus->count() - 1)->text() != w.lstStatus.last())) {
        lstStatus->clear();
        lstStatus->addItems(w.lstStatus);
        lstStatus->scrollToBottom();
    }
    lblStatus2->setText(w.lblStatus2);
    cmdBuild->setEnabled(w.buttons.start);
    cmdCancel->setEnabled(w.buttons.stop);
    cmdWizard[1]->setEnabled(w.buttons.exit);
    cmdWizard[2]->setEnabled(w.buttons.back);
    cmdWizard[3]->setEnabled(w.buttons.next);
    cmdWizard[4]->setEnabled(w.buttons.finish);
    // On the last page Finish is the default button when it is enabled, otherwise Start when that
    // is enabled; on every other page Next is the default, so Enter steps forward.
    const bool lastPage = w.miCurrentPage == POPWizard::miPageCount;
    cmdBuild->setDefault(lastPage && w.buttons.start && !w.buttons.finish);
    cmdWizard[4]->setDefault(lastPage && w.buttons.finish);
    cmdWizard[3]->setDefault(!lastPage);
    // Cleared before hide and afterStep, which may close the window.
    m_refreshing = false;
    if (w.hidden && isVisible())
        hide(); // ends the modal loop once Finish's work returns
    afterStep();
}

void frmPOPWizard::afterStep()
{
    // Queued, so accept runs only after the current handler, and the wizard call that set closed,
    // have returned, not from inside them.
    if (m_wizard.closed)
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

void frmPOPWizard::closeEvent(QCloseEvent *event)
{
    // While the wizard is not closed and Exit is disabled, the close box is refused; once the
    // wizard is closed, the close is accepted.
    if (m_wizard.closed || !m_wizard.buttons.exit) {
        // While the run waits on the server the close box stops it, as Stop
        // does; the window stays to show what the run found.
        if (!m_wizard.closed && m_wizard.buttons.stop)
            m_wizard.Stop();
        event->setAccepted(m_wizard.closed);
        return;
    }
    // The window's own close asks nothing.
    m_wizard.closed = true;
    event->accept();
}

// The Help button stays hidden; F1 opens the page's help topic.
void frmPOPWizard::keyPressEvent(QKeyEvent *event)
{
    // A help context of 0 means no topic, so F1 then falls through to the dialog's own handling.
    if (event->key() == Qt::Key_F1 && m_wizard.helpContext != 0) {
        ShowHelp(QString::number(m_wizard.helpContext), this);
        return;
    }
    // Other keys keep the dialog's handling: Escape calls reject below, and Enter presses the
    // default button.
    QDialog::keyPressEvent(event);
}

void frmPOPWizard::reject()
{
    // Escape is Exit, with its question.
    if (!m_wizard.buttons.exit)
        return;
    // With Exit disabled the key is ignored and the dialog stays open; otherwise afterStep ends
    // the dialog if Exit closed the wizard.
    m_wizard.Exit();
    afterStep();
}
