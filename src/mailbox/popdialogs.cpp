/*
 * Builds the two modal dialogs of the POP3 wizard's last step and the free functions that feed
 * them. ConfirmationContent turns the wizard's values into a POPConfirmationContent: which lists
 * are chosen, whether a deletion count shows, and a heading with the count of collected addresses.
 * ShowPOPConfirmation then builds frmPOPConfirmation from that content; the dialog's grid reads
 * the collected addresses straight from the list database. ShowStatus shows a status table,
 * filtered through StatusLines, in frmStatus and returns the caption of the button pressed. Each
 * dialog is built, run and read inside a lambda passed to ShowModalWindow under its form name.
 */
#include "mailbox/popdialogs.h"

#include "common/databasequeries.h"
#include "platform/db/database.h"
#include "platform/twips.h"
#include "platform/ui/forms.h"
#include "platform/ui/modalkeys.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Each summary value sits in a named, read-only line edit, so it can be selected and copied but
// not changed.
QLineEdit *readOnlyBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

// Rows of the confirmation's address grid in view at its smallest.
constexpr int VisibleAddressRows = 10;

// The height that shows the header, that many rows and a scroll bar.
int gridHeightFor(const QTableWidget *grid, int rows)
{
    // Example: with a 24-pixel header, 30-pixel rows, a 16-pixel scroll bar and a 1-pixel frame,
    // 10 rows need 24 + 300 + 16 + 2 = 342 pixels.
    return grid->horizontalHeader()->sizeHint().height() + rows * grid->verticalHeader()->defaultSectionSize() +
           grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * grid->frameWidth();
}

// The collected addresses, ordered by address, for the confirmation's grid.
// The user must see whom they are about to add or remove: each column is as
// wide as its text, and each cell's whole text is its tooltip.
void fillAddressGrid(QTableWidget *grid, const QString &database)
{
    // The columns come from the table itself (SELECT *), so the grid shows whatever fields
    // AddressList holds, under their own names as headers.
    Database db = Database::open(database);
    Recordset rows = db.openRecordset(QStringLiteral("SELECT * FROM AddressList ORDER BY EAddress"));
    const QStringList columns = rows.fieldNames();
    grid->setColumnCount(int(columns.size()));
    grid->setHorizontalHeaderLabels(columns);
    for (; !rows.eof(); rows.moveNext()) {
        const int r = grid->rowCount();
        // Each record becomes a new last row, and every field of it becomes its own item in that
        // row.
        grid->insertRow(r);
        for (int c = 0; c < columns.size(); ++c) {
            auto *item = new QTableWidgetItem(rows.value(columns[c]).toString());
            item->setToolTip(item->text());
            grid->setItem(r, c, item);
        }
    }
    // Runs after every row is in, so each column fits its widest cell and not only its header.
    grid->resizeColumnsToContents();
}

class frmPOPConfirmation : public QDialog
{
  public:
    explicit frmPOPConfirmation(const POPConfirmationContent &c)
    {
        setObjectName(QLatin1String(FormNames::POPConfirmation));
        setWindowTitle(c.title);
        // Sizes are given in twips and divided by TwipsPerPixel. For example, at 15 twips per
        // pixel, 7200 by 6600 becomes 480 by 440 pixels.
        resize(7200 / TwipsPerPixel, 6600 / TwipsPerPixel);
        auto *layout = new QVBoxLayout(this);
        auto *intro = new QLabel(QStringLiteral("Please review the following information and decide if Plenvox should "
                                                "continue with the action or stop it."),
                                 this);
        intro->setWordWrap(true);
        layout->addWidget(intro);

        auto *form = new QGridLayout;
        int row = 0;
        form->addWidget(heading(QStringLiteral("Account Summary"), this), row++, 0, 1, 2);
        form->addWidget(new QLabel(QStringLiteral("Account Username:"), this), row, 0);
        form->addWidget(readOnlyBox(QStringLiteral("txtUserName"), c.userName, this), row++, 1);
        form->addWidget(new QLabel(QStringLiteral("Account Hostname:"), this), row, 0);
        form->addWidget(readOnlyBox(QStringLiteral("txtHostName"), c.host, this), row++, 1);
        form->addWidget(heading(QStringLiteral("List Action Summary"), this), row++, 0, 1, 2);
        form->addWidget(new QLabel(QStringLiteral("Action to Perform:"), this), row, 0);
        form->addWidget(readOnlyBox(QStringLiteral("txtAction"), c.action, this), row++, 1);
        form->addWidget(new QLabel(QStringLiteral("Applicable Lists"), this), row, 0, Qt::AlignTop);
        auto *lists = new QListWidget(this);
        lists->setObjectName(QStringLiteral("lstLists"));
        lists->addItems(c.lists);
        // Caps the chosen-lists box at about 1000 twips so that the address grid below keeps most
        // of the height.
        lists->setMaximumHeight(1000 / TwipsPerPixel);
        form->addWidget(lists, row++, 1);
        form->addWidget(heading(QStringLiteral("Message Deletion Summary"), this), row++, 0, 1, 2);
        form->addWidget(new QLabel(c.messageLabel, this), row, 0);
        auto *count = readOnlyBox(QStringLiteral("txtMessageQueue"), c.messageCount, this);
        count->setAlignment(Qt::AlignRight);
        // When no mail is to be deleted the count is hidden, and the label alone says the server
        // keeps the messages.
        count->setVisible(c.showMessageCount);
        form->addWidget(count, row++, 1);
        // The value column takes all the extra width, so long user and host names show whole.
        form->setColumnStretch(1, 1);
        layout->addLayout(form);

        layout->addWidget(heading(c.addressesHeading, this));
        auto *grid = new QTableWidget(this);
        grid->setObjectName(QStringLiteral("grdPOP"));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        fillAddressGrid(grid, c.listDatabase);
        // The addresses are what the user reviews: the grid shows a good
        // number of them and takes whatever the dialog grows by.
        grid->setMinimumHeight(gridHeightFor(grid, VisibleAddressRows));
        layout->addWidget(grid, 1);

        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cont = new QPushButton(QStringLiteral("&Continue"), this);
        cont->setObjectName(QStringLiteral("cmdContinue"));
        // Continue changes the lists and deletes the mail from the server.
        actOnlyOnKeysPressedAfresh(cont);
        auto *stop = new QPushButton(QStringLiteral("&Stop"), this);
        stop->setObjectName(QStringLiteral("cmdStop"));
        buttons->addWidget(cont);
        buttons->addWidget(stop);
        layout->addLayout(buttons);
        // Continue accepts and Stop rejects; ShowPOPConfirmation maps only Accepted to going on.
        connect(cont, &QPushButton::clicked, this, &QDialog::accept);
        connect(stop, &QPushButton::clicked, this, &QDialog::reject);
        // Runs last, once every widget is in the layout, so sizeHint counts them all. The dialog
        // only grows from its starting size and never shrinks below it.
        resize(std::max(width(), wideEnoughFor(grid)), std::max(height(), sizeHint().height()));
    }

  private:
    // The dialog's width that shows every column of the grid whole, as far
    // as the screen allows.
    int wideEnoughFor(const QTableWidget *grid) const
    {
        // Example: a 40-pixel row header, frame edges of 2, a 16-pixel scroll bar, 500 pixels of
        // columns and margins of 11 on each side give 580, capped at nine tenths of the available
        // screen width.
        int columns = grid->verticalHeader()->sizeHint().width() + 2 * grid->frameWidth() +
                      grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (int c = 0; c < grid->columnCount(); ++c)
            columns += grid->columnWidth(c);
        const QMargins margins = layout()->contentsMargins();
        const int wanted = columns + margins.left() + margins.right();
        // A dialog with no screen yet gets the full wanted width, uncapped.
        return screen() ? std::min(wanted, screen()->availableGeometry().width() * 9 / 10) : wanted;
    }
};

class frmStatus : public QDialog
{
  public:
    frmStatus(const StatusTable &table, const QString &caption, const QStringList &buttonCaptions, bool allowSort)
    {
        setObjectName(QLatin1String(FormNames::Status));
        setWindowTitle(caption);
        resize(6000 / TwipsPerPixel, 3600 / TwipsPerPixel);
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(QStringLiteral("POP Action Summary"), this);
        label->setObjectName(QStringLiteral("lblCaption"));
        layout->addWidget(label);
        auto *view = new QTreeWidget(this);
        view->setObjectName(QStringLiteral("lvStatus"));
        view->setRootIsDecorated(false);
        // Row 0 of the table supplies the headers; the later rows pass through StatusLines, so
        // lines with an empty first cell never appear.
        view->setHeaderLabels(table.value(0));
        for (const QStringList &line : StatusLines(table))
            view->addTopLevelItem(new QTreeWidgetItem(line));
        for (int c = 0; c < view->columnCount(); ++c)
            view->resizeColumnToContents(c);
        view->setSortingEnabled(allowSort);
        if (allowSort)
            view->sortByColumn(-1, Qt::AscendingOrder);
        layout->addWidget(view, 1);
        auto *row = new QHBoxLayout;
        row->addStretch();
        for (int i = 0; i < buttonCaptions.size(); ++i) {
            // An empty caption leaves no button, but numbering follows the caption's position; for
            // example, only sB3 given yields a single button named cmdButton3.
            if (buttonCaptions[i].isEmpty())
                continue;
            auto *button = new QPushButton(buttonCaptions[i], this);
            button->setObjectName(QStringLiteral("cmdButton%1").arg(i + 1));
            // Records the caption rather than the index, which is what ShowStatus returns; closing
            // the window leaves pressed empty.
            connect(button, &QPushButton::clicked, this, [this, caption = buttonCaptions[i]] {
                pressed = caption;
                accept();
            });
            row->addWidget(button);
        }
        layout->addLayout(row);
    }
    QString pressed;
};

} // namespace

POPConfirmationContent ConfirmationContent(const QString &sTitle, const QString &sUName, const QString &sHost,
                                           bool bDeleteFromServer, int iMessageQueue, const QString &sAction,
                                           const ApplicableLists &sApplicable, const QString &sDBName, int iWizardType)
{
    POPConfirmationContent c;
    c.title = sTitle;
    c.userName = sUName;
    c.host = sHost;
    // Wizard types 1 and 2 each get their own help topic, and any other value takes the third.
    c.helpContext = iWizardType == 1 ? 75 : iWizardType == 2 ? 84 : 61;
    c.showMessageCount = bDeleteFromServer;
    c.messageLabel = bDeleteFromServer ? QStringLiteral("Number of messages to be deleted from your server:")
                                       : QStringLiteral("Messages will not be deleted from the server.");
    // The count is filled only when messages will be deleted, which matches the box being hidden
    // otherwise.
    c.messageCount = bDeleteFromServer ? QString::number(iMessageQueue) : QString();
    c.action = sAction;
    // An empty first name is the placeholder row that FillApplicableLists leaves when no lists
    // exist, and it shows as None Selected. Otherwise only rows whose column 1 reads True, in any
    // case, are listed, so with none chosen the list stays empty.
    if (!sApplicable.value(0).value(0).isEmpty()) {
        for (const QStringList &row : sApplicable)
            if (row.value(1).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                c.lists << row.value(0);
    } else {
        c.lists << QStringLiteral("None Selected");
    }
    // Counted with CountRecords over AddressList's EAddress in the collected database, which is
    // the same table the grid shows.
    c.addressesHeading =
        QStringLiteral(" Unique e-mail addresses found:  ") +
        QString::number(CountRecords(sDBName, QStringLiteral("AddressList"), QStringLiteral("EAddress")));
    c.listDatabase = sDBName;
    return c;
}

bool ShowPOPConfirmation(const QString &sTitle, const QString &sUName, const QString &sHost, bool bDeleteFromServer,
                         int iMessageQueue, const QString &sAction, const ApplicableLists &sApplicable,
                         const QString &sDBName, int iWizardType)
{
    const POPConfirmationContent content = ConfirmationContent(sTitle, sUName, sHost, bDeleteFromServer, iMessageQueue,
                                                               sAction, sApplicable, sDBName, iWizardType);
    const PromptAnswer answer = ShowModalWindow(QLatin1String(FormNames::POPConfirmation), sTitle, [&content] {
        frmPOPConfirmation dialog(content);
        // Only Continue goes on: closing the window is Stop.
        PromptAnswer a;
        a.button = dialog.exec() == QDialog::Accepted ? vbOK : vbCancel;
        return a;
    });
    // Any answer except vbCancel continues; the lambda gives vbOK only when the dialog was
    // accepted by Continue.
    return answer.button != vbCancel;
}

StatusTable StatusLines(const StatusTable &statusgrid)
{
    StatusTable lines;
    // Starts at 1 to skip the headers. Example: {{List Name, Added}, {a, 3}, {"", ""}} yields only
    // {a, 3}.
    for (qsizetype i = 1; i < statusgrid.size(); ++i)
        if (!statusgrid[i].value(0).isEmpty())
            lines << statusgrid[i];
    return lines;
}

QString ShowStatus(const StatusTable &statusgrid, const QString &sCaption, const QString &sB1, const QString &sB2,
                   const QString &sB3, bool bAllowSort, int iWizardType)
{
    Q_UNUSED(iWizardType); // selects the next showing's help topic only
    const PromptAnswer answer = ShowModalWindow(QLatin1String(FormNames::Status), sCaption, [&] {
        frmStatus dialog(statusgrid, sCaption, {sB1, sB2, sB3}, bAllowSort);
        dialog.exec();
        PromptAnswer a;
        a.text = dialog.pressed;
        return a;
    });
    // The text is the caption stored by the button's handler, or empty when the window was closed.
    return answer.text;
}
