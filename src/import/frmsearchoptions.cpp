/*
 * Builds the search-options dialog as a view over SearchOptionsController: three exclusive
 * options, four header check boxes and a look-after text box. Each user action goes to the
 * controller, and refresh then rereads every check, enabled state and text from it, so the
 * controller's rules decide what can be combined. OK calls cmdOK_Click and accepts.
 * showSearchOptions runs the dialog through the modal-window seam or, when the seam returns a
 * scripted answer instead, replays that answer on the controller through playAnswer.
 */
#include "import/frmsearchoptions.h"

#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int HelpTopic = 53;
// Indexed by Header; the captions also serve as the names a scripted answer lists in files.
const char *const HeaderCaptions[SearchOptionsController::HeaderCount] = {"FROM:", "TO:", "CC:", "BCC:"};
const char *const HeaderNames[SearchOptionsController::HeaderCount] = {"chkFrom", "chkTo", "chkCC", "chkBCC"};

// What a script's answer says the user did, played on the controller.
void playAnswer(SearchOptionsController &controller, const PromptAnswer &answer)
{
    using Option = SearchOptionsController::Option;
    // A value outside Predefined to All, such as 0, keeps the option as shown.
    if (answer.value >= Option::Predefined && answer.value <= Option::All)
        controller.choose(Option(answer.value));
    // Header boxes are set only for the header option and the text only for the look-after option,
    // each after choose; for example, files FROM: and CC: check From and CC and uncheck To and
    // BCC.
    if (answer.value == Option::Predefined)
        for (int i = 0; i < SearchOptionsController::HeaderCount; ++i)
            controller.setHeaderChecked(SearchOptionsController::Header(i),
                                        answer.files.contains(QLatin1String(HeaderCaptions[i])));
    if (answer.value == Option::UserDefined)
        controller.setLookAfterText(answer.text);
    // Every replayed answer ends by pressing OK; a cancelled answer never reaches this function.
    controller.cmdOK_Click();
}

} // namespace

const QString frmSearchOptions::Caption = QStringLiteral("Email Address Search Options");

frmSearchOptions::frmSearchOptions(SearchOptionsController &controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_options(new QButtonGroup(this))
    , m_optPredefined(new QRadioButton(QStringLiteral("Use addresses after:")))
    , m_optUserDefined(new QRadioButton(QStringLiteral("Use addresses after the following text:")))
    , m_optAll(new QRadioButton(QStringLiteral("Use all Email addresses found in this file")))
    , m_txtLookAfter(new QLineEdit)
{
    setObjectName(QLatin1String(FormNames::SearchOptions));
    setWindowTitle(Caption);
    if (parent)
        setWindowIcon(parent->windowIcon());
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Specify how this file is to be searched"));
    heading->setObjectName(QStringLiteral("lblP4N1"));
    layout->addWidget(heading);

    m_optPredefined->setObjectName(QStringLiteral("optPredefined"));
    m_optUserDefined->setObjectName(QStringLiteral("optUserDefined"));
    m_optAll->setObjectName(QStringLiteral("optAll"));
    // Group ids are the Option values, so idClicked and refresh map buttons to options without a
    // lookup table.
    m_options->addButton(m_optPredefined, SearchOptionsController::Predefined);
    m_options->addButton(m_optUserDefined, SearchOptionsController::UserDefined);
    m_options->addButton(m_optAll, SearchOptionsController::All);
    connect(m_options, &QButtonGroup::idClicked, this, [this](int id) {
        m_controller.choose(SearchOptionsController::Option(id));
        // Refreshing after each choice shows the controller's new enabling of the header boxes and
        // the text box at once.
        refresh();
        if (id == SearchOptionsController::UserDefined)
            m_txtLookAfter->setFocus();
    });

    layout->addWidget(m_optPredefined);
    auto *headerRow = new QHBoxLayout;
    headerRow->addSpacing(24);
    for (int i = 0; i < SearchOptionsController::HeaderCount; ++i) {
        m_headers[i] = new QCheckBox(QLatin1String(HeaderCaptions[i]));
        m_headers[i]->setObjectName(QLatin1String(HeaderNames[i]));
        connect(m_headers[i], &QCheckBox::clicked, this, [this, i](bool checked) {
            m_controller.setHeaderChecked(SearchOptionsController::Header(i), checked);
            // Refresh then shows the controller's header state, which is the state that counts.
            refresh();
        });
        headerRow->addWidget(m_headers[i]);
    }
    headerRow->addStretch();
    layout->addLayout(headerRow);

    layout->addWidget(m_optUserDefined);
    m_txtLookAfter->setObjectName(QStringLiteral("txtLookAfter"));
    connect(m_txtLookAfter, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_controller.setLookAfterText(text); });
    auto *textRow = new QHBoxLayout;
    textRow->addSpacing(24);
    textRow->addWidget(m_txtLookAfter);
    layout->addLayout(textRow);
    layout->addWidget(m_optAll);

    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    // The close box is not wired here; it rejects through QDialog, so cmdOK_Click is not called
    // and nothing is stored.
    connect(ok, &QPushButton::clicked, this, [this] {
        m_controller.cmdOK_Click();
        accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(QString::number(HelpTopic), this); });
    refresh();
}

QRadioButton *frmSearchOptions::optionButton(SearchOptionsController::Option option) const
{
    // The group hands back QAbstractButton; each of the three option buttons in it is a
    // QRadioButton, so the cast succeeds for them.
    return qobject_cast<QRadioButton *>(m_options->button(option));
}

void frmSearchOptions::refresh()
{
    // An exclusive group cannot show "none chosen"; the dialog may open so.
    m_options->setExclusive(false);
    for (QAbstractButton *button : m_options->buttons())
        button->setChecked(m_options->id(button) == m_controller.chosen());
    m_options->setExclusive(true);
    for (SearchOptionsController::Option option :
         {SearchOptionsController::Predefined, SearchOptionsController::UserDefined, SearchOptionsController::All})
        optionButton(option)->setEnabled(m_controller.optionEnabled(option));
    for (int i = 0; i < SearchOptionsController::HeaderCount; ++i) {
        m_headers[i]->setChecked(m_controller.headerChecked(SearchOptionsController::Header(i)));
        m_headers[i]->setEnabled(m_controller.headersEnabled());
    }
    // setText runs only when the text differs, so a refresh during typing does not move the cursor
    // or reset the undo history.
    if (m_txtLookAfter->text() != m_controller.lookAfterText())
        m_txtLookAfter->setText(m_controller.lookAfterText());
    m_txtLookAfter->setEnabled(m_controller.lookAfterEnabled());
}

void showSearchOptions(SearchOptionsController &controller)
{
    // The dialog callback marks its answer with -1; any other value means the seam returned a
    // scripted answer instead of showing the dialog, and only an accepted one is replayed.
    constexpr int ShownByTheDialog = -1;
    const PromptAnswer answer = ShowModalWindow(QLatin1String(FormNames::SearchOptions), frmSearchOptions::Caption, [&] {
        frmSearchOptions dialog(controller, QApplication::activeWindow());
        dialog.exec();
        PromptAnswer shown;
        shown.value = ShownByTheDialog;
        return shown;
    });
    if (answer.value != ShownByTheDialog && answer.accepted())
        playAnswer(controller, answer);
}
