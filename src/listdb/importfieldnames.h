#pragma once

#include <QString>

// The source columns mapped to the four key columns of a list.
struct ImportFieldNames
{
    QString email; // ImportEmailField
    QString firstName;
    QString lastName;
    QString title;
};
