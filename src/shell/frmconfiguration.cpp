/*
 * Builds the options dialog as five tabs whose controls write each change straight into an
 * OptionsController. The controller is made from the settings, the settings file and the current
 * start-with-console choice. OK asks the controller for an outcome, which may show a message,
 * bring a refused box forward with its text selected, and close the dialog. About ends exec() with
 * AboutRequested, so showOptions can show the splash screen and run the same dialog again. After
 * the dialog, showOptions copies the start-with-console choice back to the main window when some
 * OK kept the settings.
 */
#include "shell/frmconfiguration.h"

#include "shell/applicationsettings.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "shell/splashscreen.h"

#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Help topic number, passed as text to ShowHelp when F1 is pressed.
constexpr int kHelpTopic = 31;

QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// A tab holding one frame with the given caption.
QWidget *framedTab(const QString &caption, QLayout *content)
{
    auto *frame = new QGroupBox(caption);
    // The frame takes the layout, and the stretch keeps the frame at the top of the tab.
    frame->setLayout(content);
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(frame);
    layout->addStretch();
    return tab;
}

// A box with its name and, where one is given, the most characters it takes.
QLineEdit *named(QLineEdit *box, const char *name, int maxLength = 0)
{
    box->setObjectName(QLatin1String(name));
    // A length of 0 or less leaves the box's own limit in place.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

void setWhiteOrGrey(QWidget *control, bool enabled)
{
    QPalette palette = control->palette();
    // The base colour follows the enabled state, white or grey, set together with setEnabled.
    palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : QColor(192, 192, 192));
    control->setPalette(palette);
    control->setEnabled(enabled);
}

} // namespace

frmConfiguration::frmConfiguration(ApplicationSettings &settings, SettingsFile &file, bool startPVCentral,
                                   QWidget *parent)
    : QDialog(parent)
    , m_controller(settings, file, startPVCentral)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QLatin1String(FormNames::Configuration));
    setWindowTitle(QStringLiteral("Plenvox Options"));
    if (parent)
        setWindowIcon(parent->windowIcon());
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    m_tabs->setUsesScrollButtons(false); // every tab in sight
    // The tab builders create the member controls, so they must run before the final setFocus,
    // which uses m_smtpServer.
    m_tabs->addTab(mailServerTab(), QStringLiteral("Mail Server Defaults"));
    m_tabs->addTab(displayTab(), QStringLiteral("&Display Preferences"));
    m_tabs->addTab(sendSettingsTab(), QStringLiteral("Send Settings"));
    m_tabs->addTab(wordWrapTab(), QStringLiteral("Word Wrap"));
    m_tabs->addTab(textOnlyTab(), QStringLiteral("Text Only Mail"));
    m_tabs->setCurrentIndex(0);

    auto *heading = new QLabel(QStringLiteral("Plenvox Options"));
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    heading->setFont(big);

    auto *about = new QPushButton(QStringLiteral("About Plenvox"));
    about->setObjectName(QStringLiteral("cmdAbout"));
    auto *okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setObjectName(QStringLiteral("OKBtn"));
    okButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(about, &QPushButton::clicked, this, &frmConfiguration::cmdAbout_Click);
    connect(okButton, &QPushButton::clicked, this, &frmConfiguration::OKBtn_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(about);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 anywhere in the dialog opens the help topic, with the dialog as owner.
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(QString::number(kHelpTopic), this); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    // The first keys typed go to the first box of the first tab.
    m_smtpServer->setFocus();
}

QWidget *frmConfiguration::mailServerTab()
{
    // Each box starts from the controller's value, and every change writes back at once, so the
    // controller holds what the boxes show.
    m_smtpServer = named(new QLineEdit(m_controller.smtpServer), "SmtpServer", 200);
    // No length limit: any port the settings hold shows whole, and OK
    // refuses one out of range rather than a cut one being stored.
    m_smtpPort = named(new QLineEdit(m_controller.smtpPort), "SmtpPort");
    m_smtpPort->setMaximumWidth(60);
    connect(m_smtpServer, &QLineEdit::textChanged, this, [this](const QString &t) { m_controller.smtpServer = t; });
    connect(m_smtpPort, &QLineEdit::textChanged, this, [this](const QString &t) { m_controller.smtpPort = t; });
    auto *server = new QLabel(QStringLiteral("&SMTP Server:"));
    // The buddy lets the label's mnemonic move focus to the box.
    server->setBuddy(m_smtpServer);
    auto *port = new QLabel(QStringLiteral("SMTP Po&rt:"));
    port->setBuddy(m_smtpPort);
    auto *grid = new QVBoxLayout;
    grid->addWidget(server);
    grid->addWidget(m_smtpServer);
    grid->addWidget(port);
    grid->addWidget(m_smtpPort);
    grid->addWidget(note(QStringLiteral(
        "Specify the usual domain for your SMTP mail server.  (This domain can be overridden in the Mail Delivery "
        "Options, allowing you to easily send mailings through multiple servers.)  Most SMTP servers use port 25.")));
    return framedTab(QStringLiteral("Default Mail Server"), grid);
}

QWidget *frmConfiguration::displayTab()
{
    m_chkPVCentral = new QCheckBox(QStringLiteral("Start program with Plenvox &Central open"));
    m_chkPVCentral->setObjectName(QStringLiteral("chkPVCentral"));
    m_chkPVCentral->setChecked(m_controller.startWithConsole);
    connect(m_chkPVCentral, &QCheckBox::toggled, this, [this](bool on) { m_controller.startWithConsole = on; });
    auto *box = new QVBoxLayout;
    box->addWidget(note(QStringLiteral("You can specify how Plenvox opens some of its windows by default.")));
    box->addWidget(m_chkPVCentral);
    return framedTab(QStringLiteral("Display Preferences"), box);
}

QWidget *frmConfiguration::sendSettingsTab()
{
    m_chkFROMUseBracket = new QCheckBox(QStringLiteral("Use \"<  >\" around address in &FROM:"));
    m_chkFROMUseBracket->setObjectName(QStringLiteral("chkFROMUseBracket"));
    m_chkFROMUseBracket->setChecked(m_controller.fromUseBracket);
    m_chkRCPTUseBracket = new QCheckBox(QStringLiteral("Use \"<  >\" around address in RCP&T TO:"));
    m_chkRCPTUseBracket->setObjectName(QStringLiteral("chkRCPTUseBracket"));
    m_chkRCPTUseBracket->setChecked(m_controller.rcptUseBracket);
    connect(m_chkFROMUseBracket, &QCheckBox::toggled, this, [this](bool on) { m_controller.fromUseBracket = on; });
    connect(m_chkRCPTUseBracket, &QCheckBox::toggled, this, [this](bool on) { m_controller.rcptUseBracket = on; });
    auto *box = new QVBoxLayout;
    box->addWidget(m_chkFROMUseBracket);
    box->addWidget(note(QStringLiteral(
        "Some SMTP servers do not accept the FROM: address inside angle brackets.  Leave this option off when the "
        "FROM: address holds a person's name as well as the address.")));
    box->addSpacing(8);
    box->addWidget(m_chkRCPTUseBracket);
    box->addWidget(note(QStringLiteral(
        "Some SMTP servers require the RCPT TO: address inside angle brackets and refuse it without them.")));
    return framedTab(QStringLiteral("Occasionally Useful Settings"), box);
}

QWidget *frmConfiguration::wordWrapTab()
{
    // At most 5 characters; the event filter also swallows characters the controller does not
    // accept.
    m_txtWordWrap = named(new QLineEdit, "txtWordWrap", 5);
    m_txtWordWrap->setMaximumWidth(60);
    m_txtWordWrap->installEventFilter(this);
    m_updnWordWrap = new QScrollBar(Qt::Vertical);
    m_updnWordWrap->setObjectName(QStringLiteral("updnWordWrap"));
    m_updnWordWrap->setRange(OptionsController::WordWrapMinimum, OptionsController::WordWrapMaximum);
    // Inverting both controls and appearance makes the upper arrow raise the value, as on a
    // spinner.
    m_updnWordWrap->setInvertedControls(true);
    m_updnWordWrap->setInvertedAppearance(true); // the upper arrow counts up
    m_updnWordWrap->setFixedHeight(m_txtWordWrap->sizeHint().height());
    // textEdited fires only for the user's typing, not for setText in showWordWrap, so syncing
    // never loops back here. The controller's answer decides whether the box text is then
    // selected.
    connect(m_txtWordWrap, &QLineEdit::textEdited, this, [this](const QString &text) {
        showWordWrap(m_controller.wordWrapTextChanged(text));
    });
    connect(m_updnWordWrap, &QScrollBar::valueChanged, this, [this](int value) {
        // Set while showWordWrap moves the scroll bar, so that move is not taken as the user's.
        if (m_syncing)
            return;
        // A move by the user sets the controller's value, and the box is then refreshed from it
        // without selecting.
        m_controller.setSpinnerValue(value);
        showWordWrap(false);
    });
    // Shows the starting value in both controls without selecting.
    showWordWrap(false);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Automatically wrap text at")));
    row->addWidget(m_txtWordWrap);
    row->addWidget(m_updnWordWrap);
    row->addStretch();
    auto *box = new QVBoxLayout;
    box->addLayout(row);
    box->addWidget(note(QStringLiteral("characters, when sending and previewing.  This only applies to Plain Text "
                                       "messages, it does not apply to HTML messages.")));
    box->addWidget(note(QStringLiteral("To turn off word wrap enter 0 in the above value.")));
    return framedTab(QStringLiteral("Message Word Wrap"), box);
}

QWidget *frmConfiguration::textOnlyTab()
{
    m_optTextOnly[0] = new QRadioButton(QStringLiteral("Send all mail with the settings specified in the &Message "
                                                       "Editor."));
    m_optTextOnly[1] = new QRadioButton(QStringLiteral("Send &only Text Messages to people with the following "
                                                       "domains."));
    for (int i = 0; i < 2; ++i)
        m_optTextOnly[i]->setObjectName(QStringLiteral("optTextOnly_%1").arg(i));
    // Only the second button is connected; checking the first unchecks it, which sends false.
    m_optTextOnly[m_controller.textOnly ? 1 : 0]->setChecked(true);
    connect(m_optTextOnly[1], &QRadioButton::toggled, this, [this](bool on) {
        m_controller.textOnly = on;
        showDomainControls();
    });
    m_txtDomain = named(new QLineEdit, "txtDomain", 255);
    connect(m_txtDomain, &QLineEdit::textChanged, this, [this](const QString &t) { m_controller.domainText = t; });
    m_cmdAdd = new QPushButton(QStringLiteral("&Add"));
    m_cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    m_cmdRemove = new QPushButton(QStringLiteral("&Remove"));
    m_cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    m_lstDomains = new QListWidget;
    m_lstDomains->setObjectName(QStringLiteral("lstDomains"));
    m_lstDomains->addItems(m_controller.domains);
    connect(m_cmdAdd, &QPushButton::clicked, this, &frmConfiguration::cmdAdd_Click);
    connect(m_cmdRemove, &QPushButton::clicked, this, [this] {
        // The controller drops the entry at the list's current row, then the same row is taken
        // from the widget and deleted. With no current row, takeItem(-1) returns null and nothing
        // leaves the widget.
        m_controller.remove(m_lstDomains->currentRow());
        delete m_lstDomains->takeItem(m_lstDomains->currentRow());
    });
    auto *entry = new QHBoxLayout;
    entry->addWidget(m_txtDomain);
    entry->addWidget(m_cmdAdd);
    entry->addWidget(m_cmdRemove);
    auto *box = new QVBoxLayout;
    box->addWidget(m_optTextOnly[0]);
    box->addWidget(m_optTextOnly[1]);
    box->addLayout(entry);
    box->addWidget(m_lstDomains);
    // Run once after building, so the domain controls start out matching the saved choice.
    showDomainControls();
    return framedTab(QStringLiteral("Text Only Mail Settings"), box);
}

void frmConfiguration::showDomainControls()
{
    const bool enabled = m_controller.domainControlsEnabled();
    setWhiteOrGrey(m_txtDomain, enabled);
    setWhiteOrGrey(m_lstDomains, enabled);
    m_cmdAdd->setEnabled(enabled);
    m_cmdRemove->setEnabled(enabled);
}

void frmConfiguration::showWordWrap(bool selectAll)
{
    // The flag brackets setValue so that the scroll bar's handler ignores this change.
    m_syncing = true;
    m_updnWordWrap->setValue(m_controller.spinnerValue());
    m_syncing = false;
    // The text is set only when it differs, which leaves the caret where it is while the user
    // types a value that already matches.
    if (m_txtWordWrap->text() != m_controller.wordWrapText())
        m_txtWordWrap->setText(m_controller.wordWrapText());
    if (selectAll)
        m_txtWordWrap->selectAll();
}

void frmConfiguration::cmdAdd_Click()
{
    // Whatever the controller appended to its domains, from the old size on, is added to the list
    // widget. On success the box's text is selected so the next entry replaces it.
    const int before = int(m_controller.domains.size());
    if (m_controller.add())
        m_txtDomain->selectAll();
    for (int i = before; i < m_controller.domains.size(); ++i)
        m_lstDomains->addItem(m_controller.domains.at(i));
    m_txtDomain->setFocus();
}

void frmConfiguration::OKBtn_Click()
{
    const OptionsController::Outcome outcome = m_controller.ok();
    // Once any OK has kept the settings, kept() stays true even after a later OK is refused.
    m_kept = m_kept || outcome.kept;
    if (!outcome.message.isEmpty())
        MsgBox(outcome.message, outcome.kept ? vbExclamation : vbInformation, QString(), this);
    if (!outcome.refusedBox.isEmpty())
        showRefusedBox(outcome.refusedBox);
    // An outcome without close leaves the dialog open with its entries.
    if (outcome.close)
        accept();
}

void frmConfiguration::showRefusedBox(const QString &name)
{
    // Looked up by object name among all children; an unknown name does nothing.
    auto *box = findChild<QLineEdit *>(name);
    if (!box)
        return;
    // The tab holding the box is made current so the box is in view when it takes focus.
    for (int tab = 0; tab < m_tabs->count(); ++tab)
        if (m_tabs->widget(tab)->isAncestorOf(box))
            m_tabs->setCurrentIndex(tab);
    box->setFocus();
    box->selectAll();
}

// Hiding a dialog ends its exec(), so the dialog ends it on purpose and the
// one who runs it shows About and runs it again, entries and all.
void frmConfiguration::cmdAbout_Click()
{
    done(AboutRequested);
}

bool frmConfiguration::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtWordWrap && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Only printable characters are checked, so editing keys such as Backspace and the arrows
        // pass; a refused character is swallowed by returning true.
        if (!typed.isEmpty() && typed.at(0).isPrint() && !OptionsController::acceptsKey(typed.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void showOptions(mdiMain &window)
{
    ProgramState &state = programState();
    ShowModalWindow(QLatin1String(FormNames::Configuration), QStringLiteral("Plenvox Options"), [&] {
        frmConfiguration dialog(state.settings, settingsFile(), window.StartPVCentral, &window);
        // Each About click ends exec(); the splash shows, and the same dialog object runs again
        // with its entries intact.
        while (dialog.exec() == frmConfiguration::AboutRequested)
            ShowSplashScreen(true, &window);
        // Sends read the settings in memory when they start, so the rest
        // takes effect by itself.
        if (dialog.kept())
            window.StartPVCentral = dialog.controller().startWithConsole;
        return PromptAnswer{};
    });
    // Focus returns to the main window however the dialog ended.
    window.setFocus();
}
