#pragma once

#include "common/settingssection.h"
#include "engine/sendsettings.h"

#include <QString>

class SettingsFile;

// Section ApplicationDefaults of the settings file as the main program holds
// it in memory for the whole run.
struct ApplicationSettings
{
    QString MailServer;
    QString ConfiguredMailServer; // what the Options dialog shows and saves
    QString SendersEmailAddress;
    qint32 SMTPPort = 25;
    qint16 GroupMailBlockSize = 10; // at least 1
    qint32 WordWrapSize = 0;        // 0: no wrapping
    bool CheckIfDomainWantsTextOnly = false;
    QString DomainsToCheck; // separated by ";"
    QString KeyCategoryVal1;
    QString KeyCategoryVal2;
    QString MailEventProfile; // the delivery-options file name
    bool ServerWantsBracket = SendSettings().ServerWantsBracket;
    bool BracketOnFrom = true;
    bool JogServer = false;
};

// Writes the fourteen first-run keys of ApplicationDefaults, in their order,
// from the in-memory values after setting the first-run ones.
void WriteDefaultSettings(SettingsFile &file, ApplicationSettings &settings);

// Loads ApplicationDefaults by the settings rule of SettingsSection: a text
// stays empty when its value is, a number, port or Boolean takes its default.
void ReadApplicationSettings(const SettingsFile &file, ApplicationSettings &settings);

// What the mailing engine reads of them.
SendSettings sendSettingsOf(const ApplicationSettings &settings);

// "True" or "False", as the settings file writes a Boolean.
QString settingsBool(bool value);
