#include "platform/vberror.h"

VbError::VbError(int number, QString description, QString source)
    : m_number(number)
    , m_description(std::move(description))
    , m_source(std::move(source))
    , m_what(QStringLiteral("%1 -- %2").arg(number).arg(m_description).toStdString())
{
}

void raiseError(int number, const QString &description, const QString &source)
{
    throw VbError(number, description, source);
}
