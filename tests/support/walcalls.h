/*
 * Puts a wrapper around SQLite's default VFS and makes it the new default, so every file opened
 * through it gets a forwarding method table. Each write and sync on a write-ahead log is appended
 * to a static list, together with the log's base name and whether the watched path existed at that
 * moment. The constructor registers the wrapper and clears the list, and the destructor restores
 * the base VFS. All recording state is static, so only one instance should live at a time.
 */
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <sqlite3.h>
#include <unistd.h>

// SQLite's default file system, recording while it lives the writes to and
// the syncs of write-ahead logs, in their order: which log, and whether a
// watched file was still there at the time.
class WalCalls
{
  public:
    struct Call
    {
        bool sync = false; // else a write
        QString log;       // the log's file name, "plenvox.pvf-wal"
        bool watchedThere = false;
    };

    WalCalls()
    {
        s_base = sqlite3_vfs_find(nullptr);
        m_vfs = *s_base;
        m_vfs.zName = "pvx-wal-calls";
        // Each file SQLite allocates holds the recorder's File followed directly by the base VFS's
        // own file. That is why szOsFile adds both sizes, and why inner() finds the base file just
        // past File.
        m_vfs.szOsFile = int(sizeof(File)) + s_base->szOsFile;
        m_vfs.xOpen = open;
        // The 1 makes this the default VFS, so connections that name no VFS pass through the
        // recorder.
        sqlite3_vfs_register(&m_vfs, 1);
        s_calls.clear();
    }
    ~WalCalls()
    {
        // The base is made the default again before the wrapper is unregistered, so connections
        // opened afterwards bypass the recorder.
        sqlite3_vfs_register(s_base, 1);
        sqlite3_vfs_unregister(&m_vfs);
    }
    WalCalls(const WalCalls &) = delete;
    WalCalls &operator=(const WalCalls &) = delete;

    static QList<Call> calls() { return s_calls; }
    // Forgets the calls so far and watches the file from now on.
    static void watch(const QString &file)
    {
        s_watched = QFile::encodeName(file);
        s_calls.clear();
    }
    // The syncs of the log made while the watched file was there.
    static int syncsWhileWatched(const QString &log)
    {
        int syncs = 0;
        for (const Call &call : s_calls)
            syncs += call.sync && call.log == log && call.watchedThere ? 1 : 0;
        return syncs;
    }

  private:
    // The recorder's file: the base file system's file follows it.
    struct File
    {
        sqlite3_file file;
        const sqlite3_io_methods *base;
        // qstrncpy always terminates the copy, so a name longer than 255 bytes is cut short rather
        // than left unterminated.
        char log[256]; // the log's file name; empty for any other file
    };
    static sqlite3_file *inner(sqlite3_file *f)
    {
        return reinterpret_cast<sqlite3_file *>(reinterpret_cast<File *>(f) + 1);
    }
    static const sqlite3_io_methods *baseOf(sqlite3_file *f) { return reinterpret_cast<File *>(f)->base; }
    static void record(sqlite3_file *f, bool sync)
    {
        const char *log = reinterpret_cast<File *>(f)->log;
        // Only files opened as WAL have a non-empty name here, so writes and syncs on the main
        // database and its journals are not recorded.
        if (*log)
            s_calls.append({sync, QString::fromUtf8(log), ::access(s_watched.constData(), F_OK) == 0});
    }

    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
    {
        auto *file = reinterpret_cast<File *>(f);
        // pMethods starts null, so when the base open fails and sets no methods, SQLite does not
        // call this file's xClose.
        file->file.pMethods = nullptr;
        const QByteArray log =
            (flags & SQLITE_OPEN_WAL) && name ? QFileInfo(QString::fromUtf8(name)).fileName().toUtf8() : QByteArray();
        qstrncpy(file->log, log.constData(), sizeof file->log);
        const int rc = s_base->xOpen(s_base, name, inner(f), flags, outFlags);
        file->base = inner(f)->pMethods;
        if (file->base) {
            // The table is built once, from the first file that opens successfully, and every
            // later file shares it. Each forwarder finds its own base table through the file's
            // base pointer.
            static sqlite3_io_methods methods = forwarding(*file->base);
            file->file.pMethods = &methods;
        }
        return rc;
    }

    static sqlite3_io_methods forwarding(const sqlite3_io_methods &base)
    {
        sqlite3_io_methods m = base;
        // Every forwarder passes the inner file to the matching base method. Only xWrite and xSync
        // record a call before forwarding.
        m.xClose = [](sqlite3_file *f) { return baseOf(f)->xClose(inner(f)); };
        m.xRead = [](sqlite3_file *f, void *b, int n, sqlite3_int64 at) {
            return baseOf(f)->xRead(inner(f), b, n, at);
        };
        m.xWrite = [](sqlite3_file *f, const void *b, int n, sqlite3_int64 at) {
            record(f, false);
            return baseOf(f)->xWrite(inner(f), b, n, at);
        };
        m.xTruncate = [](sqlite3_file *f, sqlite3_int64 n) { return baseOf(f)->xTruncate(inner(f), n); };
        m.xSync = [](sqlite3_file *f, int flags) {
            record(f, true);
            return baseOf(f)->xSync(inner(f), flags);
        };
        m.xFileSize = [](sqlite3_file *f, sqlite3_int64 *n) { return baseOf(f)->xFileSize(inner(f), n); };
        m.xLock = [](sqlite3_file *f, int l) { return baseOf(f)->xLock(inner(f), l); };
        m.xUnlock = [](sqlite3_file *f, int l) { return baseOf(f)->xUnlock(inner(f), l); };
        m.xCheckReservedLock = [](sqlite3_file *f, int *r) { return baseOf(f)->xCheckReservedLock(inner(f), r); };
        m.xFileControl = [](sqlite3_file *f, int op, void *a) { return baseOf(f)->xFileControl(inner(f), op, a); };
        m.xSectorSize = [](sqlite3_file *f) { return baseOf(f)->xSectorSize(inner(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file *f) { return baseOf(f)->xDeviceCharacteristics(inner(f)); };
        m.xShmMap = [](sqlite3_file *f, int page, int size, int extend, void volatile **at) {
            return baseOf(f)->xShmMap(inner(f), page, size, extend, at);
        };
        m.xShmLock = [](sqlite3_file *f, int o, int n, int fl) { return baseOf(f)->xShmLock(inner(f), o, n, fl); };
        m.xShmBarrier = [](sqlite3_file *f) { baseOf(f)->xShmBarrier(inner(f)); };
        m.xShmUnmap = [](sqlite3_file *f, int d) { return baseOf(f)->xShmUnmap(inner(f), d); };
        m.xFetch = [](sqlite3_file *f, sqlite3_int64 at, int n, void **p) {
            return baseOf(f)->xFetch(inner(f), at, n, p);
        };
        m.xUnfetch = [](sqlite3_file *f, sqlite3_int64 at, void *p) { return baseOf(f)->xUnfetch(inner(f), at, p); };
        return m;
    }

    sqlite3_vfs m_vfs{};
    static inline sqlite3_vfs *s_base = nullptr;
    static inline QList<Call> s_calls;
    static inline QByteArray s_watched;
};
