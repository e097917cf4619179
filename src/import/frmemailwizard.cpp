/*
 * Builds and drives the address-extraction wizard's dialog as a view over EmailWizardController:
 * four pages inside a wizard frame, whose buttons, options, file list and build controls forward
 * each user action to a controller method. The controller's changed signal leads to refresh, which
 * rereads every displayed value from the controller, either at once or, while a build runs,
 * through a single-shot 50 ms timer. Closing goes through closeEvent and the controller's unload
 * check, and the controller's unloaded signal ends the modal loop. LoadWizModal runs the dialog
 * through the modal-window seam and then returns the controller's result.
 */
#include "import/frmemailwizard.h"

#include "common/windowfunctionsobject.h"
#include "platform/twips.h"
#include "platform/ui/forms.h"
#include "platform/ui/wizardframe.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Throttle period for redraws while a build is running; scheduleRefresh starts the timer with it.
constexpr int RefreshIntervalMs = 50;

// Creates a radio button with the given object name and caption; the caller adds it to a button
// group, which assigns its id.
QRadioButton *namedOption(const QString &name, const QString &caption)
{
    auto *option = new QRadioButton(caption);
    option->setObjectName(name);
    return option;
}

// Checks the button with the id, or none; an exclusive group cannot uncheck
// its last button by itself.
void showChoice(QButtonGroup *group, int id)
{
    // Id -1 matches no button here, since the type group uses ids 0 and 1, so passing it clears
    // the whole group; exclusivity is off only for the loop and is restored afterwards.
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(group->id(button) == id);
    group->setExclusive(true);
}

} // namespace

// The four page builders run as arguments before buildWizardFrame is called, so every member
// widget they create exists before refresh reads them. A wizard button press arrives as its index
// and is cast to EmailWizardController::Button, so the frame's button order has to match that
// enum.
frmEmailWizard::frmEmailWizard(EmailWizardController &controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
{
    setObjectName(QLatin1String(FormNames::EmailWizard));
    if (parent)
        setWindowIcon(parent->windowIcon());
    const WizardFrame frame = buildWizardFrame(
        *this,
        {.pictureName = QStringLiteral("imgDecoration"),
         .iconName = QStringLiteral("mail-folder-inbox"),
         .headingName = QStringLiteral("lblCaption")},
        {introPage(), filesPage(), namesPage(), buildPage()},
        [this](int button) { m_controller.cmdWizard_Click(EmailWizardController::Button(button)); });
    m_lblCaption = frame.heading;
    m_picMainWindow = frame.pages;
    std::copy(frame.buttons.begin(), frame.buttons.end(), m_cmdWizard);

    // Single-shot means one timeout per start, so a burst of changes during a build yields one
    // redraw per interval rather than one per change.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshIntervalMs);
    connect(&m_refresh, &QTimer::timeout, this, &frmEmailWizard::refresh);
    connect(&m_controller, &EmailWizardController::changed, this, &frmEmailWizard::scheduleRefresh);
    // The controller's unload ends the modal loop with Accepted, whatever page is showing.
    connect(&m_controller, &EmailWizardController::unloaded, this, [this] { QDialog::done(Accepted); });
    // Refresh runs before place, so titles, labels and the current page are already set when place
    // measures sizeHint.
    refresh();
    place();
}

QWidget *frmEmailWizard::introPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrappedLabel(QStringLiteral("This wizard will walk you through importing email addresses from "
                                                  "mailbox or free-form text files. To begin, click Next."),
                                   QStringLiteral("lblP1N2")));
    layout->addStretch();
    return page;
}

QWidget *frmEmailWizard::filesPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    m_types = new QButtonGroup(page);
    m_optMailBox = namedOption(QStringLiteral("optMailBox"), QStringLiteral("&Mailbox file"));
    m_optAscii = namedOption(QStringLiteral("optAscii"), QStringLiteral("&Text file"));
    // Ids 0 and 1 are the values refresh maps optMailBox and optAscii to when it redraws the
    // choice.
    m_types->addButton(m_optMailBox, 0);
    m_types->addButton(m_optAscii, 1);
    connect(m_optMailBox, &QRadioButton::clicked, this, [this] { m_controller.setOptMailBox(true); });
    connect(m_optAscii, &QRadioButton::clicked, this, [this] { m_controller.setOptAscii(true); });
    layout->addWidget(m_optMailBox, 0, 0);
    layout->addWidget(wrappedLabel(QStringLiteral(
                          "EXTRACT addresses from generic mailbox files such as used by Eudora and Netscape.")),
                      0, 1);
    layout->addWidget(m_optAscii, 1, 0);
    layout->addWidget(wrappedLabel(QStringLiteral("IMPORT or extract Email addresses from any free-form text file, "
                                                  "including HTML files.")),
                      1, 1);

    auto *select = namedButton(QStringLiteral("cmdSelect"), QStringLiteral("&Select file..."));
    connect(select, &QPushButton::clicked, this, [this] { m_controller.cmdSelect_Click(); });
    m_lstSelected = new QListWidget;
    m_lstSelected->setObjectName(QStringLiteral("lstSelected"));
    WindowFunctionsObject::lbsetHorizontalScrollExtent(m_lstSelected, 800);
    // A pick by mouse or by the arrow keys; the view's own redraws are not picks.
    connect(m_lstSelected, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means there is no current item, as after the list is emptied, and is not passed
        // on as a pick.
        if (row >= 0)
            m_controller.lstSelected_Click(row);
    });

    auto *fileButtons = new QVBoxLayout;
    fileButtons->addWidget(select);
    // Each remaining file button is a name, a caption and a controller member; the lambda copies
    // its own member pointer, so each button still calls its own handler after the loop ends.
    struct Action
    {
        const char *name;
        const char *caption;
        void (EmailWizardController::*click)();
    };
    const Action actions[] = {{"cmdViewFile", "&View...", &EmailWizardController::cmdViewFile_Click},
                              {"cmdRemoveFile", "&Remove", &EmailWizardController::cmdRemoveFile_Click},
                              {"cmdSrcOptions", "&Options", &EmailWizardController::cmdSrcOptions_Click}};
    for (const Action &action : actions) {
        auto *button = namedButton(QLatin1String(action.name), QLatin1String(action.caption));
        fileButtons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, click = action.click] { (m_controller.*click)(); });
    }
    fileButtons->addStretch();
    // The file list spans the two left columns of row 2 with the button column to its right;
    // column 1 and row 2 take the spare space.
    layout->addWidget(m_lstSelected, 2, 0, 1, 2);
    layout->addLayout(fileButtons, 2, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    return page;
}

QWidget *frmEmailWizard::namesPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrappedLabel(QStringLiteral("Plenvox can extract names that are connected to email addresses "
                                                  "in your mailbox files, for instance: "
                                                  "\"Smith, John\" <john.smith@example.com>")));
    layout->addWidget(wrappedLabel(
        QStringLiteral("Plenvox can also try to find name information in free-form text files, but may give "
                       "inconsistent results because this type of file is not structured.  For free-form text "
                       "files, either select the first option to check and correct name information, or disable "
                       "name extraction.")));
    m_names = new QButtonGroup(page);
    const std::pair<const char *, const char *> options[] = {
        {"optExtractAskMe", "Extract first and last names -- &ask me when ambiguous."},
        {"optExtractGuess", "Extract names with program's best &guess -- don't ask me."},
        {"optExtractNoNames", "&Disable name checking -- Slightly faster"}};
    // Ids count upward from AskMe in the order of the options, so this order must follow
    // NameOption; idClicked casts the id straight back to NameOption and refresh checks a button
    // by the same id.
    int id = EmailWizardController::AskMe;
    for (const auto &[name, caption] : options) {
        QRadioButton *option = namedOption(QLatin1String(name), QLatin1String(caption));
        m_names->addButton(option, id++);
        layout->addWidget(option);
    }
    connect(m_names, &QButtonGroup::idClicked, this,
            [this](int option) { m_controller.setNameOption(EmailWizardController::NameOption(option)); });
    layout->addStretch();
    return page;
}

QWidget *frmEmailWizard::buildPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(wrappedLabel(QStringLiteral("Click Build List to extract addresses and build your new mailing "
                                                  "list.  If you click Interrupt, Plenvox will stop extraction and "
                                                  "save all the addresses extracted so far.")));
    layout->addLayout(buildActionRow(m_cmdBuild, m_cmdInterrupt));
    connect(m_cmdBuild, &QPushButton::clicked, this, [this] { m_controller.cmdBuild_Click(); });
    connect(m_cmdInterrupt, &QPushButton::clicked, this, [this] { m_controller.cmdInterrupt_Click(); });
    auto *progress = new QGridLayout;
    // The four labels fill a 2 by 2 grid row by row: i / 2 is the row and i % 2 the column, so i =
    // 3 (lblCounter2) lands in row 1, column 1; refresh fills them in this same order.
    const char *names[] = {"lblLines", "lblCounter1", "lblAddrs", "lblCounter2"};
    for (int i = 0; i < 4; ++i) {
        m_progress[i] = wrappedLabel(QString(), QLatin1String(names[i]));
        progress->addWidget(m_progress[i], i / 2, i % 2);
    }
    progress->setColumnStretch(0, 1);
    layout->addLayout(progress);
    layout->addStretch();
    return page;
}

void frmEmailWizard::place()
{
    // The window is at least 7875 by 4620 twips, converted to pixels by integer division, or
    // larger if its contents need it; at 15 twips per pixel that minimum is 525 by 308.
    resize(std::max(7875 / TwipsPerPixel, sizeHint().width()), std::max(4620 / TwipsPerPixel, sizeHint().height()));
    WindowFunctionsObject::centerform(this);
    // When the controller asks for it, the centred window is shifted right and down by 600 and 875
    // twips, which is 40 and 58 pixels at 15 twips per pixel.
    if (m_controller.offsetForMailingWizard())
        move(pos() + QPoint(600 / TwipsPerPixel, 875 / TwipsPerPixel));
}

// While the timer is pending, further changes are absorbed, and the single redraw that follows
// reads the controller's latest state.
void frmEmailWizard::scheduleRefresh()
{
    // A build changes the counters for every line and row: redraw at most
    // every RefreshIntervalMs then; otherwise at once.
    if (!m_controller.building())
        refresh();
    else if (!m_refresh.isActive())
        m_refresh.start();
}

void frmEmailWizard::refresh()
{
    const EmailWizardController &c = m_controller;
    setWindowTitle(c.caption());
    m_lblCaption->setText(c.pageTitle());
    // The controller numbers pages from 1 and the stack from 0, so page 1 shows stack index 0.
    m_picMainWindow->setCurrentIndex(c.currentPage() - 1);
    // Focus moves only when the page changes, so redraws during a build do not pull focus away
    // from where the user put it; m_focusedPage starts at 0, below the first page number, so the
    // first refresh sets focus.
    if (m_focusedPage != c.currentPage()) {
        // Enter goes on to the next step, or builds on the last one.
        m_focusedPage = c.currentPage();
        (c.buildIsDefault() ? m_cmdBuild : m_cmdWizard[EmailWizardController::Next])->setFocus();
    }
    for (int i = 0; i < EmailWizardController::ButtonCount; ++i)
        m_cmdWizard[i]->setEnabled(c.buttonEnabled(EmailWizardController::Button(i)));
    // Exactly one of Next and Build is the default button, so Enter triggers whichever
    // buildIsDefault picks.
    m_cmdWizard[EmailWizardController::Next]->setDefault(!c.buildIsDefault());
    m_cmdBuild->setDefault(c.buildIsDefault());

    // With neither type set, -1 is passed and both options show unchecked.
    showChoice(m_types, c.optMailBox() ? 0 : c.optAscii() ? 1 : -1);
    // The list is rebuilt only when its texts differ from the controller's, so an unchanged list
    // keeps its scroll position through frequent redraws.
    QStringList shown;
    for (int i = 0; i < m_lstSelected->count(); ++i)
        shown << m_lstSelected->item(i)->text();
    {
        // Signals are blocked so that clearing, refilling and setCurrentRow emit no
        // currentRowChanged, which would otherwise call lstSelected_Click back into the
        // controller.
        const QSignalBlocker quiet(m_lstSelected);
        if (shown != c.lstSelected()) {
            m_lstSelected->clear();
            m_lstSelected->addItems(c.lstSelected());
        }
        m_lstSelected->setCurrentRow(c.selectedIndex());
    }
    showChoice(m_names, c.nameOption());

    m_cmdBuild->setEnabled(c.buildEnabled());
    m_cmdInterrupt->setEnabled(c.interruptEnabled());
    const QString texts[] = {c.lblLines(), c.lblCounter1(), c.lblAddrs(), c.lblCounter2()};
    for (int i = 0; i < 4; ++i) {
        m_progress[i]->setText(texts[i]);
        // All four progress labels are shown or hidden together.
        m_progress[i]->setVisible(c.progressVisible());
    }
}

void frmEmailWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // activate runs only after the base class has shown the window.
    m_controller.activate();
}

void frmEmailWizard::closeEvent(QCloseEvent *event)
{
    // Once the controller reports itself closed, the close goes through without asking again;
    // otherwise Form_QueryUnload decides, and ignoring the event keeps the window open.
    if (m_controller.closed() || m_controller.Form_QueryUnload())
        event->accept();
    else
        event->ignore();
}

void frmEmailWizard::reject()
{
    // Escape becomes a close, so it passes the same check as the close box instead of QDialog's
    // direct rejection.
    close();
}

// The dialog lives on the stack inside the callback and is parented to the active window; the
// seam's answer is discarded, and the result is read from the controller after the seam returns.
QString LoadWizModal(EmailWizardController &wizard)
{
    ShowModalWindow(QLatin1String(FormNames::EmailWizard), wizard.caption(), [&] {
        frmEmailWizard window(wizard, QApplication::activeWindow());
        window.exec();
        return PromptAnswer{};
    });
    return wizard.result();
}
