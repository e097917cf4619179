#pragma once

#include <QProcess>
#include <QString>

// An X display of the test's own, on a display number Xvfb finds free, for
// as long as the object lives; no name when Xvfb is not installed.
class OwnDisplay
{
  public:
    OwnDisplay();
    ~OwnDisplay();
    OwnDisplay(const OwnDisplay &) = delete;
    OwnDisplay &operator=(const OwnDisplay &) = delete;

    // ":7"; empty when there is no display.
    QString name() const { return m_name; }
    // The X server's process, to end it as a session's end does.
    qint64 serverPid() const { return m_server.processId(); }
    // Waits until the X server has ended.
    bool waitUntilEnded();

  private:
    QProcess m_server;
    QString m_name;
};
