/*
 * Backs the Options dialog. The constructor copies the settings in memory into editable public
 * fields, and it reads the two bracket keys afresh from section ApplicationDefaults and stores
 * them back into memory at once. The view then edits those fields and calls add, remove,
 * wordWrapTextChanged and setSpinnerValue, which keep the word-wrap text and the spinner in step.
 * ok runs refusal first. Only when nothing is refused does keepInMemory copy the fields into the
 * settings, after which writeSettings writes every key and reports whether all the writes
 * succeeded.
 */
#include "shell/optionscontroller.h"

#include "shell/applicationsettings.h"
#include "shell/settingsfile.h"

#include "common/stringfunctions.h"
#include "platform/conversions.h"
#include "platform/vberror.h"

namespace {

const QString kSection = QStringLiteral("ApplicationDefaults");
const QChar kDomainSeparator = QLatin1Char(';');

// The default goes to two places: to GetSetting, so a missing or empty key reads as its
// settingsBool text, and to convertedSetting, which turns the text into a bool through CBool.
bool readBracket(SettingsFile &file, const char *key, bool defaultValue)
{
    const QString text = file.GetSetting(kSection, QLatin1String(key), settingsBool(defaultValue));
    return convertedSetting<bool>(text, defaultValue, [](const QString &t) { return CBool(t); });
}

// Gives an empty optional when isLong rejects the text, so CLng only ever receives text that
// isLong accepted.
std::optional<qint32> wholeNumber(const QString &text)
{
    if (!StringFunctionsObject::isLong(text))
        return std::nullopt;
    return CLng(text);
}

} // namespace

OptionsController::OptionsController(ApplicationSettings &settings, SettingsFile &file, bool startPVCentral)
    : smtpServer(settings.ConfiguredMailServer)
    , smtpPort(QString::number(settings.SMTPPort))
    , startWithConsole(startPVCentral)
    , textOnly(settings.CheckIfDomainWantsTextOnly)
    , m_settings(settings)
    , m_file(file)
{
    // A stored width outside 0..100 is clamped for the spinner, so a stored 250 shows as 100. The
    // box text is built from the clamped value, not the stored one.
    m_spinner = qBound(WordWrapMinimum, int(settings.WordWrapSize), WordWrapMaximum);
    m_wordWrapText = QString::number(m_spinner);
    // Blank pieces between separators are dropped, so "a.com;;b.com;" gives two entries. The
    // pieces that are kept are not trimmed.
    for (const QString &piece : settings.DomainsToCheck.split(kDomainSeparator))
        if (!piece.trimmed().isEmpty())
            domains.append(piece);
    // The values read here go into the settings in memory now, before the user answers, so Cancel
    // does not undo them. SendSettings() supplies the defaults.
    m_settings.ServerWantsBracket = readBracket(m_file, "ServerWantsBracket", SendSettings().ServerWantsBracket);
    m_settings.BracketOnFrom = readBracket(m_file, "BracketOnFrom", SendSettings().BracketOnFrom);
    rcptUseBracket = m_settings.ServerWantsBracket;
    fromUseBracket = m_settings.BracketOnFrom;
}

bool OptionsController::add()
{
    const QString domain = domainText.trimmed();
    if (domain.isEmpty())
        return false;
    // The check is case-sensitive, so Example.com and example.com are both kept. A duplicate still
    // returns true, so the box text is selected either way.
    if (!domains.contains(domain, Qt::CaseSensitive))
        domains.append(domain);
    return true;
}

void OptionsController::remove(int row)
{
    // Rows out of range, including -1 for no current entry, are ignored.
    if (row >= 0 && row < domains.size())
        domains.removeAt(row);
}

bool OptionsController::wordWrapTextChanged(const QString &text)
{
    // The raw text is kept whatever it holds, so refusal judges exactly what the box shows, pasted
    // text included.
    m_wordWrapText = text;
    const QString trimmed = text.trimmed();
    // An empty box moves the spinner to 0. The text becomes "0" only if the spinner was elsewhere,
    // because setSpinnerValue rewrites the text only when the value changes.
    if (trimmed.isEmpty()) {
        setSpinnerValue(WordWrapMinimum);
        return false;
    }
    const std::optional<qint32> number = wholeNumber(trimmed);
    if (!number)
        return false; // a pasted text: OK refuses it
    // Typing 150 with the spinner at 80 sets the spinner to 100 and the text to "100", and true
    // asks the view to select the whole text. If the spinner was already at 100, the typed "150"
    // stays in the box. A pasted negative moves the spinner to 0.
    if (*number > WordWrapMaximum || *number < WordWrapMinimum) {
        setSpinnerValue(*number > WordWrapMaximum ? WordWrapMaximum : WordWrapMinimum);
        return true;
    }
    // An in-range value such as "07" sets the spinner to 7. The text is rewritten to "7" only when
    // the spinner held a different value.
    setSpinnerValue(*number);
    return false;
}

void OptionsController::setSpinnerValue(int value)
{
    // Setting the spinner to the value it already holds leaves the box text as it is.
    const int bounded = qBound(WordWrapMinimum, value, WordWrapMaximum);
    if (bounded == m_spinner)
        return;
    m_spinner = bounded;
    m_wordWrapText = QString::number(m_spinner); // the box follows a change of the spinner
}

bool OptionsController::acceptsKey(QChar typed)
{
    // Every other character, the minus sign included, is held back, so a negative or non-numeric
    // value can reach the box only by pasting.
    return (typed >= QLatin1Char('0') && typed <= QLatin1Char('9')) || typed == QChar(0x08);
}

std::optional<OptionsController::Outcome> OptionsController::refusal() const
{
    const QString wordWrapBox = QStringLiteral("txtWordWrap");
    // The box text is checked rather than the spinner, so text that is not a number is refused
    // here even when the spinner holds a valid value.
    const std::optional<qint32> width = wholeNumber(m_wordWrapText);
    if (!width)
        return Outcome{.message = QStringLiteral("You must enter a number for the Word Wrap.  If you want to turn "
                                                 "word wrap off then enter 0 in the box."),
                       .refusedBox = wordWrapBox};
    // A negative value can only arrive by pasting, since acceptsKey blocks the minus sign.
    if (*width < 0)
        return Outcome{.message = QStringLiteral("You must enter a number that is equal to 0 or more for the Word "
                                                 "Wrap.  If you want to turn word wrap off then enter 0 in the box."),
                       .refusedBox = wordWrapBox};
    // A blank port counts as 25, the same value keepInMemory stores. For example, " 2525 " is
    // trimmed and passes, while 70000 or 0 is refused.
    const QString port = smtpPort.trimmed().isEmpty() ? QStringLiteral("25") : smtpPort.trimmed();
    const std::optional<qint32> number = wholeNumber(port);
    if (!number || *number < 1 || *number > 65535)
        return Outcome{.message = QStringLiteral("You must enter a port number between 1 and 65535 for the SMTP Port."),
                       .refusedBox = QStringLiteral("SmtpPort")};
    return std::nullopt;
}

void OptionsController::keepInMemory()
{
    // The field itself becomes "25" as well, so the view shows the value that is stored.
    if (smtpPort.trimmed().isEmpty())
        smtpPort = QStringLiteral("25");
    m_settings.WordWrapSize = m_spinner;
    m_settings.CheckIfDomainWantsTextOnly = textOnly;
    m_settings.DomainsToCheck = domains.join(kDomainSeparator);
    m_settings.ConfiguredMailServer = smtpServer.trimmed();
    // refusal has already confirmed that the trimmed port is a whole number between 1 and 65535.
    m_settings.SMTPPort = CLng(smtpPort.trimmed());
    // MailServer is reset to the newly configured server as well.
    m_settings.MailServer = m_settings.ConfiguredMailServer;
    m_settings.ServerWantsBracket = rcptUseBracket;
    m_settings.BracketOnFrom = fromUseBracket;
}

bool OptionsController::writeSettings()
{
    const std::pair<const char *, QString> keys[] = {
        {"MailServer", m_settings.ConfiguredMailServer},
        {"SMTPPort", QString::number(m_settings.SMTPPort)},
        {"ServerWantsBracket", settingsBool(m_settings.ServerWantsBracket)},
        {"BracketOnFrom", settingsBool(m_settings.BracketOnFrom)},
        {"StartPVCentral", startWithConsole ? QStringLiteral("1") : QStringLiteral("0")},
        {"WordWrapSize", QString::number(m_settings.WordWrapSize)},
        {"CheckIfDomainWantsTextOnly", settingsBool(m_settings.CheckIfDomainWantsTextOnly)},
        {"DomainsToCheck", m_settings.DomainsToCheck},
    };
    bool written = true;
    // Because the write comes before &&, every key is still written after an earlier failure. The
    // result is false if any single write failed.
    for (const auto &[key, value] : keys)
        written = m_file.WriteKeyName(kSection, QLatin1String(key), value) && written;
    return written;
}

OptionsController::Outcome OptionsController::ok()
{
    if (const std::optional<Outcome> refused = refusal())
        return *refused;
    keepInMemory();
    // A failed write leaves kept true and close false: the values stay in effect in memory and the
    // dialog stays open with the message.
    if (!writeSettings())
        return {.kept = true,
                .message = QStringLiteral("The options could not be saved to %1.\r\nThey apply until the program "
                                          "ends; check that the file and its folder may be written, then press OK "
                                          "again.")
                               .arg(m_file.path())};
    return {.kept = true, .close = true};
}
