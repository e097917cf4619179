/*
 * Finds the program folder and the core library's folder, and turns a message's picture names into
 * files. AppPath prefers PLENVOX_HOME, else the executable's folder, which executableFolder reads
 * from /proc before a QCoreApplication exists; appFile and the picture functions build on AppPath.
 */
#include "platform/apppath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before a QCoreApplication exists, /proc tells where the executable is.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

} // namespace

void keepNewFilesPrivate()
{
    // umask sets a new mask and returns the old one, so the inner call reads the current mask and
    // the outer call restores it with the group and other bits added: 022 becomes 077.
    umask(umask(0) | 077);
}

QString AppPath()
{
    const QString home = qEnvironmentVariable("PLENVOX_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    return QDir::cleanPath(executableFolder());
}

QString programFilesPath()
{
    Dl_info info{};
    // dladdr on one of this code's own functions names the file holding it, so the result follows
    // the library, not the executable.
    if (dladdr(reinterpret_cast<void *>(&programFilesPath), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath();
    return QDir::cleanPath(executableFolder());
}

QString appFile(const QString &relative)
{
    return AppPath() + QLatin1Char('/') + relative;
}

QString messagePictureFolder()
{
    return AppPath() + QLatin1Char('/');
}

QString messagePicturePath(const QString &name)
{
    QString path = name;
    if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        QUrl url(name);
        // "localhost" is this computer, as a browser reads it.
        if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
            url.setHost(QString());
        path = url.toLocalFile();
    }
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return QDir::cleanPath(messagePictureFolder() + path);
}
