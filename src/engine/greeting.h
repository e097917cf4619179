#pragma once

#include "engine/fieldrecord.h"

#include <QString>

// The fourteen greeting settings of a message, loaded once per mailing.
struct GreetingSettings
{
    QString salutation;              // slot 0
    QString titleField;              // slot 1: "Title" when the title is used, else empty
    QString firstNameField;          // slot 2: "FirstName" when used
    QString lastNameField;           // slot 3: "LastName" when used
    QString punctuation;             // slot 4
    QString genericName;             // slot 5
    bool missingFNameOption = false; // slot 6: greet by the last name when the first is missing
    bool missingLNameOption = false; // slot 7: greet by the first name when the last is missing
    bool greetingManagerOn = false;  // slot 8
    int greetingType = -1;           // slot 9: 1 personal, 0 group, -1 none
    int addressType = 0;             // slot 10: 1 personal To, 0 group To
    QString groupGreeting;           // slot 11
    QString groupAddress;            // slot 12
    QString htmlGreeting;            // slot 13: template with {Prefix} and {Salutation}
};

// The settings of a Message row; a missing column raises error 3265.
GreetingSettings InitGreetingManager(const FieldRecord &message);

bool IsGreetingManagerOn(const GreetingSettings &settings);
bool IsGreetingType(const GreetingSettings &settings, int value);
bool IsPersonalGreetingType(const GreetingSettings &settings);
bool HasNameFields(const GreetingSettings &settings);
bool HasPersonalGreeting(const GreetingSettings &settings);

// Greeting mode: the greeting line of the recipient (salutation, names,
// punctuation, CR LF). Name mode: the recipient's display name. An empty
// record stands for a missing record set and gives the empty text.
QString BuildGreetingText(const FieldRecord &recipient, const GreetingSettings &settings, bool greetingMode);

// Puts the greeting at the start of the plain-text part's content (or of the
// whole text when plain is true).
void InsertTextGreeting(QString &text, const QString &greeting, bool plain);

// The HTML greeting: the template's body with its placeholders filled by the
// greeting's text (prefix, names, punctuation, or the group greeting) with
// &, <, > and " escaped. A body that neither sets the placeholders in a
// block of its own nor breaks the line after them gets a "<br>" at its end.
QString ParseHTMLGreeting(const GreetingSettings &settings, const QString &greeting);

// Puts insert right after the opening body tag ("<BODY" and the next ">").
void InsertAfterBodyTag(QString &text, const QString &insert);
