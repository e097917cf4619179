#pragma once

#include <QString>

// The delivery-options wizard as the commands open it, lent by the program's
// composition root to whoever opens it.
class DeliveryOptionsWizard
{
  public:
    virtual ~DeliveryOptionsWizard() = default;
    // Opens the wizard modally on a new set.
    virtual void newSet() = 0;
    // Loads the stored set and, when it loaded, shows the wizard modally at
    // a page above 0 (else at its first page); false when the set is missing
    // or damaged (the wizard has said so).
    virtual bool editSet(const QString &name, int page) = 0;
};

// Deletes the set's row; a set that does not exist is told and nothing changes.
void DeleteDeliveryOptions(const QString &name);
