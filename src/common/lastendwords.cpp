#include "common/lastendwords.h"

#include "common/errorlog.h"
#include "common/programfolders.h"
#include "platform/durablefile.h"
#include "platform/ownfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr qint64 kMaxBytes = 1 << 20;

QString wordsPath()
{
    return SystemFolder() + QStringLiteral("LastEndWords.json");
}

QStringList wordsLeft()
{
    const OwnFile file(wordsPath(), kMaxBytes);
    if (!file.isOpen())
        return {};
    QStringList words;
    for (const QJsonValue &word : QJsonDocument::fromJson(file.readAll()).array())
        if (word.isString())
            words << word.toString();
    return words;
}

} // namespace

void leaveWordForTheNextStart(const QString &word)
{
    QStringList words = wordsLeft();
    words << word;
    SaveFile file(wordsPath());
    if (file.open())
        file.write(QJsonDocument(QJsonArray::fromStringList(words)).toJson());
    const QString failure = file.commit();
    if (!failure.isEmpty())
        LogError(QStringLiteral("leaveWordForTheNextStart in lastendwords"), 0,
                 QStringLiteral("The next start cannot be told: ") + failure);
}

QStringList takeWordsOfTheLastEnd()
{
    const QStringList words = wordsLeft();
    QFile::remove(wordsPath());
    return words;
}
