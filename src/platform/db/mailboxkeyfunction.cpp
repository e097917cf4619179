#include "platform/db/mailboxkeyfunction.h"

#include <sqlite3.h>

#include <atomic>

namespace {

std::atomic<MailboxKeyMaker> keyMaker{nullptr};

void mailboxKeyFunction(sqlite3_context *context, int, sqlite3_value **args)
{
    sqlite3_value *value = args[0];
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const MailboxKeyMaker maker = keyMaker.load();
    if (!maker) {
        sqlite3_result_error(context, "no mailbox key is set", -1);
        return;
    }
    // SQLite's own UTF-16 of the value: no decoding here that could read an
    // address otherwise than the rules do. The key goes back as UTF-8, as
    // SQLite would drop a leading U+FEFF of UTF-16, which is a character here.
    const auto *text = static_cast<const QChar *>(sqlite3_value_text16(value));
    const QString address = QString::fromRawData(text, sqlite3_value_bytes16(value) / qsizetype(sizeof(QChar)));
    const QByteArray key = maker(address).toUtf8();
    sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

} // namespace

void setMailboxKeyMaker(MailboxKeyMaker maker)
{
    keyMaker.store(maker);
}

void registerMailboxKeyFunction(sqlite3 *db)
{
    sqlite3_create_function_v2(db, MailboxKeyFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               mailboxKeyFunction, nullptr, nullptr, nullptr);
}
