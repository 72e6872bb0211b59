/*
 * Tests SingleInstanceGuard inside one process. acquire() is tried on a free lock path, on a path
 * a second guard already holds, and on a path whose folder was never made. userRuntimeFolder() is
 * checked against a temporary tree that stands in for the run and tmp roots, where each candidate
 * folder is made private, open, a link, a plain file or owned by another user. Every file and
 * folder lives under a QTemporaryDir that is removed when the test ends.
 */
#include "singleinstanceguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

// Registers the enum so it can be a QTest data column and come back through QFETCH.
Q_DECLARE_METATYPE(SingleInstanceGuard::Result)

// Only a lock held by another copy keeps the program out; a lock file that
// cannot be made at all is not taken for a second copy.
class TestSingleInstanceGuard : public QObject {
    Q_OBJECT

private slots:
    void acquire_data()
    {
        QTest::addColumn<QString>("lockFile");
        QTest::addColumn<bool>("heldByAnother");
        QTest::addColumn<SingleInstanceGuard::Result>("expected");
        QTest::newRow("free") << "RIVO.lock" << false << SingleInstanceGuard::Result::Acquired;
        QTest::newRow("held") << "RIVO.lock" << true
                              << SingleInstanceGuard::Result::RunningElsewhere;
        // Nothing creates "missing" inside the temporary folder, so the guard cannot make its
        // file; that must give Unavailable, not RunningElsewhere.
        QTest::newRow("folder missing")
            << "missing/RIVO.lock" << false << SingleInstanceGuard::Result::Unavailable;
    }

    void acquire()
    {
        QFETCH(QString, lockFile);
        QFETCH(bool, heldByAnother);
        QFETCH(SingleInstanceGuard::Result, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(lockFile);

        // QLockFile locks per process too, so a second guard in this process
        // stands for the other copy.
        SingleInstanceGuard other(path);
        // The other guard takes the lock only in the held rows; otherwise it exists but holds
        // nothing. It stays alive until the function returns, so it keeps the lock while the
        // second guard tries.
        if (heldByAnother)
            QCOMPARE(other.acquire(), SingleInstanceGuard::Result::Acquired);

        SingleInstanceGuard guard(path);
        QCOMPARE(guard.acquire(), expected);
    }

    // Which folder holds the user's lock: found from the user alone.
    void userRuntimeFolder_data()
    {
        // States: "private" is a 0700 folder, "open" is 0755, "link" is a symlink to the elsewhere
        // folder, "file" is a plain file, "foreign" is 0700 but chowned away, and "missing" makes
        // nothing.
        QTest::addColumn<QString>("runtime");  // state of <run>/<uid>
        QTest::addColumn<QString>("fallback"); // state of <tmp>/RIVO-<uid> before
        QTest::addColumn<QString>("expected"); // "runtime", "fallback" or ""

        // Taken together, the rows say: the runtime folder is used only when it is a private
        // folder. Otherwise the fallback is used, made if missing and reused if private. A
        // fallback that is a link, open, a file or foreign gives an empty string.
        QTest::newRow("the user's runtime folder") << "private"
                                                   << "missing"
                                                   << "runtime";
        QTest::newRow("no runtime folder: one of its own") << "missing"
                                                           << "missing"
                                                           << "fallback";
        QTest::newRow("its own folder again") << "missing"
                                              << "private"
                                              << "fallback";
        QTest::newRow("runtime folder open to others") << "open"
                                                       << "missing"
                                                       << "fallback";
        QTest::newRow("runtime folder is a link") << "link"
                                                  << "missing"
                                                  << "fallback";
        QTest::newRow("own folder is a link") << "missing"
                                              << "link"
                                              << "";
        QTest::newRow("own folder open to others") << "missing"
                                                   << "open"
                                                   << "";
        QTest::newRow("own folder is a file") << "missing"
                                              << "file"
                                              << "";
        QTest::newRow("own folder of another user") << "missing"
                                                    << "foreign"
                                                    << "";
    }

    void userRuntimeFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, fallback);
        QFETCH(QString, expected);
        // chown to a different owner fails for an ordinary user, so the foreign rows can only run
        // as root.
        if ((runtime == u"foreign" || fallback == u"foreign") && ::getuid() != 0)
            QSKIP("giving a folder to another user needs root");

        QTemporaryDir root;
        const uid_t uid = ::getuid();
        const QString runRoot = root.filePath(QStringLiteral("run"));
        const QString tmpRoot = root.filePath(QStringLiteral("tmp"));
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(runRoot) && QDir().mkpath(tmpRoot) && QDir().mkpath(elsewhere));
        // The link target is owner-only, so a "link" row differs from "private" only in being a
        // symlink; it must still be refused.
        QVERIFY(QFile::setPermissions(elsewhere,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const auto make = [&](const QString& path, const QString& state) {
            if (state == u"private" || state == u"open" || state == u"foreign") {
                QVERIFY(QDir().mkpath(path));
                // Sets the mode explicitly, because the mode mkpath leaves depends on the umask.
                QCOMPARE(
                    ::chmod(QFile::encodeName(path).constData(), state == u"open" ? 0755 : 0700),
                    0);
                if (state == u"foreign")
                    QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
            } else if (state == u"link") {
                QVERIFY(QFile::link(elsewhere, path));
            } else if (state == u"file") {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        };
        // With uid 1000 these are <root>/run/1000 and <root>/tmp/RIVO-1000.
        const QString runtimePath = runRoot + u'/' + QString::number(uid);
        const QString fallbackPath = tmpRoot + QStringLiteral("/RIVO-") + QString::number(uid);
        make(runtimePath, runtime);
        make(fallbackPath, fallback);

        // Passing the roots lets the lookup run against the temporary tree instead of the
        // machine's own folders.
        const QString folder = SingleInstanceGuard::userRuntimeFolder(uid, runRoot, tmpRoot);
        const QString wanted = expected == u"runtime"    ? runtimePath
                               : expected == u"fallback" ? fallbackPath
                                                         : QString();
        QCOMPARE(folder, wanted);
        // When the fallback is chosen, it must now exist as a real folder. Masking out every owner
        // bit must leave nothing, so no group or other permission is set.
        if (expected == u"fallback") {
            QFileInfo made(fallbackPath);
            QVERIFY(made.isDir() && !made.isSymLink());
            QCOMPARE(made.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::Permissions());
        }
    }
};

QTEST_GUILESS_MAIN(TestSingleInstanceGuard)
#include "test_singleinstanceguard.moc"
