#include "import/frmdbimportwiz.h"

#include "common/windowfunctionsobject.h"
#include "platform/twips.h"
#include "platform/ui/forms.h"
#include "platform/ui/wizardframe.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>

// A tray of the field map: takes a field name dragged from the field list;
// any mouse button records it as the pressed tray, the right one opens the
// Remove/Cancel menu. It takes the focus too: Enter or Space puts the field
// list's current field in it, Delete empties it, the menu key opens the menu.
class TrayLabel : public QLabel
{
  public:
    std::function<void(const QString &)> dropped;
    std::function<void(const QPoint &, Qt::MouseButton)> pressed;
    std::function<void()> filled;
    std::function<void()> emptied;

    explicit TrayLabel(const QString &name)
    {
        setObjectName(name);
        setAcceptDrops(true);
        setFocusPolicy(Qt::StrongFocus);
        setFrameShape(QFrame::StyledPanel);
        setMinimumHeight(fontMetrics().height() + 8);
        setAutoFillBackground(false);
    }

  protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!event->mimeData()->hasText())
            return;
        highlight(true);
        event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent *) override { highlight(false); }
    void dropEvent(QDropEvent *event) override
    {
        highlight(false);
        if (dropped)
            dropped(event->mimeData()->text());
        event->acceptProposedAction();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        setFocus(Qt::MouseFocusReason);
        if (pressed)
            pressed(event->globalPosition().toPoint(), event->button());
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (filled)
                filled();
            break;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            if (emptied)
                emptied();
            break;
        case Qt::Key_Menu:
            if (pressed)
                pressed(mapToGlobal(rect().bottomLeft()), Qt::RightButton);
            break;
        default:
            QLabel::keyPressEvent(event);
            return;
        }
        event->accept();
    }
    // The focused tray is marked as a list marks its current row.
    void focusInEvent(QFocusEvent *event) override
    {
        QLabel::focusInEvent(event);
        setFrameShape(QFrame::Box);
        setLineWidth(2);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QLabel::focusOutEvent(event);
        setFrameShape(QFrame::StyledPanel);
        setLineWidth(1);
    }

  private:
    void highlight(bool on)
    {
        setAutoFillBackground(on);
        setBackgroundRole(on ? QPalette::Highlight : QPalette::Window);
        setForegroundRole(on ? QPalette::HighlightedText : QPalette::WindowText);
    }
};

namespace {

// A list whose Enter acts on its current row (activation, as a double
// click does) instead of reaching the wizard's default button.
class ActivatingList : public QListWidget
{
  public:
    explicit ActivatingList(const QString &name) { setObjectName(name); }

  protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QListWidget::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            event->accept();
    }
};

// The field list of step 4: a drag carries the field's name as text, which
// is what the trays take.
class FieldList : public ActivatingList
{
  public:
    FieldList()
        : ActivatingList(QStringLiteral("lstFields"))
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

  protected:
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        QMimeData *data = QListWidget::mimeData(items);
        if (data && !items.isEmpty())
            data->setText(items.first()->text());
        return data;
    }
};

constexpr int RefreshIntervalMs = 50;
using Wiz = DBImportWizardController;

QListWidget *namedList(const QString &name)
{
    auto *list = new QListWidget;
    list->setObjectName(name);
    return list;
}

QStringList rowsOf(const QListWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

} // namespace

frmDBImportWiz::frmDBImportWiz(DBImportWizardController &controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setObjectName(QLatin1String(FormNames::DBImportWiz));
    if (parent)
        setWindowIcon(parent->windowIcon());
    const WizardFrame frame =
        buildWizardFrame(*this,
                         {.pictureName = QStringLiteral("Image1"),
                          .iconName = QStringLiteral("document-import"),
                          .headingName = QStringLiteral("lblHeading"),
                          .buttonsAutoDefault = false},
                         {typePage(), filePage(), tablePage(), fieldsPage(), filterPage(), buildPage()},
                         [this](int button) { m_controller.HandleImportWizardButton(button); });
    m_lblHeading = frame.heading;
    m_picMainWindow = frame.pages;
    std::copy(frame.buttons.begin(), frame.buttons.end(), m_cmdWizard);

    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshIntervalMs);
    connect(&m_refresh, &QTimer::timeout, this, &frmDBImportWiz::refresh);
    connect(&m_controller, &Wiz::changed, this, &frmDBImportWiz::scheduleRefresh);
    connect(&m_controller, &Wiz::unloaded, this, [this] { QDialog::done(Accepted); });
    refresh();
    place();
}

frmDBImportWiz::~frmDBImportWiz()
{
    m_controller.setShown(false);
}

QWidget *frmDBImportWiz::typePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrappedLabel(
        QStringLiteral("Use the list box to select the type of data you wish to import into a mailing list.")));
    m_lstDBTypes = namedList(QStringLiteral("lstDBTypes"));
    m_lstDBTypes->addItems(m_controller.lstDBTypes());
    connect(m_lstDBTypes, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_refreshing)
            m_controller.lstDBTypes_Click(row);
    });
    layout->addWidget(m_lstDBTypes, 1);
    return page;
}

QWidget *frmDBImportWiz::filePage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(wrappedLabel(QStringLiteral("Use the Directory and Drive lists to find the database you wish to "
                                                  "extract your mailing list from, then select the file from the "
                                                  "File list.  A double click or Enter opens the highlighted "
                                                  "folder.")),
                      0, 0, 1, 2);
    m_drvSource = new QComboBox;
    m_drvSource->setObjectName(QStringLiteral("drvSource"));
    connect(m_drvSource, &QComboBox::activated, this,
            [this](int index) { m_controller.drvSource_Change(m_drvSource->itemText(index)); });
    // A click or an arrow key highlights a folder; a double click or Enter
    // opens it, and the files and Next follow the opened one.
    m_dirSource = new ActivatingList(QStringLiteral("dirSource"));
    connect(m_dirSource, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { m_controller.dirSource_Click(item->data(Qt::UserRole).toString()); });
    m_filSource = namedList(QStringLiteral("filSource"));
    connect(m_filSource, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_refreshing)
            m_controller.filSource_Click(row);
    });
    connect(m_filSource, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { m_controller.filSource_DblClick(m_filSource->row(item)); });
    m_lblOpenedFolder = wrappedLabel(QString(), QStringLiteral("lblOpenedFolder"));
    auto *left = new QVBoxLayout;
    left->addWidget(m_drvSource);
    left->addWidget(m_dirSource, 1);
    layout->addLayout(left, 1, 0);
    auto *right = new QVBoxLayout;
    right->addWidget(m_lblOpenedFolder);
    right->addWidget(m_filSource, 1);
    layout->addLayout(right, 1, 1);
    m_lblQuickImport = wrappedLabel(QString(), QStringLiteral("lblQuickImport"));
    m_lblQuickLabel = wrappedLabel(QStringLiteral("Records"), QStringLiteral("lblQuickLabel"));
    auto *quick = new QHBoxLayout;
    quick->addWidget(m_lblQuickImport);
    quick->addWidget(m_lblQuickLabel);
    quick->addStretch();
    layout->addLayout(quick, 2, 0, 1, 2);
    layout->setRowStretch(1, 1);
    return page;
}

QWidget *frmDBImportWiz::tablePage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Tables")), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Available fields")), 0, 1);
    // The highlighted table and field are the chosen ones, by click or by key.
    m_lstTables = namedList(QStringLiteral("lstTables"));
    connect(m_lstTables, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_refreshing)
            m_controller.lstTables_Click(row);
    });
    m_lstTableFields = namedList(QStringLiteral("lstTableFields"));
    connect(m_lstTableFields, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_refreshing)
            m_controller.lstTableFields_Click(row);
    });
    layout->addWidget(m_lstTables, 1, 0);
    layout->addWidget(m_lstTableFields, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Field data sample")), 2, 0);
    m_lblFieldSample = wrappedLabel(QString(), QStringLiteral("lblFieldSample"));
    m_lblFieldSample->setFrameShape(QFrame::StyledPanel);
    // A value with no place to break would otherwise widen the window past the screen.
    m_lblFieldSample->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_lblFieldSample, 2, 1);
    m_btnTableView = namedButton(QStringLiteral("btnTableView"), QStringLiteral("&View table"));
    connect(m_btnTableView, &QPushButton::clicked, this, [this] { m_controller.btnTableView_Click(); });
    layout->addWidget(m_btnTableView, 3, 0);
    m_lblCounting = wrappedLabel(QString(), QStringLiteral("lblCounting"));
    m_cmdCancelCount = namedButton(QStringLiteral("cmdCancelCount"), QStringLiteral("Cancel"));
    connect(m_cmdCancelCount, &QPushButton::clicked, this, [this] { m_controller.cmdCancelCount_Click(); });
    auto *counting = new QHBoxLayout;
    counting->addWidget(m_lblCounting, 1);
    counting->addWidget(m_cmdCancelCount);
    layout->addLayout(counting, 4, 0, 1, 2);
    layout->setRowStretch(1, 1);
    return page;
}

QWidget *frmDBImportWiz::fieldsPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(wrappedLabel(QStringLiteral(
                          "Drag a field name from the list on the left and drop it onto one of the trays on the right "
                          "to identify key fields to Plenvox.  Check the box next to any other field you want to "
                          "include in your list.  The Email Field is a requirement.")),
                      0, 0, 1, 3);
    layout->addWidget(wrappedLabel(QStringLiteral("From the keyboard: Enter on a field puts it in the first empty "
                                                  "tray.  Or highlight a field, Tab to a tray and press Enter to put "
                                                  "it there; Delete empties the tray."),
                                   QStringLiteral("lblKeyboardHint")),
                      7, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("Available fields")), 1, 0);
    m_lstFields = new FieldList;
    connect(m_lstFields, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_refreshing)
            m_controller.lstFields_Click(m_lstFields->row(item), item->checkState() == Qt::Checked);
    });
    connect(m_lstFields, &QListWidget::currentRowChanged, this, [this](int row) { m_controller.setCurrentField(row); });
    // A double click or Enter on a field fills the first empty tray: the
    // keyboard's way to the trays.
    connect(m_lstFields, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { m_controller.fillFirstEmptyTray(m_lstFields->row(item)); });
    layout->addWidget(m_lstFields, 2, 0, 5, 1);
    const std::pair<const char *, const char *> trays[] = {{"lblEMail", "Email Address:"},
                                                           {"lblTitle", "Title:"},
                                                           {"lblFirstName", "First Name:"},
                                                           {"lblLastName", "Last Name:"}};
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("SpeedMenu"));
    QAction *remove = menu->addAction(QStringLiteral("&Remove"));
    remove->setObjectName(QStringLiteral("Remove"));
    menu->addAction(QStringLiteral("&Cancel"))->setObjectName(QStringLiteral("Cancel"));
    connect(remove, &QAction::triggered, this, [this] { m_controller.mnuRemove_Click(); });
    for (int i = 0; i < Wiz::TrayCount; ++i) {
        const auto tray = Wiz::Tray(i);
        m_trays[i] = new TrayLabel(QLatin1String(trays[i].first));
        m_trays[i]->dropped = [this, tray](const QString &field) {
            const qsizetype row = rowsOf(m_lstFields).indexOf(field);
            if (row < 0)
                return;
            m_controller.setCurrentField(int(row));
            m_controller.dropOnTray(tray);
        };
        m_trays[i]->pressed = [this, tray, menu](const QPoint &at, Qt::MouseButton button) {
            m_controller.trayMouseDown(tray);
            if (button == Qt::RightButton)
                menu->popup(at);
        };
        m_trays[i]->filled = [this, tray] {
            m_controller.setCurrentField(m_lstFields->currentRow());
            m_controller.dropOnTray(tray);
        };
        m_trays[i]->emptied = [this, tray] {
            m_controller.trayMouseDown(tray);
            m_controller.mnuRemove_Click();
        };
        m_trays[i]->setToolTip(QStringLiteral("Enter puts the highlighted field here; Delete empties the tray."));
        layout->addWidget(new QLabel(QLatin1String(trays[i].second)), 2 + i, 1);
        layout->addWidget(m_trays[i], 2 + i, 2);
    }
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(6, 1); // the trays keep their height below the last one
    // Tab goes from the field list through the trays in their order.
    QWidget::setTabOrder(m_lstFields, m_trays[0]);
    for (int i = 1; i < Wiz::TrayCount; ++i)
        QWidget::setTabOrder(m_trays[i - 1], m_trays[i]);
    return page;
}

QWidget *frmDBImportWiz::filterPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *filter = namedButton(QStringLiteral("cmdFilter"), QStringLiteral("Fil&ter the data..."));
    connect(filter, &QPushButton::clicked, this, [this] { m_controller.cmdFilter_Click(); });
    auto *row = new QHBoxLayout;
    row->addWidget(filter);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(
        wrappedLabel(QStringLiteral("If you wish to import ALL your data, IGNORE this step and just press Next.")));
    layout->addStretch();
    return page;
}

QWidget *frmDBImportWiz::buildPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrappedLabel(QStringLiteral("You are ready to build your new list.  If you wish to interrupt the "
                                                  "process for any reason, the program will save all the records "
                                                  "imported so far.")));
    layout->addLayout(buildActionRow(m_cmdBuild, m_cmdInterrupt));
    connect(m_cmdBuild, &QPushButton::clicked, this, [this] { m_controller.cmdBuild_Click(); });
    connect(m_cmdInterrupt, &QPushButton::clicked, this, [this] { m_controller.cmdInterrupt_Click(); });
    m_lblCounter1 = wrappedLabel(QString(), QStringLiteral("lblCounter1"));
    m_lblRecords = new QLabel(QStringLiteral("Records"));
    auto *counter = new QHBoxLayout;
    counter->addWidget(m_lblCounter1);
    counter->addWidget(m_lblRecords);
    counter->addStretch();
    layout->addLayout(counter);
    m_lblFinishPrompt =
        wrappedLabel(QStringLiteral("Press the FINISH button to view your list"), QStringLiteral("lblFinishPrompt"));
    layout->addWidget(m_lblFinishPrompt);
    layout->addStretch();
    return page;
}

void frmDBImportWiz::place()
{
    resize(std::max(7875 / TwipsPerPixel, sizeHint().width()), std::max(4620 / TwipsPerPixel, sizeHint().height()));
    WindowFunctionsObject::centerform(this);
    if (m_controller.offsetForMailingWizard())
        move(pos() + QPoint(600 / TwipsPerPixel, 875 / TwipsPerPixel));
}

void frmDBImportWiz::scheduleRefresh()
{
    // A build or a count tells its progress often: the window follows it at
    // most every RefreshIntervalMs, but shows at once that a count began.
    const bool countBegun = m_controller.countingRows() && m_cmdCancelCount->isHidden();
    if ((!m_controller.building() && !m_controller.countingRows()) || countBegun)
        refresh();
    else if (!m_refresh.isActive())
        m_refresh.start();
}

void frmDBImportWiz::showRows(QListWidget *list, const QStringList &rows, int current)
{
    if (rowsOf(list) != rows) {
        list->clear();
        list->addItems(rows);
    }
    list->setCurrentRow(current);
}

void frmDBImportWiz::refresh()
{
    m_refreshing = true;
    const Wiz &c = m_controller;
    setWindowTitle(c.caption());
    const int step = c.currentStep();
    m_lblHeading->setText(step == 2 ? c.heading() : QString());
    m_lblHeading->setVisible(step == 2);
    const bool stepChanged = m_picMainWindow->currentIndex() != step - 1;
    m_picMainWindow->setCurrentIndex(step - 1);
    for (int i = 0; i < Wiz::ButtonCount; ++i)
        m_cmdWizard[i]->setEnabled(c.buttonEnabled(Wiz::Button(i)));
    m_cmdWizard[Wiz::Next]->setDefault(!c.finishIsDefault());
    m_cmdWizard[Wiz::Finish]->setDefault(c.finishIsDefault());

    m_lstDBTypes->setCurrentRow(c.sourceType());

    const SourceBrowser &b = c.browser();
    const QStringList drives = b.drives();
    QStringList shownDrives;
    for (int i = 0; i < m_drvSource->count(); ++i)
        shownDrives << m_drvSource->itemText(i);
    if (shownDrives != drives) {
        m_drvSource->clear();
        m_drvSource->addItems(drives);
    }
    m_drvSource->setCurrentIndex(int(drives.indexOf(b.drive())));
    // The highlight stays where the keys put it until another folder opens.
    const QStringList folders = b.folderEntries();
    if (rowsOf(m_dirSource) != folders) {
        m_dirSource->clear();
        for (const QString &folder : folders) {
            auto *item = new QListWidgetItem(QIcon::fromTheme(QStringLiteral("folder")), folder, m_dirSource);
            item->setData(Qt::UserRole, folder);
        }
        m_dirSource->setCurrentRow(int(folders.indexOf(b.path())));
    }
    m_dirSource->setVisible(c.folderListVisible());
    m_lblOpenedFolder->setText(QStringLiteral("Files in ") + b.path());
    showRows(m_filSource, b.files(), b.fileIndex());
    m_filSource->setEnabled(c.fileListEnabled());
    m_filSource->setStyleSheet(c.fileListYellow() ? QStringLiteral("QListWidget { background: #FFFFC0; color: black; }")
                                                  : QString());
    m_lblQuickImport->setText(c.lblQuickImport());
    m_lblQuickImport->setVisible(c.quickLabelsVisible());
    m_lblQuickLabel->setVisible(c.quickLabelsVisible());

    showRows(m_lstTables, c.lstTables(), c.tableIndex());
    showRows(m_lstTableFields, c.lstTableFields(), c.tableFieldIndex());
    m_lblFieldSample->setText(c.lblFieldSample());
    m_btnTableView->setVisible(c.tableViewVisible());
    const bool wasCounting = !m_cmdCancelCount->isHidden();
    m_lblCounting->setText(c.lblCounting());
    m_lblCounting->setVisible(c.countingRows());
    m_cmdCancelCount->setVisible(c.countingRows());
    if (c.countingRows() && !wasCounting)
        m_cmdCancelCount->setFocus();

    if (rowsOf(m_lstFields) != c.lstFields()) {
        m_lstFields->clear();
        m_lstFields->addItems(c.lstFields());
    }
    for (int i = 0; i < m_lstFields->count(); ++i) {
        QListWidgetItem *item = m_lstFields->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        item->setCheckState(c.fieldChecked(i) ? Qt::Checked : Qt::Unchecked);
    }
    for (int i = 0; i < Wiz::TrayCount; ++i)
        m_trays[i]->setText(c.trayCaption(Wiz::Tray(i)));

    m_cmdBuild->setEnabled(c.buildEnabled());
    m_cmdInterrupt->setEnabled(c.interruptEnabled());
    m_lblCounter1->setText(c.lblCounter1());
    m_lblCounter1->setVisible(c.counterVisible());
    m_lblRecords->setVisible(c.counterVisible());
    m_lblFinishPrompt->setVisible(c.finishPromptVisible());
    if (stepChanged)
        focusStep(m_picMainWindow->currentWidget());
    m_refreshing = false;
}

void frmDBImportWiz::focusStep(QWidget *page)
{
    // A new step starts with the keyboard in its first list, else its first
    // control, so the arrow keys work at once.
    QWidget *first = nullptr;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(page) || !w->isEnabled())
            continue;
        if (qobject_cast<QListWidget *>(w)) {
            first = w;
            break;
        }
        if (!first)
            first = w;
    }
    if (first)
        first->setFocus(Qt::TabFocusReason);
}

void frmDBImportWiz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_controller.setShown(true);
    m_controller.activate();
}

void frmDBImportWiz::closeEvent(QCloseEvent *event)
{
    if (m_controller.closed() || m_controller.Form_QueryUnload())
        event->accept();
    else
        event->ignore();
}

void frmDBImportWiz::reject()
{
    close();
}

QString LoadImportWizard()
{
    DBImportWizardController wizard;
    wizard.SQLtext.clear();
    ShowModalWindow(QLatin1String(FormNames::DBImportWiz), wizard.caption(), [&] {
        frmDBImportWiz window(wizard, QApplication::activeWindow());
        window.exec();
        return PromptAnswer{};
    });
    return wizard.strTargetName;
}
