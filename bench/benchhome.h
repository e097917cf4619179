#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A program folder of the benchmark's own, headless and asking nothing: made
// before the application, which reads these settings as it starts.
class BenchHome
{
  public:
    BenchHome()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("PLENVOX_PROMPTS", "stderr");
        qputenv("PLENVOX_HOME", m_dir.path().toUtf8());
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

  private:
    QTemporaryDir m_dir;
};
