#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class SettingsFile;
struct ApplicationSettings;

// The rules of the Options dialog frmConfiguration, callable without a click:
// what it shows when it opens, the domain list, the word-wrap box and its
// spinner, and what OK keeps in memory and writes to section
// ApplicationDefaults of the settings file.
class OptionsController
{
  public:
    static constexpr int WordWrapMinimum = 0;
    static constexpr int WordWrapMaximum = 100;

    // Opening: the values in memory, the bracket keys read afresh from the
    // file (into memory too, whatever the user does next) and the main
    // window's start-with-console flag.
    OptionsController(ApplicationSettings &settings, SettingsFile &file, bool startPVCentral);

    // The controls' values, as the view shows and edits them.
    QString smtpServer;
    QString smtpPort;
    bool rcptUseBracket = false;
    bool fromUseBracket = true;
    bool startWithConsole = true;
    bool textOnly = false; // option 1 "Send only Text Messages to..."
    QStringList domains;
    QString domainText;

    // The domain box, list and buttons work only with option 1.
    bool domainControlsEnabled() const { return textOnly; }
    // Add: the trimmed domain at the end unless listed exactly so. Returns
    // whether the domain box's text is to be selected (it was not blank).
    bool add();
    // Remove: the list's entry at row (-1: none current).
    void remove(int row);

    // The word-wrap box and its spinner.
    QString wordWrapText() const { return m_wordWrapText; }
    int spinnerValue() const { return m_spinner; }
    // The box's text changed; returns whether its whole text is to be
    // selected (a number out of range was brought into it).
    bool wordWrapTextChanged(const QString &text);
    void setSpinnerValue(int value);
    // Typed characters the box lets through: digits and Backspace.
    static bool acceptsKey(QChar typed);

    // OK. A refusal is a message to show and the box it is about, which the
    // user is taken to; the dialog then stays open. Otherwise the values are
    // kept in memory and written to the file; when a write fails the message
    // says so (the values in memory stay kept).
    struct Outcome
    {
        bool kept = false;  // the values are in memory
        bool close = false; // and in the file: the dialog closes
        QString message;
        QString refusedBox; // object name of the box refused
    };
    Outcome ok();

  private:
    std::optional<Outcome> refusal() const;
    void keepInMemory();
    bool writeSettings();

    ApplicationSettings &m_settings;
    SettingsFile &m_file;
    QString m_wordWrapText;
    int m_spinner = 0;
};
