/*
 * Points the program at a throwaway folder. The constructor saves PLENVOX_HOME and sets it to a
 * fresh temporary directory, and the destructor puts it back. The free functions build paths from
 * PLENVOX_SOURCE_DIR and PLENVOX_BIN_DIR.
 */
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/apppath.h"

TestHome::TestHome()
    : m_previousHome(qgetenv("PLENVOX_HOME"))
{
    qputenv("PLENVOX_HOME", m_dir.path().toUtf8());
}

TestHome::~TestHome()
{
    // An empty saved value cannot be told apart from an unset one, so both cases end with the
    // variable unset.
    if (m_previousHome.isEmpty())
        qunsetenv("PLENVOX_HOME");
    else
        qputenv("PLENVOX_HOME", m_previousHome);
}

void TestHome::makeDataFolders() const
{
    for (const char *name :
         {AppNames::SystemFolder, AppNames::AddressLists, AppNames::Templates, AppNames::Attach,
          AppNames::MailEventProfiles, AppNames::Mailboxes, AppNames::Mailings, AppNames::SearchFiles, AppNames::Temp})
        QDir(path()).mkpath(QString::fromLatin1(name));
}

void TestHome::write(const QString &relative, const QByteArray &content) const
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).path());
    QFile f(target);
    // ASSERT_TRUE returns from this function when it fails, so a file that cannot be opened is
    // reported and left unwritten.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << target.toStdString();
    f.write(content);
}

namespace {
QString fromEnv(const char *name, const QString &relative)
{
    const QString base = qEnvironmentVariable(name);
    return QDir::cleanPath(base + QLatin1Char('/') + relative);
}
} // namespace

QString sourcePath(const QString &relative)
{
    return fromEnv("PLENVOX_SOURCE_DIR", relative);
}

QString fixturePath(const QString &relative)
{
    return sourcePath(QStringLiteral("tests/fixtures/") + relative);
}

QString binPath(const QString &relative)
{
    return fromEnv("PLENVOX_BIN_DIR", relative);
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
