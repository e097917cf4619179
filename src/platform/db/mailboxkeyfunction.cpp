#include "platform/db/mailboxkeyfunction.h"

#include "platform/db/storedtext.h"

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
    // The key is written into a buffer kept for the next row.
    thread_local QByteArray key;
    maker(storedBytes(sqlite3_value_text(value), sqlite3_value_bytes(value)), key);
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
