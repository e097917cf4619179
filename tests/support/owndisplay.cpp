#include "support/owndisplay.h"

#include <QFileInfo>

OwnDisplay::OwnDisplay()
{
    if (!QFileInfo::exists("/usr/bin/Xvfb"))
        return;
    // The number goes to standard output once the display takes clients.
    m_server.start("/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-ac"});
    if (m_server.waitForReadyRead(30000))
        m_name = ":" + QString::fromLatin1(m_server.readLine()).trimmed();
}

OwnDisplay::~OwnDisplay()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(10000))
        m_server.kill();
}

bool OwnDisplay::waitUntilEnded()
{
    return m_server.state() == QProcess::NotRunning || m_server.waitForFinished(30000);
}
