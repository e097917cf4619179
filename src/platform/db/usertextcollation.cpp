#include "platform/db/usertextcollation.h"

#include <QLocale>
#include <QString>

#include <sqlite3.h>

namespace {

int compareUserText(void *collator, int leftLength, const void *left, int rightLength, const void *right)
{
    return static_cast<const QCollator *>(collator)->compare(
        QString::fromUtf8(static_cast<const char *>(left), leftLength),
        QString::fromUtf8(static_cast<const char *>(right), rightLength));
}

void deleteCollator(void *collator)
{
    delete static_cast<QCollator *>(collator);
}

} // namespace

QCollator userTextCollator()
{
    const QLocale user;
    QCollator collator(user.language() == QLocale::C ? QLocale(QLocale::English) : user);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

void registerUserTextCollation(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, UserTextCollation, SQLITE_UTF8, new QCollator(userTextCollator()), compareUserText,
                                deleteCollator);
}
