#include "mailbox/pop3password.h"

#include <QByteArray>

namespace {

const QByteArray Key = QByteArrayLiteral("Plenvox POP3 account");
constexpr int StoredColumnSize = 50;

QByteArray scramble(QByteArray bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ Key[i % Key.size()]);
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
