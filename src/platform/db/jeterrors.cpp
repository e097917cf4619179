#include "platform/db/jeterrors.h"

#include "platform/durablefile.h"
#include "platform/vberror.h"

#include <QHash>
#include <QRegularExpression>

#include <cerrno>

#include <sqlite3.h>

namespace {

const QString ErrorSource = QStringLiteral("DAO.Database");

// The engine's own wording; %1 is the name the error concerns.
QString jetErrorText(int number)
{
    static const QHash<int, QString> texts = {
        {JetErr::InvalidArgument, QStringLiteral("Invalid argument.")},
        {JetErr::UpdateWithoutEdit, QStringLiteral("Update or CancelUpdate without AddNew or Edit.")},
        {JetErr::NoCurrentRecord, QStringLiteral("No current record.")},
        {JetErr::DuplicateKey,
         QStringLiteral("The changes you requested to the table were not successful because they would create "
                        "duplicate values in the index, primary key, or relationship.  Change the data in the field "
                        "or fields that contain duplicate data, remove the index, or redefine the index to permit "
                        "duplicate entries and try again.")},
        {JetErr::FileNotFound, QStringLiteral("Could not find file '%1'.")},
        {JetErr::DiskFull, QStringLiteral("Not enough space on disk.")},
        {JetErr::ReadOnly, QStringLiteral("Cannot update.  Database or object is read-only.")},
        {JetErr::TableExists, QStringLiteral("Table '%1' already exists.")},
        {JetErr::NoTransaction, QStringLiteral("You tried to commit or rollback a transaction without first "
                                               "beginning a transaction.")},
        {JetErr::DiskOrNetworkError, QStringLiteral("Disk or network error.")},
        {JetErr::ResourcesExceeded, QStringLiteral("System resource exceeded. %1")},
        {JetErr::OperationCanceled, QStringLiteral("Operation canceled by user.")},
        {JetErr::QueryTimeout, QStringLiteral("The query was stopped because it ran longer than %1 seconds.")},
        {JetErr::NotValidPath, QStringLiteral("'%1' is not a valid path.  Make sure that the path name is spelled "
                                              "correctly and that you are connected to the server on which the file "
                                              "resides.")},
        {JetErr::NotExpectedFormat, QStringLiteral("External table is not in the expected format.")},
        {JetErr::DatabaseCorrupt, QStringLiteral("Cannot open database '%1'.  It may not be a database that your "
                                                 "application recognizes, or the file may be corrupt.")},
        {JetErr::CannotOpen, QStringLiteral("The Microsoft Jet database engine cannot open the file '%1'.  It is "
                                            "already opened exclusively by another user, or you need permission to "
                                            "view its data.")},
        {JetErr::TooFewParameters, QStringLiteral("Too few parameters. Expected 1. (%1)")},
        {JetErr::SyntaxError, QStringLiteral("Syntax error in query expression '%1'.")},
        {JetErr::TableNotFound, QStringLiteral("The Microsoft Jet database engine cannot find the input table or "
                                               "query '%1'.  Make sure it exists and that its name is spelled "
                                               "correctly.")},
        {JetErr::UndefinedFunction, QStringLiteral("Undefined function '%1' in expression.")},
        {JetErr::CharactersAfterEnd, QStringLiteral("Characters found after end of SQL statement.")},
        {JetErr::FieldTooSmall, QStringLiteral("The field is too small to accept the amount of data you attempted "
                                               "to add.  Try inserting or pasting less data.")},
        {JetErr::RecordDeleted, QStringLiteral("Record is deleted.")},
        {JetErr::DatabaseExists, QStringLiteral("Database already exists.")},
        {JetErr::Locked, QStringLiteral("Could not update; currently locked.")},
        {JetErr::FieldInIndex, QStringLiteral("Can't delete a field that is part of an index or is needed by the "
                                              "system.")},
        {JetErr::PrimaryKeyExists, QStringLiteral("Primary key already exists.")},
        {JetErr::ItemNotFound, QStringLiteral("Item not found in this collection.")},
        {JetErr::RequiredField, QStringLiteral("The field '%1' cannot contain a Null value because the Required "
                                               "property for this field is set to True.  Enter a value in this "
                                               "field.")},
        {JetErr::ZeroLengthField, QStringLiteral("Field '%1' cannot be a zero-length string.")},
        {JetErr::NotADatabase, QStringLiteral("Unrecognized database format '%1'.")},
        {JetErr::FieldExists, QStringLiteral("Field '%1' already exists in table.")},
        {JetErr::ObjectInvalid, QStringLiteral("Object invalid or no longer set.")},
        {JetErr::TypeMismatch, QStringLiteral("Data type mismatch in criteria expression.")},
    };
    return texts.value(number, QStringLiteral("%1"));
}

// A rule trigger raises "pvx:<number>:<table.column>" (see tabledef.cpp).
bool ruleFailure(const QString &message, int *number, QString *name)
{
    static const QRegularExpression rule(QStringLiteral("^pvx:(\\d+):(.*)$"));
    const auto match = rule.match(message);
    if (!match.hasMatch())
        return false;
    *number = match.captured(1).toInt();
    *name = match.captured(2);
    return true;
}

int numberForErrorMessage(const QString &message)
{
    static const QList<QPair<QString, int>> prefixes = {
        {QStringLiteral("no such table"), JetErr::TableNotFound},
        {QStringLiteral("no such column"), JetErr::TooFewParameters},
        {QStringLiteral("duplicate column name"), JetErr::FieldExists},
        {QStringLiteral("no such function"), JetErr::UndefinedFunction},
        {QStringLiteral("cannot drop"), JetErr::FieldInIndex},
    };
    for (const auto &[prefix, number] : prefixes) {
        if (message.startsWith(prefix))
            return number;
    }
    if (message.startsWith(QLatin1String("table ")) && message.endsWith(QLatin1String("already exists")))
        return JetErr::TableExists;
    if (message.contains(QLatin1String("syntax error")) || message.startsWith(QLatin1String("unrecognized token")))
        return JetErr::SyntaxError;
    return JetErr::ReservedError;
}

// The name a SQLite message ends with ("no such table: x" -> "x").
QString nameInMessage(const QString &message)
{
    const int colon = message.indexOf(QLatin1String(": "));
    if (colon < 0)
        return {};
    QString name = message.mid(colon + 2).trimmed();
    if (name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    return name;
}

} // namespace

int jetErrorNumber(int extendedCode, const QString &message)
{
    int ruleNumber = 0;
    QString ruleName;
    if (ruleFailure(message, &ruleNumber, &ruleName))
        return ruleNumber;
    switch (extendedCode) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return JetErr::DuplicateKey;
    case SQLITE_CONSTRAINT_NOTNULL:
        return JetErr::RequiredField;
    case SQLITE_AUTH:
        return JetErr::ReadOnly;
    }
    switch (extendedCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return JetErr::Locked;
    case SQLITE_NOTADB:
        return JetErr::NotADatabase;
    case SQLITE_CORRUPT:
        return JetErr::DatabaseCorrupt;
    case SQLITE_CANTOPEN:
        return JetErr::CannotOpen;
    case SQLITE_READONLY:
        return JetErr::ReadOnly;
    case SQLITE_FULL:
        return JetErr::DiskFull;
    case SQLITE_IOERR:
        return JetErr::DiskOrNetworkError;
    case SQLITE_MISMATCH:
        return JetErr::TypeMismatch;
    case SQLITE_TOOBIG:
        return JetErr::FieldTooSmall;
    case SQLITE_RANGE:
        return JetErr::InvalidArgument;
    case SQLITE_ERROR:
        return numberForErrorMessage(message);
    }
    return JetErr::ReservedError;
}

void raiseJetError(int number, const QString &name)
{
    const QString text = jetErrorText(number);
    raiseError(number, text.contains(QLatin1String("%1")) ? text.arg(name) : text, ErrorSource);
}

bool isJetError(const VbError &error, int number)
{
    return error.number() == number && error.source() == ErrorSource;
}

void raiseSqliteError(sqlite3 *db, int rc, const QString &context)
{
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int number = jetErrorNumber((code & 0xff) == (rc & 0xff) ? code : rc, message);
    int ruleNumber = 0;
    QString name;
    if (!ruleFailure(message, &ruleNumber, &name)) {
        name = number == JetErr::NotADatabase || number == JetErr::CannotOpen || number == JetErr::DatabaseCorrupt
                   ? context
                   : nameInMessage(message);
        if (number == JetErr::SyntaxError || name.isEmpty())
            name = context;
    }
    // SQLite has forgotten the system's error by now; the file is named as
    // every full disk is told.
    if (number == JetErr::DiskFull && db)
        raiseError(number, writeFailure(QString::fromUtf8(sqlite3_db_filename(db, "main")), ENOSPC), ErrorSource);
    if (number == JetErr::ReservedError)
        raiseError(number, message + (context.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(context)),
                   ErrorSource);
    raiseJetError(number, name);
}
