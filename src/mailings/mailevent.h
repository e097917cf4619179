#pragma once

#include "common/stores/deliveryoptionsstore.h"

#include <QString>

// One set of delivery options (a mail event profile) in public fields,
// loaded from and stored to a row of table Profile of the system database
// through the delivery-options store.
class MailEvent : public DeliveryOptions
{
  public:
    // The main program loads the set's name and description too.
    using Loader = DeliveryOptionsReader;

    // Loads the Profile row of that name from the system database. A field
    // whose column cannot be read (no such row, a Null yes/no column, a
    // TimeIncrement beyond 16 bits) keeps its value; nothing is reported.
    void GetMEPFromDB(const QString &TheProfileName, Loader loader = Loader::MainProgram);

    // The values the delivery-options wizard shows for this set.
    ProfileFormValues LoadProfileWizard() const;

    // Replaces the stored set named in the values, in one transaction: when
    // a value cannot be stored (a numeric box that holds no whole number, a
    // failing write) the old set stays as it was and the failure is raised,
    // for the wizard to show.
    static void storeMEP(const ProfileFormValues &values);

    // Sets the built-in default options and writes them to the default
    // profile file "Default Mail Event" in the MailEventProfiles folder.
    // senderAddress and mailServer are the settings' sender address and mail server.
    void MakeDefaultMEP(const QString &senderAddress, const QString &mailServer);
};

// Writes the default profile file with MakeDefaultMEP when it is missing;
// true when it wrote it (the caller then names it in the settings).
bool EnsureDefaultMailEventProfile(const QString &senderAddress, const QString &mailServer);
