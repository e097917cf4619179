/*
 * Builds the Greeting Manager dialog over a GreetingManagerController whose Controls struct c
 * holds every choice. The dialog has four tab pages of radio buttons, text boxes and check boxes,
 * and each control is wired so that a user change writes straight into c. The constructor then
 * loads all the controls from c with showControls and enables boxes from the controller's rules
 * with UpdateGreetingControls; the radio groups rerun that on every click. OK lets the controller
 * validate, then either accepts or moves focus to the box it names. done, which every way of
 * closing passes through, reads the HTML view's document back into c.htmlGreeting.
 */
#include "messages/frmmessagegreeting.h"

#include "editor/dhtmledit.h"
#include "messages/greetingmanager.h"
#include "platform/ui/firstfield.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every description label gets the same object name, so a lookup by name cannot tell them apart.
QLabel *description(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("lblDesc"));
    return label;
}

// The lengths used here are 255 for the group boxes, 50 for salutation and default name, and 5 for
// punctuation.
QLineEdit *textBox(const char *name, int maxLength)
{
    auto *box = new QLineEdit;
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(maxLength);
    return box;
}

// Returns the same pointer with its own type, so a widget can be created, named and placed in one
// expression.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A label whose Alt-letter moves to the box it names.
QLabel *buddyLabel(const QString &caption, const char *name, QWidget *box)
{
    auto *label = named(new QLabel(caption), name);
    label->setBuddy(box);
    return label;
}

} // namespace

// The pages must be built before showControls, which dereferences every control pointer.
// UpdateGreetingControls must run after it, so the enabled states match the choices just loaded.
frmMessageGreeting::frmMessageGreeting(GreetingManagerController &controller, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_c(controller)
{
    setObjectName(QLatin1String(FormNames::MessageGreeting));
    setWindowTitle(QStringLiteral("Greeting Manager"));
    auto *tabs = named(new QTabWidget, "tabWizard");
    tabs->addTab(addressPage(), QStringLiteral("Message \"&To\" Address"));
    tabs->addTab(salutationPage(), QStringLiteral("Message &Salutation"));
    tabs->addTab(fontPage(), QStringLiteral("F&ont Settings for HTML Mail"));
    tabs->addTab(namesPage(), QStringLiteral("Personali&zed Mail Settings"));
    auto *ok = named(new QPushButton(QStringLiteral("OK")), "cmdOKGreeting");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &frmMessageGreeting::cmdOKGreeting_Click);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(ok, 0, Qt::AlignRight);
    showControls();
    UpdateGreetingControls();
    // The size is fixed, so the user cannot resize the dialog.
    setFixedSize(780, 420);
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 opens help with the topic id given here.
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(QStringLiteral("107"), this); });
    // The window opens on the first choice of its first tab; the greeting's
    // view, loading on a tab out of sight, must not keep the focus.
    const auto focusTab = [tabs, ok] { focusFirstField(tabs->currentWidget(), ok); };
    // Focus is set once now, and again by the handler below whenever the HTML view finishes a
    // document while focus is on no widget or on a hidden one.
    focusTab();
    connect(HTMLView, &DHTMLEdit::DocumentComplete, this, [this, focusTab] {
        if (!focusWidget() || !focusWidget()->isVisible())
            focusTab();
    });
}

QWidget *frmMessageGreeting::addressPage()
{
    auto *page = named(new QWidget, "picPage0");
    optToPersonalized = named(new QRadioButton(QStringLiteral("&Personal Address")), "optToPersonalized");
    optToGroup = named(new QRadioButton(QStringLiteral("&Group Address (faster)")), "optToGroup");
    tbGroupToAddress = textBox("tbGroupToAddress", 255);
    auto *group = new QButtonGroup(page);
    group->addButton(optToPersonalized);
    group->addButton(optToGroup);
    // buttonClicked fires only on a user click, not on setChecked, so showControls does not
    // rewrite c.to here. After each click the enabled states are worked out again.
    connect(group, &QButtonGroup::buttonClicked, this, [this] {
        m_c.c.to = optToPersonalized->isChecked() ? GreetingManagerController::ToChoice::Personal
                                                  : GreetingManagerController::ToChoice::Group;
        UpdateGreetingControls();
    });
    // textEdited, unlike textChanged, does not fire on setText, so loading the boxes in
    // showControls does not echo back into c.
    connect(tbGroupToAddress, &QLineEdit::textEdited, this, [this](const QString &t) { m_c.c.tbGroupToAddress = t; });
    auto *grid = new QGridLayout(page);
    grid->addWidget(description(QStringLiteral(
                        "This is the information that will appear in the To: field of your recipients email "
                        "client.  If you use the personal Address option then please go to the 'Personalized "
                        "Mail Settings' tab to set this up.  Please note that if you choose to do a group address "
                        "it will help to speed up the mailing.")),
                    0, 0, 1, 2);
    grid->addWidget(optToPersonalized, 1, 0);
    grid->addWidget(description(QStringLiteral("(e.g.  Mr. John Smith)")), 1, 1);
    grid->addWidget(optToGroup, 2, 0);
    grid->addWidget(description(QStringLiteral("(e.g.  Weekly News Subscriber)")), 2, 1);
    grid->addWidget(tbGroupToAddress, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget *frmMessageGreeting::salutationPage()
{
    auto *page = named(new QWidget, "picPage1");
    optGreetingPersonalized =
        named(new QRadioButton(QStringLiteral("&Personal Salutation")), "optGreetingPersonalized");
    optGreetingGroup = named(new QRadioButton(QStringLiteral("&Group Salutation")), "optGreetingGroup");
    optNoGreeting = named(new QRadioButton(QStringLiteral("O&ff (faster)")), "optNoGreeting");
    tbGroupGreeting = textBox("tbGroupGreeting", 255);
    tbSalutation = textBox("tbSalutation", 50);
    tbPunctuation = textBox("tbPunctuation", 5);
    auto *group = new QButtonGroup(page);
    group->addButton(optGreetingPersonalized);
    group->addButton(optGreetingGroup);
    group->addButton(optNoGreeting);
    connect(group, &QButtonGroup::buttonClicked, this, [this] {
        using G = GreetingManagerController::GreetingChoice;
        // The choice is three-way: Personal, then Group, and otherwise Off.
        m_c.c.greeting = optGreetingPersonalized->isChecked() ? G::Personal
                         : optGreetingGroup->isChecked()      ? G::Group
                                                              : G::Off;
        UpdateGreetingControls();
    });
    connect(tbGroupGreeting, &QLineEdit::textEdited, this, [this](const QString &t) { m_c.c.tbGroupGreeting = t; });
    connect(tbSalutation, &QLineEdit::textEdited, this, [this](const QString &t) { m_c.c.tbSalutation = t; });
    connect(tbPunctuation, &QLineEdit::textEdited, this, [this](const QString &t) { m_c.c.tbPunctuation = t; });
    auto *grid = new QGridLayout(page);
    grid->addWidget(description(QStringLiteral(
                        "This is the information that will appear in the body of the message.  If you use the "
                        "personal salutation option then please go to the 'Personalized Mail Settings' tab to set "
                        "this up.  Please note that choosing off will help speed the mailing.")),
                    0, 0, 1, 4);
    grid->addWidget(optGreetingPersonalized, 1, 0);
    grid->addWidget(description(QStringLiteral("(e.g.  Dear John Smith:)")), 1, 1, 1, 3);
    grid->addWidget(buddyLabel(QStringLiteral("P&refix:"), "lblGreeting", tbSalutation), 2, 0, Qt::AlignRight);
    grid->addWidget(tbSalutation, 2, 1);
    grid->addWidget(buddyLabel(QStringLiteral("P&unctuation:"), "lblPunctuation", tbPunctuation), 2, 2,
                    Qt::AlignRight);
    grid->addWidget(tbPunctuation, 2, 3);
    grid->addWidget(optGreetingGroup, 3, 0);
    grid->addWidget(description(QStringLiteral("(e.g.  Dear Subscriber)")), 3, 1, 1, 3);
    grid->addWidget(tbGroupGreeting, 4, 0, 1, 4);
    grid->addWidget(optNoGreeting, 5, 0);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget *frmMessageGreeting::fontPage()
{
    auto *page = named(new QWidget, "picPage2");
    HTMLView = named(new DHTMLEdit, "HTMLView");
    ddGreetingSelector = named(new QComboBox, "ddGreetingSelector");
    // Index 0 is Prefix and index 1 is Salutation; cmdFont_Click depends on index 1 meaning
    // Salutation.
    ddGreetingSelector->addItems({QStringLiteral("Prefix"), QStringLiteral("Salutation")});
    // currentIndexChanged also fires on setCurrentIndex in showControls, which writes the loaded
    // index back unchanged.
    connect(ddGreetingSelector, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_c.c.ddGreetingSelector = index; });
    auto *font = named(new QPushButton(QStringLiteral("&Font...")), "cmdFont");
    connect(font, &QPushButton::clicked, this, &frmMessageGreeting::cmdFont_Click);
    auto *grid = new QGridLayout(page);
    grid->addWidget(named(description(QStringLiteral(
                              "Click the font settings button to change how the greeting will look in HTML Mail.  "
                              "If you are using a group saluation than in the list below you need only change the "
                              "Salutation selection.")),
                          "Label3"),
                    0, 0, 1, 2);
    grid->addWidget(HTMLView, 1, 0, 1, 2);
    grid->addWidget(ddGreetingSelector, 2, 0);
    grid->addWidget(font, 2, 1, Qt::AlignRight);
    return page;
}

QWidget *frmMessageGreeting::namesPage()
{
    auto *page = named(new QWidget, "picPage3");
    chkTitle = named(new QCheckBox(QStringLiteral("T&itle")), "chkTitle");
    chkFName = named(new QCheckBox(QStringLiteral("&First Name")), "chkFName");
    chkLName = named(new QCheckBox(QStringLiteral("&Last Name")), "chkLName");
    chkMissingFName = named(new QCheckBox, "chkMissingFName");
    chkMissingLname = named(new QCheckBox, "chkMissingLname");
    tbGenericName = textBox("tbGenericName", 50);
    // A pointer-to-member lets one lambda serve all five flags. toggled also fires on setChecked,
    // so showControls writes each loaded value back unchanged.
    const auto track = [this](QCheckBox *box, bool GreetingManagerController::Controls::*flag) {
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) { m_c.c.*flag = on; });
    };
    track(chkTitle, &GreetingManagerController::Controls::chkTitle);
    track(chkFName, &GreetingManagerController::Controls::chkFName);
    track(chkLName, &GreetingManagerController::Controls::chkLName);
    track(chkMissingFName, &GreetingManagerController::Controls::chkMissingFName);
    track(chkMissingLname, &GreetingManagerController::Controls::chkMissingLname);
    connect(tbGenericName, &QLineEdit::textEdited, this, [this](const QString &t) { m_c.c.tbGenericName = t; });
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Choose the fields the Greeting Manager will use.")), 0, 0, 1, 3);
    grid->addWidget(chkTitle, 1, 0);
    grid->addWidget(chkFName, 1, 1);
    grid->addWidget(chkLName, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Choose how Plenvox should handle Missing Information:")), 2, 0, 1, 3);
    grid->addWidget(chkMissingFName, 3, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(description(QStringLiteral("If the First Name is not found then Plenvox should use the Title (if "
                                               "available)  and Last Name.  (e.g.  Dear Mr. Smith,)")),
                    3, 1, 1, 2);
    grid->addWidget(chkMissingLname, 4, 0, Qt::AlignTop | Qt::AlignRight);
    grid->addWidget(description(QStringLiteral("If the Last Name is not found then Plenvox should use just the first "
                                               "name.  (e.g.  Dear John,)")),
                    4, 1, 1, 2);
    grid->addWidget(buddyLabel(QStringLiteral("&Default Name:"), "lblGenericName", tbGenericName), 5, 0,
                    Qt::AlignRight);
    grid->addWidget(tbGenericName, 5, 1, 1, 2);
    grid->addWidget(description(QStringLiteral(
                        "If none of the name information needed is found then use a default name.  Please note "
                        "that the prefix in the 'Message Salutation' page will be used.  (e.g. Dear Subscriber)")),
                    6, 0, 1, 3);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

// Copies every field of c into its control; the constructor calls it once, after all four pages
// exist.
void frmMessageGreeting::showControls()
{
    using G = GreetingManagerController::GreetingChoice;
    using T = GreetingManagerController::ToChoice;
    const GreetingManagerController::Controls &c = m_c.c;
    optToPersonalized->setChecked(c.to == T::Personal);
    optToGroup->setChecked(c.to == T::Group);
    tbGroupToAddress->setText(c.tbGroupToAddress);
    optGreetingPersonalized->setChecked(c.greeting == G::Personal);
    optGreetingGroup->setChecked(c.greeting == G::Group);
    optNoGreeting->setChecked(c.greeting == G::Off);
    tbGroupGreeting->setText(c.tbGroupGreeting);
    tbSalutation->setText(c.tbSalutation);
    tbPunctuation->setText(c.tbPunctuation);
    chkTitle->setChecked(c.chkTitle);
    chkFName->setChecked(c.chkFName);
    chkLName->setChecked(c.chkLName);
    chkMissingFName->setChecked(c.chkMissingFName);
    chkMissingLname->setChecked(c.chkMissingLname);
    tbGenericName->setText(c.tbGenericName);
    ddGreetingSelector->setCurrentIndex(c.ddGreetingSelector);
    HTMLView->setDocumentHTML(c.htmlGreeting);
}

// The punctuation box follows the same rule as the salutation box.
void frmMessageGreeting::UpdateGreetingControls()
{
    tbGroupGreeting->setEnabled(m_c.groupGreetingEnabled());
    tbGroupToAddress->setEnabled(m_c.groupAddressEnabled());
    tbSalutation->setEnabled(m_c.salutationEnabled());
    tbPunctuation->setEnabled(m_c.salutationEnabled());
}

// The controller decides whether OK may close. When it refuses, focus goes to the group greeting
// box if it names GroupGreeting, and to the group address box for any other target.
void frmMessageGreeting::cmdOKGreeting_Click()
{
    if (m_c.cmdOKGreeting()) {
        accept();
        return;
    }
    if (m_c.focusTarget() == GreetingManagerController::Focus::GroupGreeting)
        tbGroupGreeting->setFocus();
    else
        tbGroupToAddress->setFocus();
}

// Runs only when the view reports the font command as enabled. A script selects the placeholder's
// first occurrence in the document, the font dialog applies to that selection, and the selection
// is then collapsed. For example, with index 1 the script starts with const w = "{Salutation}";
// and selects that text.
void frmMessageGreeting::cmdFont_Click()
{
    // Any failure of the font command ends it silently.
    try {
        if (HTMLView->QueryStatus(DECMD_FONT) != DECMDF_ENABLED)
            return;
        const QString placeholder =
            ddGreetingSelector->currentIndex() == 1 ? QStringLiteral("{Salutation}") : QStringLiteral("{Prefix}");
        // The search looks inside one text node at a time, so a placeholder split across nodes is
        // not found and the command stops.
        const QVariant found = HTMLView->runScript(
            QStringLiteral("const w = %1; const it = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
                           "for (let n = it.nextNode(); n; n = it.nextNode()) { const at = n.data.indexOf(w);"
                           "if (at >= 0) { const r = document.createRange(); r.setStart(n, at);"
                           "r.setEnd(n, at + w.length); const s = getSelection(); s.removeAllRanges();"
                           "s.addRange(r); return true; } } return false;")
                .arg(QLatin1Char('"') + placeholder + QLatin1Char('"')));
        // If the placeholder is absent, no font dialog opens.
        if (!found.toBool())
            return;
        HTMLView->ExecCommand(DECMD_FONT, OLECMDEXECOPT_PROMPTUSER);
        HTMLView->collapseSelection();
    } catch (...) {
    }
}

// The close box, Escape and OK all reach done through reject or accept, so the document is read
// back on every close before the dialog finishes.
void frmMessageGreeting::done(int result)
{
    try {
        m_c.c.htmlGreeting = HTMLView->DocumentHTML();
    } catch (...) {
        // A view that never answered keeps the template as it was read.
    }
    QDialog::done(result);
}
