#include "support/mailservers.h"

#include "platform/timescale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// The account that owns the test mail when the servers run as root (they
// refuse to hand mail to root); else the account the tests run under.
struct MailAccount
{
    QString name;
    uint uid;
    uint gid;
};

MailAccount mailAccount()
{
    const passwd *entry = runningAsRoot() ? ::getpwnam("nobody") : ::getpwuid(::geteuid());
    if (!entry)
        return {QStringLiteral("nobody"), 65534, 65534};
    return {QString::fromLocal8Bit(entry->pw_name), entry->pw_uid, entry->pw_gid};
}

// The servers drop to an unprivileged account, which must reach the files.
void handOver(const QString &path, const MailAccount &account)
{
    if (!runningAsRoot())
        return;
    // Only the owner changes; the file's mode stays as it was.
    [[maybe_unused]] const int rc = ::chown(QFile::encodeName(path).constData(), account.uid, account.gid);
}

// The servers' unprivileged account must reach a folder made under the temp
// folder: it gets `mode`, and the folders between it and the temp folder
// let anyone pass.
void openUp(const QString &path, mode_t mode)
{
    if (!runningAsRoot())
        return;
    ::chmod(QFile::encodeName(path).constData(), mode);
    // Walks up from the folder's parent while it stays below the canonical temp folder. For temp
    // /tmp and path /tmp/a/b, /tmp/a/b gets mode and /tmp/a gains group and other execute; the
    // loop stops at /tmp itself, which does not start with "/tmp/".
    const QString temp = QDir(QDir::tempPath()).canonicalPath();
    for (QString up = QFileInfo(QFileInfo(path).canonicalFilePath()).path(); up.startsWith(temp + QLatin1Char('/'));
         up = QFileInfo(up).path()) {
        struct stat info;
        if (::stat(QFile::encodeName(up).constData(), &info) == 0)
            ::chmod(QFile::encodeName(up).constData(), info.st_mode | S_IXGRP | S_IXOTH);
    }
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // False if the file cannot be opened or fewer bytes are written than given; an existing file
    // is truncated first.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose; the probe closes on return, so the port is free but not held
    // for the caller.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool isListening(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // Waits at most 200 ms for the connection.
    return probe.waitForConnected(200);
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

void LoopbackServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks the process to end first and kills it only after five seconds, then waits two seconds
    // more.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool LoopbackServer::launch(const QString &program, const std::function<QStringList(quint16)> &argumentsForPort)
{
    // Another process may take the free port between the probe and the start.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freeLoopbackPort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, argumentsForPort(m_port));
        // A program that cannot start at all is not retried.
        if (!m_process.waitForStarted(5000)) {
            m_failure = program + QStringLiteral(" did not start: ") + m_process.errorString();
            return false;
        }
        // The port may answer for the process that took it: a server that
        // could not have it ends at once, so ours must still run a moment on.
        if (waitUntil([&] { return m_process.state() != QProcess::Running || isListening(m_port); }, 10000) &&
            m_process.state() == QProcess::Running && !m_process.waitForFinished(500))
            return true;
        // Reached when the server exited, did not listen within ten seconds, or ended within half
        // a second of listening. Its merged output gives the reason, and the next of three
        // attempts takes a new port.
        m_failure = program + QStringLiteral(" did not listen: ") + QString::fromLocal8Bit(m_process.readAll());
        stop();
    }
    // m_failure then holds the reason the last attempt failed.
    return false;
}

// ---- smtp-sink ---------------------------------------------------------------

bool SmtpSink::installed()
{
    return QFileInfo(program()).isExecutable();
}

SmtpSink::SmtpSink(const QString &dumpFolder)
    : m_dumpFolder(dumpFolder)
{}

bool SmtpSink::start()
{
    QStringList options;
    // As root, the sink is told to run as the unprivileged mail account.
    if (runningAsRoot())
        options << QStringLiteral("-u") << mailAccount().name;
    if (!m_dumpFolder.isEmpty()) {
        QDir().mkpath(m_dumpFolder);
        openUp(m_dumpFolder, 0777);
        // The dump folder is made and opened to everyone, so the account the sink runs as can
        // write its files there.
        options << QStringLiteral("-d") << m_dumpFolder + QStringLiteral("/%M.");
    }
    return launch(program(), [options](quint16 port) {
        // options is copied into the lambda, so every attempt starts from the same list and
        // appends its own address.
        return QStringList(options) << QStringLiteral("127.0.0.1:") + QString::number(port) << QStringLiteral("100");
    });
}

QStringList SmtpSink::dumpedMessages() const
{
    QStringList messages;
    const QDir dumps(m_dumpFolder);
    // Files come in name order and are read as Latin-1; a file that cannot be opened is skipped.
    for (const QString &name : dumps.entryList(QDir::Files, QDir::Name)) {
        QFile file(dumps.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            messages << QString::fromLatin1(file.readAll());
    }
    return messages;
}

// ---- dovecot -----------------------------------------------------------------

bool DovecotPop3::installed()
{
    // Both the daemon and its pop3 helper must be present.
    return QFileInfo(program()).isExecutable() && QFileInfo(QStringLiteral("/usr/lib/dovecot/pop3")).exists();
}

DovecotPop3::DovecotPop3(const QString &folder, const QString &user, const QString &password)
    : m_folder(folder)
    , m_user(user)
    , m_password(password)
{
    const MailAccount account = mailAccount();
    // Each level is made and, as root, handed to the mail account; openUp then gives the top
    // folder 0755 and its parents execute.
    for (const char *sub : {"home", "home/Maildir", "home/Maildir/new", "home/Maildir/cur", "home/Maildir/tmp"}) {
        QDir().mkpath(m_folder + QLatin1Char('/') + QLatin1String(sub));
        handOver(m_folder + QLatin1Char('/') + QLatin1String(sub), account);
    }
    openUp(m_folder, 0755);
}

void DovecotPop3::addMessage(const QByteArray &message)
{
    const QString path =
        m_folder + QStringLiteral("/home/Maildir/new/") + QString::number(++m_added) + QStringLiteral(".test");
    writeFile(path, message);
    handOver(path, mailAccount());
}

int DovecotPop3::removeMessages(const QByteArray &holding)
{
    int removed = 0;
    for (const char *sub : {"new", "cur"}) {
        const QDir box(m_folder + QStringLiteral("/home/Maildir/") + QLatin1String(sub));
        for (const QString &name : box.entryList(QDir::Files)) {
            QFile file(box.filePath(name));
            // Matches raw bytes anywhere in the file and counts only files actually removed; tmp
            // is not searched.
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(holding) && file.remove())
                ++removed;
        }
    }
    return removed;
}

int DovecotPop3::messagesLeft() const
{
    const QDir maildir(m_folder + QStringLiteral("/home/Maildir"));
    // Messages in tmp are not counted.
    return int(QDir(maildir.filePath(QStringLiteral("new"))).entryList(QDir::Files).size() +
               QDir(maildir.filePath(QStringLiteral("cur"))).entryList(QDir::Files).size());
}

QList<int> DovecotPop3::addedMessagesLeft() const
{
    // The server keeps a message's file name up to the ":" of its flags.
    QList<int> left;
    for (const char *sub : {"new", "cur"})
        for (const QString &name :
             QDir(m_folder + QStringLiteral("/home/Maildir/") + QLatin1String(sub)).entryList(QDir::Files))
            left << name.section(QLatin1Char('.'), 0, 0).toInt();
    std::sort(left.begin(), left.end());
    return left;
}

QString DovecotPop3::log() const
{
    QFile file(m_folder + QStringLiteral("/dovecot.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

void DovecotPop3::writeConfig(quint16 port) const
{
    const MailAccount account = mailAccount();
    const QString home = m_folder + QStringLiteral("/home");
    // One passwd-file line serves as both password and user database: user, plain password, the
    // mail account's ids and the home whose Maildir mail_location points at.
    writeFile(m_folder + QStringLiteral("/passwd"),
              QStringLiteral("%1:{PLAIN}%2:%3:%4::%5::\n")
                  .arg(m_user, m_password, QString::number(account.uid), QString::number(account.gid), home)
                  .toUtf8());
    // Root hands login and internal work to dovecot's own accounts; anyone
    // else runs every part as itself.
    const QString loginUser = runningAsRoot() ? QStringLiteral("dovenull") : account.name;
    const QString internalUser = runningAsRoot() ? QStringLiteral("dovecot") : account.name;
    // Every path the server writes, from its run folder to state and log, lies under m_folder, and
    // the pop3 listener takes the port launch chose.
    const QString config = QStringLiteral(R"(protocols = pop3
listen = 127.0.0.1
ssl = no
disable_plaintext_auth = no
auth_failure_delay = 0
auth_mechanisms = plain
base_dir = %1/run
state_dir = %1/state
log_path = %1/dovecot.log
default_login_user = %2
default_internal_user = %3
mail_location = maildir:~/Maildir
passdb {
  driver = passwd-file
  args = %1/passwd
}
userdb {
  driver = passwd-file
  args = %1/passwd
}
service pop3-login {
  inet_listener pop3 {
    address = 127.0.0.1
    port = %4
  }
  inet_listener pop3s {
    port = 0
  }
}
)")
                               .arg(m_folder, loginUser, internalUser, QString::number(port));
    writeFile(m_folder + QStringLiteral("/dovecot.conf"), config.toUtf8());
}

bool DovecotPop3::start()
{
    // The config is rewritten inside the argument function, so on each retry the file names that
    // attempt's port; -F keeps dovecot in the foreground under QProcess.
    return launch(program(), [this](quint16 port) {
        writeConfig(port);
        return QStringList{QStringLiteral("-F"), QStringLiteral("-c"), m_folder + QStringLiteral("/dovecot.conf")};
    });
}
