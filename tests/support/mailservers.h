#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// Real mail servers on 127.0.0.1 for tests and benchmarks, each started on a
// free port and stopped when its object goes. A server that is not installed
// says so through installed(); tests then skip (GTEST_SKIP).

// A TCP port on 127.0.0.1 that nothing listens on right now.
quint16 freeLoopbackPort();

// Whether something accepts connections on the port now.
bool isListening(quint16 port);

// A server program run in the foreground for the life of the object. Run as
// root, the servers work as an unprivileged account (nobody), and the folders
// given to them are opened to it.
class LoopbackServer
{
  public:
    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;
    virtual ~LoopbackServer();

    quint16 port() const { return m_port; }
    QString portText() const { return QString::number(m_port); }
    // Why the last start failed.
    QString failure() const { return m_failure; }
    void stop();

  protected:
    // Starts program with the arguments made for a free port; true once the
    // port takes connections.
    bool launch(const QString &program, const std::function<QStringList(quint16)> &argumentsForPort);

    QString m_failure;

  private:
    QProcess m_process;
    quint16 m_port = 0;
};

// postfix's smtp-sink: takes every message and, when given a folder, dumps
// each one to its own file there.
//
//   SmtpSink sink(dir.path());
//   if (!SmtpSink::installed()) GTEST_SKIP() << "smtp-sink is not installed";
//   ASSERT_TRUE(sink.start()) << sink.failure();
//   ... send to 127.0.0.1:sink.port() ...; sink.dumpedMessages()
class SmtpSink : public LoopbackServer
{
  public:
    static QString program() { return QStringLiteral("/usr/sbin/smtp-sink"); }
    static bool installed();
    // postfix's smtp-source, the reference client of the benchmarks.
    static QString sourceProgram() { return QStringLiteral("/usr/sbin/smtp-source"); }

    explicit SmtpSink(const QString &dumpFolder = {});
    bool start();
    // The dump files written so far, each as text with its line ends as LF.
    QStringList dumpedMessages() const;

  private:
    QString m_dumpFolder;
};

// dovecot serving POP3 for one user with a maildir, everything (config,
// passwd file, mail, state, log) inside one folder.
//
//   DovecotPop3 pop(dir.path(), "tester", "secret");
//   pop.addMessage("Subject: one\r\n\r\nbody\r\n");
//   ASSERT_TRUE(pop.start()) << pop.failure();
class DovecotPop3 : public LoopbackServer
{
  public:
    static QString program() { return QStringLiteral("/usr/sbin/dovecot"); }
    static bool installed();

    DovecotPop3(const QString &folder, const QString &user, const QString &password);
    // Drops a message into the user's maildir (before or after start).
    void addMessage(const QByteArray &message);
    // Removes the messages holding this text, as another mail client would;
    // the number removed.
    int removeMessages(const QByteArray &holding);
    // Messages left in the maildir (new and cur).
    int messagesLeft() const;
    // Which of the messages given to addMessage are left, by their places
    // in the order they were added (1 for the first), in ascending order.
    QList<int> addedMessagesLeft() const;
    bool start();
    QString log() const;

  private:
    void writeConfig(quint16 port) const;
    QString m_folder;
    QString m_user;
    QString m_password;
    int m_added = 0;
};
