#include "import/addrmanager.h"

#include "common/filenameobject.h"
#include "common/mainwindowservices.h"
#include "common/programfolders.h"
#include "import/emailparser.h"
#include "import/emailwizardcontroller.h"
#include "import/frmemailwizard.h"
#include "import/frmsearchoptions.h"
#include "import/searchoptionscontroller.h"
#include "listdb/listdatabase.h"
#include "listdb/partiallists.h"
#include "platform/apppath.h"
#include "platform/filestamp.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/programstate.h"

#include <QFileInfo>

namespace {

constexpr int ConverterPanel = 3;

// "Converting..." in the status bar while the build runs, however it ends.
struct ConvertingNotice
{
    ConvertingNotice() { setStatusText(ConverterPanel, QStringLiteral("Converting...")); }
    ~ConvertingNotice() { setStatusText(ConverterPanel, QString()); }
    ConvertingNotice(const ConvertingNotice &) = delete;
    ConvertingNotice &operator=(const ConvertingNotice &) = delete;
};

} // namespace

AddrManager::AddrManager() = default;

AddrManager::~AddrManager()
{
    if (m_wizard)
        m_wizard->detachDriver();
}

ExtractedList AddrManager::NewListInitiate()
{
    SourceFilesColl = EmailSrcFileColl();
    gCurSrcFileO.reset();
    EmailWizardController wizard(*this);
    const QString path = LoadWizModal(wizard);
    return {path, m_target.found()};
}

void AddrManager::SelectSourceFile()
{
    m_dialogReader.UserFilePath(dataFolder(AppNames::Mailboxes));
    const QString path = m_dialogReader.GetExistingFileName(QStringLiteral("Select source file for addresses"),
                                                            QStringLiteral("All Files | *.*"));
    if (path.isEmpty())
        return;
    gCurSrcFileO = SourceFilesColl.Add(path);
    if (!gCurSrcFileO)
        return;
    FileNameObject names;
    names.FullFileName(gCurSrcFileO->FilePathAndName);
    gCurSrcFileO->FileNameOnly = names.FileNameOnly();
    if (m_wizard)
        m_wizard->addSelectedFile(path);
    GetTypeAndOptions();
}

void AddrManager::GetTypeAndOptions()
{
    if (!m_wizard || !gCurSrcFileO)
        return;
    if (m_wizard->optMailBox()) {
        gCurSrcFileO->SrcFileType = QStringLiteral("Mailbox");
        GetSearchOptions();
    } else if (m_wizard->optAscii()) {
        gCurSrcFileO->SrcFileType = QStringLiteral("Text");
        gCurSrcFileO->SearchOption = QStringLiteral("All");
    }
}

void AddrManager::GetSearchOptions()
{
    try {
        SearchOptionsController dialog(*this);
        if (dialog.aborted != 0)
            return;
        DoEvents();
        if (mbUseDefaultOptions) {
            dialog.SetDefaults();
            mbUseDefaultOptions = false;
        } else {
            dialog.RememberOptions();
        }
        showSearchOptions(dialog);
    } catch (const VbError &) {
        // The file keeps the options it had; the user can set them with Options.
    }
}

QString AddrManager::GetFileType(const QString &FullPath)
{
    gCurSrcFileO = SourceFilesColl.Item(FullPath);
    return gCurSrcFileO->SrcFileType;
}

void AddrManager::ChangeSearchOptions(const QString &FullPath)
{
    gCurSrcFileO = SourceFilesColl.Item(FullPath);
    SearchOptionsController dialog(*this);
    if (dialog.aborted != 0)
        return;
    const EmailSrcFileObj &file = *gCurSrcFileO;
    options = {};
    if (file.SearchOption == QLatin1String("Lines")) {
        options.mOptLines = 1;
        options.mFrom = file.SearchFrom == 1 ? 1 : 0;
        options.mTo = file.SearchTo == 1 ? 1 : 0;
        options.mCC = file.SearchCC == 1 ? 1 : 0;
        options.mBCC = file.SearchBCC == 1 ? 1 : 0;
    } else if (file.SearchOption == QLatin1String("Msg")) {
        options.mOptMsg = 1;
        if (file.SearchText == 1) {
            options.mText = 1;
            options.mTextVal = file.SearchTextVal;
        }
    } else if (file.SearchOption == QLatin1String("All")) {
        options.mOptAll = 1;
    }
    dialog.RememberOptions();
    showSearchOptions(dialog);
}

void AddrManager::BuildList(bool bAskIfAmbiguous)
{
    gbExtractInterrupt = false;
    if (SourceFilesColl.Count() == 0) {
        MsgBox(QStringLiteral("There are currently no files chosen to extract addresses from."));
        setInterruptEnabled(false);
        return;
    }
    if (m_wizard)
        m_wizard->setBuildEnabled(false);
    setInterruptEnabled(true);
    try {
        BuildFromSources(bAskIfAmbiguous);
    } catch (const VbError &e) {
        reportFailure(QStringLiteral("BuildList"), e);
    }
    m_target.end();
    setInterruptEnabled(false);
}

qint32 AddrManager::BuildFromSources(bool bAskIfAmbiguous)
{
    EmailParser ep1(m_target);
    ep1.AskIfAmbigous(bAskIfAmbiguous);
    ep1.setWizard(m_wizard);
    if (hasProgramState())
        ep1.setCategoryValues(programState().settings.KeyCategoryVal1, programState().settings.KeyCategoryVal2);
    QObject::connect(&ep1, &EmailParser::FileLineRead, [this](qint32 lines) { ep1_FileLineRead(lines); });
    FileObject scanReader;
    gbExtractInterrupt = false;
    const ConvertingNotice converting;
    DestFile = ListEngine::CreateTargetDatabase(true).path();
    qint32 total = 0;
    EmailSrcFileColl::Record reached; // the file read last
    // The target list stays open for every file: a file that yields nothing
    // must not end it while later files still have addresses to give.
    for (const EmailSrcFileColl::Record &file : SourceFilesColl) {
        if (gbExtractInterrupt)
            break;
        scanReader.Filename(file->FilePathAndName.trimmed());
        if (scanReader.Filename().isEmpty())
            continue;
        reached = file;
        qint32 count = 0;
        try {
            count = ep1.FileEmailAddressesToISAM2(scanReader, *file);
        } catch (const VbError &e) {
            // A file that changed while it was read may have given rows of
            // no version of it: the build fails whole.
            if (changedWhileRead(e)) {
                discardBuild();
                throw;
            }
            // The rows stored before the failure stay; the next file follows.
            reportFailure(QStringLiteral("BuildFromSources"), e);
            continue;
        }
        // A file the scanner could not open has been reported already.
        if (count == 0 && !gbExtractInterrupt && QFileInfo(file->FilePathAndName.trimmed()).isFile())
            warnNothingExtracted(*file);
        total += count;
    }
    if (gbExtractInterrupt)
        tellStopped(ep1, reached.get());
    return total;
}

// The list of an interrupted build says how far it got, should it be kept
// for the user when the program ends; the words say who stopped it.
void AddrManager::tellStopped(const EmailParser &parser, const EmailSrcFileObj *reached)
{
    QString at = QStringLiteral("before any file was read");
    if (reached) {
        at = QStringLiteral("after line %1").arg(parser.linesRead());
        if (reached->SrcFileType == QLatin1String("Mailbox"))
            at += QStringLiteral(" (message %1)").arg(parser.messagesBegun());
        at += QStringLiteral(" of ") + reached->FilePathAndName.trimmed();
    }
    const QString list = m_target.CurDataBaseName().isEmpty() ? DestFile : m_target.CurDataBaseName();
    PartialLists::mark(list, PartialLists::stopCause() + QStringLiteral(", ") + at);
    if (!terminationRequested()) {
        MsgBox(QStringLiteral("List build was stopped by user. All the addresses extracted so far have been saved."));
        return;
    }
    MsgBox(terminationReason() + QStringLiteral(" The list build stopped ") + at +
           QStringLiteral(": the addresses extracted so far are in the new list, which is partial."));
}

// A build that failed whole leaves no list.
void AddrManager::discardBuild()
{
    m_target.discard();
    if (!DestFile.isEmpty())
        Database::removeFile(DestFile);
    DestFile.clear();
}

void AddrManager::warnNothingExtracted(const EmailSrcFileObj &file)
{
    const QString cr = QStringLiteral("\r");
    MsgBox(QStringLiteral("No addresses were extracted from the file ") + file.FileNameOnly + QStringLiteral(".") + cr +
               QStringLiteral("You should check to ensure that your extraction options are correct. For instance, ") +
               cr + QStringLiteral("this may be a text file and you may have indicated it to be a mailbox file, ") +
               cr + QStringLiteral("and to look for addresses after \"FROM:\" "),
           vbOKOnly, QStringLiteral("No Addresses Extracted -- Check Extraction Options"));
}

void AddrManager::setInterruptEnabled(bool enabled)
{
    if (m_wizard)
        m_wizard->setInterruptEnabled(enabled);
}

void AddrManager::ep1_FileLineRead(qint32 val)
{
    if (m_wizard)
        m_wizard->setCounter1(QString::number(val));
}
