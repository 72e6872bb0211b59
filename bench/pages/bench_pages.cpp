/*
 * Qt Test benchmarks of page building: the start page of every review slot written through
 * PageBuilder, the same start pages composed and converted to Shift_JIS in memory with no file,
 * and one review's page built from a user HTML file of 256 KB to 4 MB packed with macros. Each
 * test prepares its inputs outside QBENCHMARK, so only the builds are timed. All files go into the
 * one temporary folder held by the test object, under the user's generic data location.
 */
#include "builtinpages.h"
#include "fakelivesettings.h"
#include "pagebuilder.h"
#include "shiftjis.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Slots differ only in the server path, e.g. i = 3 gives "server3/index.html"; the timing,
// start-text and server boxes are all set, and the start text holds a line break.
ServerReview benchReview(int i)
{
    ServerReview r = ServerReview::defaults();
    r.editDinamicServer = QStringLiteral("server%1/index.html").arg(i);
    r.cboxTiming = true;
    r.editTiming = QStringLiteral("5");
    r.cboxStartText = true;
    r.memoStartText = QStringLiteral("ただいま運転中です。<BR>\r\n10時〜23時に運転しています。");
    r.cboxServer = true;
    return r;
}

// About `size` bytes of Shift_JIS HTML with one of the nine macros every
// 80 bytes or so.
QByteArray userPage(qsizetype size)
{
    // Five lines taken in turn; the third carries non-ASCII bytes and ends in CRLF, and the last
    // has no macro at all.
    static const char* const lines[] = {
        "<P>Address: <A HREF=\"http://%LOCAL_IPADDRESS%/\">%LOCAL_IPADDRESS%</A></P>\n",
        "<P>Date: %LOCAL_MONTH%/%LOCAL_DAY%/%LOCAL_YEAR% plain text to pad the line</P>\n",
        "<P>Time: %LOCAL_HOUR%:%LOCAL_MINUTE%:%LOCAL_SECOND% "
        "\x83\x54\x81\x5B\x83\x6F\x81\x5B</P>\r\n",
        "<P>%LOCAL_DATETIME_EN / %LOCAL_DATETIME% and a line without any macro at all</P>\n",
        "<P>A line without any macro, just text to make the page a little longer.</P>\n",
    };
    QByteArray page;
    page.reserve(size + 128);
    // Whole lines are appended until the size is reached, so the page overshoots `size` by less
    // than one line, which the 128 spare bytes of the reserve cover.
    for (int i = 0; page.size() < size; ++i)
        page += lines[i % std::size(lines)];
    return page;
}

// QTemporaryDir replaces the XXXXXX with random characters; mkpath makes sure the parent folder
// exists first.
QString dataDiskFolderTemplate()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(data);
    return data + QStringLiteral("/rivo-bench-XXXXXX");
}

} // namespace

class BenchPages : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and fails it when the temporary folder could not be made.
    void init() { QVERIFY(m_dir.isValid()); }

    void startPagesForAllReviews_data()
    {
        QTest::addColumn<QString>("notice");
        // An empty notice keeps benchReview's start text; the second row puts in an emoji, a
        // character that has no Shift_JIS form.
        QTest::newRow("Shift_JIS notice") << QString();
        QTest::newRow("notice with an emoji") << QStringLiteral("運転中です 😀");
    }

    void startPagesForAllReviews()
    {
        QFETCH(QString, notice);
        ProgramValues values;
        for (int i = 0; i < REVIEW_SLOTS; ++i) {
            values.reviewTable[i] = benchReview(i);
            if (!notice.isEmpty())
                values.reviewTable[i].memoStartText = notice;
        }
        FakeLiveSettings settings;
        SystemClock clock;
        // One builder serves every slot and replaces the same T.html, so each benchmark pass
        // replaces that file REVIEW_SLOTS times.
        PageBuilder builder(values, settings, clock, m_dir.filePath(QStringLiteral("T.html")));
        QBENCHMARK
        {
            for (int i = 0; i < REVIEW_SLOTS; ++i)
                builder.BuildPage(QStringLiteral("192.0.2.45"), i);
        }
    }

    // The same pages without the file: what the build itself costs, apart from
    // replacing the file.
    void startPageTextsForAllReviews_data() { startPagesForAllReviews_data(); }

    void startPageTextsForAllReviews()
    {
        QFETCH(QString, notice);
        FakeLiveSettings settings;
        ProgramValues values;
        QList<ServerReview> reviews;
        for (int i = 0; i < REVIEW_SLOTS; ++i) {
            reviews << benchReview(i);
            if (!notice.isEmpty())
                reviews.last().memoStartText = notice;
        }
        // Summed over every pass and checked at the end, so the converted pages are used.
        qsizetype bytes = 0;
        QBENCHMARK
        {
            for (const ServerReview& review : reviews) {
                // Built inside the loop so that gathering the page values is counted with the
                // composing.
                const PageValues pageValues =
                    PageValues::of(review, QStringLiteral("192.0.2.45"), MessageKind::StartMessage,
                                   settings, values.versionText);
                bytes += toShiftJis(composePage(BuiltInPage::Start, pageValues)).size();
            }
        }
        QVERIFY(bytes > 0);
    }

    void userPageWithManyMacros_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("256 KB") << qsizetype(256 * 1024);
        QTest::newRow("1 MB") << qsizetype(1024 * 1024);
        QTest::newRow("4 MB") << qsizetype(4 * 1024 * 1024);
    }

    void userPageWithManyMacros()
    {
        QFETCH(qsizetype, size);
        // The inner block closes the file before the builder reads it.
        const QString userFile = m_dir.filePath(QStringLiteral("user.html"));
        {
            QFile file(userFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userPage(size));
        }
        ProgramValues values;
        // Only slot 0 uses the user's file, and only slot 0 is built.
        values.reviewTable[0].cboxOriginalHTML = true;
        values.reviewTable[0].editOrgHTML_Start = userFile;
        FakeLiveSettings settings;
        SystemClock clock;
        PageBuilder builder(values, settings, clock, m_dir.filePath(QStringLiteral("T.html")));
        QBENCHMARK
        {
            builder.BuildPage(QStringLiteral("192.0.2.45"), 0);
        }
    }

private:
    // On the disk of the user's data folder, where the transfer file lives: a
    // temporary folder on tmpfs would hide what writing the file costs.
    QTemporaryDir m_dir{dataDiskFolderTemplate()};
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(BenchPages)
#include "bench_pages.moc"
