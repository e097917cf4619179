#include "mailbox/pop3password.h"

#include "common/inifilesobject.h"
#include "platform/apppath.h"

#include <QByteArray>

namespace {

constexpr int StoredColumnSize = 50;

// The key lives in the settings file, not in the program or the database:
// a copy of the system database alone does not give the passwords away.
QByteArray passwordKey()
{
    IniFilesObject settings;
    settings.InitializationFileName(appFile(QString::fromLatin1(AppNames::SettingsFile)));
    QByteArray key = settings
                         .INIGetSetting(QStringLiteral("ApplicationDefaults"), QStringLiteral("POPPasswordKey"),
                                        QStringLiteral("Plenvox POP3 account"))
                         .toUtf8();
    return key.isEmpty() ? QByteArrayLiteral("Plenvox POP3 account") : key;
}

QByteArray scramble(QByteArray bytes)
{
    const QByteArray key = passwordKey();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i % key.size()]);
    return bytes;
}

} // namespace

std::optional<QString> EncodePOPPassword(const QString &password)
{
    const QString stored = QString::fromLatin1(scramble(password.toUtf8()).toBase64());
    if (stored.size() > StoredColumnSize)
        return std::nullopt;
    return stored;
}

QString DecodePOPPassword(const QString &stored)
{
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return QString::fromUtf8(scramble(*decoded));
}
