#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// What the ACT! import reads of a contact database: the contact manager's
// automation server in the original. Contact field 1 identifies a contact;
// in the e-mail table field 27 gives a record's kind (1: e-mail address) and
// field 25 the address. Failures are raised as VbError.
class ActTable
{
  public:
    virtual ~ActTable() = default;
    virtual int fieldCount() const = 0;
    virtual int recordCount() const = 0;
    virtual bool isEOF() const = 0;
    virtual void moveFirst() = 0;
    virtual void moveNext() = 0;
    // The current record's value of a field by its id.
    virtual QVariant value(int fieldId) const = 0;
    // The field collection: the name of a field id, "" when there is none.
    virtual QString fieldName(int fieldId) const = 0;
    virtual void close() = 0;
};

class ActEmailTable : public ActTable
{
  public:
    // Limits the records to those of one contact.
    virtual void selectContact(const QVariant &contactId) = 0;
};

class ActDatabase
{
  public:
    virtual ~ActDatabase() = default;
    virtual void open(const QString &path) = 0;
    virtual bool isMultiUser() const = 0;
    virtual void login(const QString &user, const QString &password) = 0;
    virtual bool hasError() const = 0;
    virtual int lastError() const = 0;
    virtual bool isOpen() const = 0;
    virtual QString name() const = 0;
    virtual ActTable &contacts() = 0;
    virtual ActEmailTable &emails() = 0;
    virtual void close() = 0;
};

// Makes the contact database object: the real one says that the contact
// manager is not available on this system (error 429); tests lend a fake.
using ActDatabaseFactory = std::function<std::unique_ptr<ActDatabase>()>;
void setActDatabaseFactory(ActDatabaseFactory factory);
std::unique_ptr<ActDatabase> createActDatabase();
