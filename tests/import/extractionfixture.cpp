/*
 * Implements the shared extraction fixture. WizardPrompts stands in for the modal wizard window by
 * driving its controller, and it records the summary box's titles. ExtractionTest sets up a
 * program folder with its settings file and system database, and installs the program state for
 * the test's duration. Its helpers script the file dialog, walk the wizard's steps and read a
 * list's rows back. The option helpers build options-dialog answers.
 */
#include "extractionfixture.h"

#include "common/programfolders.h"
#include "common/stores/systemdatabase.h"
#include "platform/db/database.h"
#include "shell/settingsfile.h"

#include <QFile>
#include <QFileInfo>

WizardPrompts::WizardPrompts(ScriptedPrompts &prompts)
    : m_prompts(prompts)
{
    // The destructor restores the scripted prompts as responder, not null.
    setPromptResponder(this);
}

WizardPrompts::~WizardPrompts()
{
    setPromptResponder(&m_prompts);
}

PromptAnswer WizardPrompts::answer(const PromptRequest &request)
{
    // The wizard's window prompt is where a modal window would run, so the wizard's steps are
    // driven here; the empty answer stands for the window closing.
    if (request.kind == PromptKind::Window && request.text == QLatin1String("frmEmailWizard")) {
        // Nothing is driven when drive is unset or no controller is loaded.
        if (drive && EmailWizardController::loaded())
            drive(*EmailWizardController::loaded());
        return {};
    }
    if (request.kind == PromptKind::Window && request.text == QLatin1String("frmAskBox")) {
        // The summary box's title is read when the box is shown, and only when a summary has been
        // attached.
        if (summary)
            summaryTitles << summary->ActionTitle;
        return {};
    }
    return m_prompts.answer(request);
}

ExtractionTest::ExtractionTest()
{
    home.makeDataFolders();
    state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
    setProgramState(&state);
    CreateSystemDatabase(SystemDatabasePath(), true, false);
}

ExtractionTest::~ExtractionTest()
{
    // state is a member that is destroyed after this body, so the global pointer is cleared first
    // to keep it from dangling.
    setProgramState(nullptr);
}

QString ExtractionTest::source(const QString &name, const QByteArray &content) const
{
    home.write(QStringLiteral("Mailboxes/") + name, content);
    return home.file(QStringLiteral("Mailboxes/") + name);
}

QString ExtractionTest::fixture(const QString &name) const
{
    const QString path = home.file(QStringLiteral("Mailboxes/") + name);
    // The copy is made writable for the owner, since a fixture may be copied read-only and tests
    // change or remove their files.
    QFile::copy(fixturePath(QStringLiteral("extraction/") + name), path);
    QFile::setPermissions(path, QFileInfo(path).permissions() | QFileDevice::WriteOwner);
    return path;
}

void ExtractionTest::addFile(EmailWizardController &wizard, const QString &path, const QString &type,
                             const PromptAnswer &options)
{
    // "Mailbox" sets the mailbox button and "Text" the text button, while any other type, the
    // empty one included, leaves both off.
    wizard.setOptMailBox(type == QLatin1String("Mailbox"));
    wizard.setOptAscii(type == QLatin1String("Text"));
    // The file dialog answer is queued before the options answer, in the order the select click
    // asks them.
    prompts.file(path);
    if (type == QLatin1String("Mailbox"))
        prompts.answer(options);
    wizard.cmdSelect_Click();
}

void ExtractionTest::goToBuild(EmailWizardController &wizard, EmailWizardController::NameOption names)
{
    wizard.activate();
    // Expects a file already chosen, since step 2 keeps the wizard on page 2 without one; the name
    // option is set on page 3 before the final Next.
    while (wizard.currentPage() < 3)
        wizard.cmdWizard_Click(EmailWizardController::Next);
    wizard.setNameOption(names);
    wizard.cmdWizard_Click(EmailWizardController::Next);
}

QStringList ExtractionTest::rows(const QString &listPath)
{
    QStringList out;
    Database db = Database::open(listPath);
    Recordset set =
        db.openRecordset(QStringLiteral("SELECT EAddress, FirstName, LastName FROM AddressList ORDER BY rowid"));
    for (; !set.eof(); set.moveNext())
        out << set.value(0).toString() + QLatin1Char('|') + set.value(1).toString() + QLatin1Char('|') +
                   set.value(2).toString();
    return out;
}

PromptAnswer headerLines(const QStringList &boxes)
{
    PromptAnswer a;
    // value 1 carries the boxes in files; lookAfter uses 2 with text and allAddresses uses 3
    // alone.
    a.value = 1;
    a.files = boxes;
    return a;
}

PromptAnswer lookAfter(const QString &text)
{
    PromptAnswer a;
    a.value = 2;
    a.text = text;
    return a;
}

PromptAnswer allAddresses()
{
    PromptAnswer a;
    a.value = 3;
    return a;
}
