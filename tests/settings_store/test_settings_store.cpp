/*
 * Checks SettingsStore's reading and writing of the per-user settings file, the list-text helpers,
 * PasswordProtector's key file and protected values, and the loading of SodiumLibrary. init
 * removes the settings file before every test, so each test starts with none, while the folder
 * holding it stays. Hand-written files go through writeSettingsFile, which gives each file a fresh
 * modification time so a later store notices the change. Tests that depend on file ownership skip
 * unless run as root, and initTestCase stops the whole run unless the isolating environment
 * variable is set. Tests whose data function calls addUmaskRows run once per umask through
 * useRowUmask.
 */
#include "listtext.h"
#include "passwordprotector.h"
#include "rivoerror.h"
#include "settingsstore.h"
#include "sodiumlibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Chooses which SettingsStore reader readRules calls; storedForm uses only Flag and Integer,
// treating anything other than Flag as an integer.
enum class ReadKind { Text, Integer, Flag };

// The tests take this path as the one SettingsStore uses, and openCreatesEmptyFile checks that
// store.fileName() returns it.
QString settingsFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/VEQ/RIVO.conf");
}

// A missing or unreadable file and an empty file both give an empty array, so comparisons made
// with this helper cannot tell those cases apart.
QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the settings file as a user would by hand. QSettings notices a changed
// file by its size and time, so every file written here gets a time of its own.
void writeSettingsFile(const QByteArray& content)
{
    // The counter is static and is increased before use, so the first file gets 1000000001
    // seconds, the next 1000000002, and no two files in one process share a time even when their
    // sizes match.
    static qint64 fileTime = 1'000'000'000;
    // init removes only the file, but the first test may run before the VEQ folder exists, so the
    // folder is created here.
    QDir().mkpath(QFileInfo(settingsFileName()).absolutePath());
    QFile file(settingsFileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    // Flushing before setting the time means no buffered bytes are written after it, which would
    // move the modification time again when the file closes.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(++fileTime),
                             QFileDevice::FileModificationTime));
}

// Makes every later write of this process fail, as a full disk would.
class FileSizeLimit {
public:
    // Only the soft limit drops to zero and the hard limit stays, which lets the destructor raise
    // it again. Because initTestCase ignores SIGXFSZ, a write that passes the limit fails instead
    // of ending the process.
    FileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit none = m_previous;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    // Restores the limit read at construction. Copying is deleted so the old limit is put back
    // exactly once.
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_previous); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // Value-initialized, so it holds zeros if getrlimit did not fill it.
    rlimit m_previous{};
};

// Fills 32 bytes as 8 quint32 words (32 / 4), matching the 32-byte key size that keyFileIsPrivate
// expects.
QByteArray randomKey()
{
    QByteArray key(32, Qt::Uninitialized);
    QRandomGenerator::securelySeeded().fillRange(reinterpret_cast<quint32*>(key.data()),
                                                 key.size() / 4);
    return key;
}

// Unlike writeSettingsFile this sets no time and makes no folders, so the folder must already
// exist. It is used for key files and for the file owned by another user.
void replaceFile(const QString& fileName, const QByteArray& content)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// A file that must stay private is tested under the usual umask and under
// none at all.
void addUmaskRows()
{
    QTest::addColumn<int>("umaskValue");

    // Octal 022 takes write permission away from group and others; the 0 row takes nothing away,
    // so only the code's own choice of mode can keep a new file private.
    QTest::newRow("usual umask") << 022;
    QTest::newRow("no umask") << 0;
}

// Sets the row's umask until the returned guard ends.
[[nodiscard]] auto useRowUmask()
{
    // QFETCH reads the current row, so this helper works only inside a test whose data function
    // called addUmaskRows.
    QFETCH(int, umaskValue);
    const mode_t previous = ::umask(static_cast<mode_t>(umaskValue));
    // The guard puts the earlier umask back when the caller's scope ends. It is nodiscard because
    // a dropped guard would restore the mask at once.
    return qScopeGuard([previous] { ::umask(previous); });
}

// What a user may find where the settings go.
enum class Planted {
    LinkToOthersFile, // RIVO.conf a link to another user's file
    LinkToFolder,     // RIVO.conf a link to a folder
    FolderIsLink,     // ~/.config/VEQ a link to another folder
    Folder,           // a folder where RIVO.conf should be
    OthersFile,       // RIVO.conf another user's file
};

} // namespace

// Registering the two enums lets QTest data columns hold them.
Q_DECLARE_METATYPE(ReadKind)
Q_DECLARE_METATYPE(Planted)

class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void readRules_data();
    void readRules();
    void roundTrip_data();
    void roundTrip();
    void storedForm_data();
    void storedForm();
    void backslashInReviewNameLeadsDeeper();
    void openCreatesEmptyFile();
    void storeDroppedWithoutCloseWritesNothing();
    void failedWrite_data();
    void failedWrite();
    void plantedSettingsFileIsRefused_data();
    void plantedSettingsFileIsRefused();
    void linkedKeyFileIsRefused();

    void splitListText_data();
    void splitListText();
    void joinListText_data();
    void joinListText();

    void protectAndReveal_data();
    void protectAndReveal();
    void plainValueReadAsItself_data();
    void plainValueReadAsItself();
    void keyFileIsPrivate_data();
    void keyFileIsPrivate();
    void unopenableValue_data();
    void unopenableValue();
    void unusableKeyFileIsKept();
    void unusableCryptoLibraryIsNamed_data();
    void unusableCryptoLibraryIsNamed();
    void cryptoLibraryLoadedOnlyWhileNeeded();
    void exposedKeyFile_data();
    void exposedKeyFile();
    void settingsFileIsPrivate_data();
    void settingsFileIsPrivate();
    void passwordNeverInSettingsFile();
};

// The signal must be ignored before any test sets a FileSizeLimit. Otherwise SIGXFSZ would end the
// process on the first blocked write.
void TestSettingsStore::initTestCase()
{
    // Writing past the file size limit must fail the write, not end the test.
    std::signal(SIGXFSZ, SIG_IGN);
    // A failure in initTestCase stops every test in the class, so without the variable nothing
    // touches the real settings file.
    QVERIFY2(qEnvironmentVariableIsSet("RIVO_TEST_SCRATCH"),
             "run through tests/run-isolated: these tests write the user's settings file");
}

void TestSettingsStore::init()
{
    // Only the file is removed, not the VEQ folder. Tests that plant links or folders put the
    // folder back themselves.
    QFile::remove(settingsFileName());
}

void TestSettingsStore::readRules_data()
{
    // An empty error column means the read must succeed and return expected; a non-empty one means
    // it must throw a RivoError with that message.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ReadKind>("kind");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("error");

    // Wraps one line in a [Misc] section, with a newline after it, to form a whole file.
    const auto misc = [](const QByteArray& line) { return "[Misc]\n" + line + "\n"; };
    // The message quotes the name value|Text, the name that readRules reads.
    const QString typeError = QStringLiteral("'value|Text' のデータ型が不正です");
    const QVariant fallback = QStringLiteral("既定");

    // Keys in these files spell '|' as %7C, the percent-encoded form QSettings writes. The
    // hand-written key row below shows that a raw '|' is found too.
    QTest::newRow("text: no section")
        << QByteArray("[User]\nother=x\n") << ReadKind::Text << fallback << fallback << QString();
    QTest::newRow("text: no value")
        << misc("other=x") << ReadKind::Text << fallback << fallback << QString();
    // An empty stored value is returned as empty text, not as the default: presence decides, not
    // emptiness.
    QTest::newRow("text: empty is not the default")
        << misc("value%7CText=") << ReadKind::Text << fallback << QVariant(QString()) << QString();
    QTest::newRow("text: Japanese")
        << misc("value%7CText=テレホタイム") << ReadKind::Text << fallback
        << QVariant(QStringLiteral("テレホタイム")) << QString();
    // The stored escape \0 ends the text, so only "ab" comes back.
    QTest::newRow("text: ends at a zero")
        << misc("value%7CText=ab\\0cd") << ReadKind::Text << fallback
        << QVariant(QStringLiteral("ab")) << QString();
    QTest::newRow("text: quoted comma") << misc("value%7CText=\"a,b\"") << ReadKind::Text
                                        << fallback << QVariant(QStringLiteral("a,b")) << QString();
    // Texts typed into the file by hand, unquoted: commas and semicolons are
    // part of the text.
    QTest::newRow("text: unquoted commas")
        << misc("value%7CText=ダイヤル,ダイアル,アップ,サーバー") << ReadKind::Text << fallback
        << QVariant(QStringLiteral("ダイヤル,ダイアル,アップ,サーバー")) << QString();
    // Blanks at the ends of the whole value are dropped, while blanks beside the commas stay.
    QTest::newRow("text: blanks around commas")
        << misc("value%7CText= a, b ,c ") << ReadKind::Text << fallback
        << QVariant(QStringLiteral("a, b ,c")) << QString();
    QTest::newRow("text: unquoted semicolon")
        << misc("value%7CText=index.html;old") << ReadKind::Text << fallback
        << QVariant(QStringLiteral("index.html;old")) << QString();
    QTest::newRow("text: quoted part beside a comma")
        << misc("value%7CText=\"a b\",c") << ReadKind::Text << fallback
        << QVariant(QStringLiteral("a b,c")) << QString();
    // The escapes \r, \n and \x3042 are decoded, and the comma between the parts is kept.
    QTest::newRow("text: escapes beside a comma")
        << misc("value%7CText=a\\r\\nb,c\\x3042") << ReadKind::Text << fallback
        << QVariant(QStringLiteral("a\r\nb,cあ")) << QString();
    QTest::newRow("text: hand-written key")
        << QByteArray("[Misc]\nvalue|Text=a,b\n") << ReadKind::Text << fallback
        << QVariant(QStringLiteral("a,b")) << QString();
    // @ByteArray, @Rect and @Invalid are QSettings' forms for typed values. Read as text, each one
    // throws the type error instead of returning the default.
    QTest::newRow("text: bytes") << misc("value%7CText=@ByteArray(ab)") << ReadKind::Text
                                 << fallback << QVariant() << typeError;
    QTest::newRow("text: rectangle") << misc("value%7CText=@Rect(1 2 3 4)") << ReadKind::Text
                                     << fallback << QVariant() << typeError;
    QTest::newRow("text: invalid")
        << misc("value%7CText=@Invalid()") << ReadKind::Text << fallback << QVariant() << typeError;

    QTest::newRow("integer: missing")
        << misc("other=1") << ReadKind::Integer << QVariant(30) << QVariant(30) << QString();
    // The store does not limit integers to any range: 15 comes back as 15 even when the default is
    // 0.
    QTest::newRow("integer: out of a control's range stays")
        << misc("value%7CText=15") << ReadKind::Integer << QVariant(0) << QVariant(15) << QString();
    QTest::newRow("integer: negative")
        << misc("value%7CText=-1") << ReadKind::Integer << QVariant(0) << QVariant(-1) << QString();
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    QTest::newRow("integer: smallest") << misc("value%7CText=-2147483648") << ReadKind::Integer
                                       << QVariant(0) << QVariant(-2147483647 - 1) << QString();
    // Each integer row from here to the end of the integers gives the default: too large for 32
    // bits, not a number, trailing letters, empty, or containing a comma.
    QTest::newRow("integer: beyond 32 bits") << misc("value%7CText=2147483648") << ReadKind::Integer
                                             << QVariant(7) << QVariant(7) << QString();
    QTest::newRow("integer: not a number")
        << misc("value%7CText=abc") << ReadKind::Integer << QVariant(7) << QVariant(7) << QString();
    QTest::newRow("integer: trailing letters") << misc("value%7CText=12abc") << ReadKind::Integer
                                               << QVariant(7) << QVariant(7) << QString();
    QTest::newRow("integer: empty")
        << misc("value%7CText=") << ReadKind::Integer << QVariant(7) << QVariant(7) << QString();
    QTest::newRow("integer: with a comma")
        << misc("value%7CText=1,2") << ReadKind::Integer << QVariant(7) << QVariant(7) << QString();

    // For flags, any integer other than 0 reads as true (1, 2 and -1 all do), 0 reads as false,
    // and non-numbers or empty text give the default.
    QTest::newRow("flag: missing, on")
        << misc("other=0") << ReadKind::Flag << QVariant(true) << QVariant(true) << QString();
    QTest::newRow("flag: missing, off")
        << misc("other=1") << ReadKind::Flag << QVariant(false) << QVariant(false) << QString();
    QTest::newRow("flag: 1") << misc("value%7CText=1") << ReadKind::Flag << QVariant(false)
                             << QVariant(true) << QString();
    QTest::newRow("flag: 0") << misc("value%7CText=0") << ReadKind::Flag << QVariant(true)
                             << QVariant(false) << QString();
    QTest::newRow("flag: 2") << misc("value%7CText=2") << ReadKind::Flag << QVariant(false)
                             << QVariant(true) << QString();
    QTest::newRow("flag: -1") << misc("value%7CText=-1") << ReadKind::Flag << QVariant(false)
                              << QVariant(true) << QString();
    QTest::newRow("flag: not a number, on") << misc("value%7CText=abc") << ReadKind::Flag
                                            << QVariant(true) << QVariant(true) << QString();
    QTest::newRow("flag: not a number, off") << misc("value%7CText=abc") << ReadKind::Flag
                                             << QVariant(false) << QVariant(false) << QString();
    QTest::newRow("flag: empty, on")
        << misc("value%7CText=") << ReadKind::Flag << QVariant(true) << QVariant(true) << QString();
    // Stored bytes are a type error for flags as well as for text.
    QTest::newRow("flag: bytes") << misc("value%7CText=@ByteArray(1)") << ReadKind::Flag
                                 << QVariant(false) << QVariant() << typeError;
}

void TestSettingsStore::readRules()
{
    QFETCH(QByteArray, file);
    QFETCH(ReadKind, kind);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, expected);
    QFETCH(QString, error);

    writeSettingsFile(file);
    // Reading needs no close, so a const store is enough.
    const SettingsStore store;
    const QString section = QStringLiteral("Misc");
    const QString name = QStringLiteral("value|Text");
    // If an error row throws, only the message is compared. If a row expecting success throws, the
    // comparison with its empty expected error fails.
    try {
        QVariant result;
        switch (kind) {
        case ReadKind::Text:
            result = store.readText(section, name, defaultValue.toString());
            break;
        case ReadKind::Integer:
            result = store.readInteger(section, name, defaultValue.toInt());
            break;
        case ReadKind::Flag:
            result = store.readFlag(section, name, defaultValue.toBool());
            break;
        }
        // Reached only when nothing was thrown, so this fails any row that expected an error.
        QVERIFY2(error.isEmpty(), "no error was reported");
        QCOMPARE(result, expected);
    } catch (const RivoError& e) {
        QCOMPARE(e.message(), error);
    }
}

void TestSettingsStore::roundTrip_data()
{
    // Each row holds text that ini quoting or escaping could change: commas, line breaks, a
    // leading @, outer blanks, ini punctuation, backslashes and control characters.
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("comma") << QStringLiteral("ダイヤル,ダイアル,アップ,サーバー");
    QTest::newRow("memo lines") << QStringLiteral("テレホタイムにだけ運転しています。<br>\r\n"
                                                  "テレホタイムにお越しください。");
    QTest::newRow("lone breaks") << QStringLiteral("a\rb\nc");
    QTest::newRow("list text") << QStringLiteral("メインレビュー\r\nB\r\n");
    QTest::newRow("looks like a stored type") << QStringLiteral("@Variant(abc)");
    QTest::newRow("leading at") << QStringLiteral("@");
    QTest::newRow("outer blanks") << QStringLiteral("  ./html  ");
    QTest::newRow("ini punctuation") << QStringLiteral("a=b;c#d[e]\"f\"");
    QTest::newRow("backslashes") << QStringLiteral("C:\\www\\index.html\\");
    QTest::newRow("tab and bell") << QStringLiteral("a\tb\x07");
}

void TestSettingsStore::roundTrip()
{
    QFETCH(QString, text);
    // The section holds backslashes and Japanese, and the name holds two '|' characters, so both
    // have to survive encoding into the file.
    const QString section = QStringLiteral("Service\\メインレビュー\\Message");
    const QString name = QStringLiteral("memoEndText|Lines|Text");
    {
        SettingsStore store;
        store.writeText(section, name, text);
        store.close();
    }
    const SettingsStore store;
    const QString read = store.readText(section, name, QStringLiteral("default"));
    QCOMPARE(read, text);
}

void TestSettingsStore::storedForm_data()
{
    QTest::addColumn<ReadKind>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("stored");

    // Flags are stored as "1" and "0" and integers as decimal text, which readText then sees as
    // plain text.
    QTest::newRow("flag on") << ReadKind::Flag << QVariant(true) << QStringLiteral("1");
    QTest::newRow("flag off") << ReadKind::Flag << QVariant(false) << QStringLiteral("0");
    QTest::newRow("integer") << ReadKind::Integer << QVariant(30) << QStringLiteral("30");
    QTest::newRow("negative integer") << ReadKind::Integer << QVariant(-1) << QStringLiteral("-1");
    QTest::newRow("largest integer")
        << ReadKind::Integer << QVariant(2147483647) << QStringLiteral("2147483647");
}

void TestSettingsStore::storedForm()
{
    QFETCH(ReadKind, kind);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    const QString section = QStringLiteral("Misc");
    const QString name = QStringLiteral("value|Text");
    {
        SettingsStore store;
        if (kind == ReadKind::Flag)
            store.writeFlag(section, name, value.toBool());
        else
            store.writeInteger(section, name, value.toInt());
        store.close();
    }
    const SettingsStore store;
    QCOMPARE(store.readText(section, name, QString()), stored);
    if (kind == ReadKind::Flag)
        QCOMPARE(store.readFlag(section, name, !value.toBool()), value.toBool());
    else
        QCOMPARE(store.readInteger(section, name, 0), value.toInt());
}

// Each backslash in a section becomes one more nested group. The value is found only under the
// full path, not under a shorter one.
void TestSettingsStore::backslashInReviewNameLeadsDeeper()
{
    {
        SettingsStore store;
        store.writeText(QStringLiteral("Service\\A\\B\\Remote"), QStringLiteral("editRemote|Text"),
                        QStringLiteral("ftp.example.com"));
        store.close();
    }
    const SettingsStore store;
    QCOMPARE(store.readText(QStringLiteral("Service\\A\\B\\Remote"),
                            QStringLiteral("editRemote|Text"), QString()),
             QStringLiteral("ftp.example.com"));
    // Service\A\Remote was never written, so the default "none" comes back.
    QCOMPARE(store.readText(QStringLiteral("Service\\A\\Remote"), QStringLiteral("editRemote|Text"),
                            QStringLiteral("none")),
             QStringLiteral("none"));

    // Opening the file directly with QSettings shows the nesting: Service has exactly one child
    // group A, and A has exactly one child group B.
    QSettings file(settingsFileName(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Service"));
    QCOMPARE(file.childGroups(), QStringList{QStringLiteral("A")});
    file.beginGroup(QStringLiteral("A"));
    QCOMPARE(file.childGroups(), QStringList{QStringLiteral("B")});
}

void TestSettingsStore::openCreatesEmptyFile()
{
    // Relies on init having removed the file.
    QVERIFY(!QFileInfo::exists(settingsFileName()));
    const SettingsStore store;
    QCOMPARE(store.fileName(), settingsFileName());
    QVERIFY(QFileInfo(settingsFileName()).isFile());
    // Opening alone creates the file, and it holds 0 bytes.
    QCOMPARE(QFileInfo(settingsFileName()).size(), 0);
}

void TestSettingsStore::storeDroppedWithoutCloseWritesNothing()
{
    // Both values are written to a store that is destroyed without close: the file keeps its
    // bytes, the old name stays, and the new email never appears.
    writeSettingsFile("[User]\neditName%7CText=Old\n");
    const QByteArray before = fileBytes(settingsFileName());
    {
        SettingsStore store;
        store.writeText(QStringLiteral("User"), QStringLiteral("editName|Text"),
                        QStringLiteral("New"));
        store.writeText(QStringLiteral("User"), QStringLiteral("editEmail|Text"),
                        QStringLiteral("new@example.com"));
    }
    QCOMPARE(fileBytes(settingsFileName()), before);
    const SettingsStore store;
    QCOMPARE(store.readText(QStringLiteral("User"), QStringLiteral("editName|Text"), QString()),
             QStringLiteral("Old"));
    QCOMPARE(store.readText(QStringLiteral("User"), QStringLiteral("editEmail|Text"),
                            QStringLiteral("none")),
             QStringLiteral("none"));
}

void TestSettingsStore::failedWrite_data()
{
    // oldFile is the content before the failing save; readOnlyFile picks a read-only file over a
    // full disk.
    QTest::addColumn<QByteArray>("oldFile");
    QTest::addColumn<bool>("readOnlyFile");

    QTest::newRow("disk full") << QByteArray("[User]\neditName%7CText=Old\n") << false;
    // A hand-edited line that QSettings cannot parse leaves an error in its
    // status that hides the failed write.
    QTest::newRow("disk full, hand-edited file with a bad line")
        << QByteArray("[User]\neditName%7CText=Old\nnot a value line\n") << false;
    QTest::newRow("read-only file") << QByteArray("[User]\neditName%7CText=Old\n") << true;
}

void TestSettingsStore::failedWrite()
{
    QFETCH(QByteArray, oldFile);
    QFETCH(bool, readOnlyFile);
    // The superuser can write the file whatever its permission bits say, so the read-only row
    // would not fail.
    if (readOnlyFile && ::geteuid() == 0)
        QSKIP("the superuser writes read-only files");

    writeSettingsFile(oldFile);
    // Leaves only owner read, mode 0400.
    if (readOnlyFile)
        QVERIFY(QFile::setPermissions(settingsFileName(), QFileDevice::ReadOwner));

    std::optional<QString> error;
    {
        // The size limit covers the store's opening, both writes and close. It ends with this
        // block, before the file is read back.
        std::optional<FileSizeLimit> diskFull;
        if (!readOnlyFile)
            diskFull.emplace();
        try {
            SettingsStore store;
            store.writeText(QStringLiteral("User"), QStringLiteral("editName|Text"),
                            QStringLiteral("New"));
            store.writeText(QStringLiteral("User"), QStringLiteral("editEmail|Text"),
                            QStringLiteral("new@example.com"));
            store.close();
        } catch (const RivoError& e) {
            error = e.message();
        }
    }
    // The expected message names editName|Text, the first of the two values written, not
    // editEmail|Text.
    QCOMPARE(error, QStringLiteral("'editName|Text' の設定に失敗しました"));
    // A failed save leaves the old bytes exactly as they were.
    QCOMPARE(fileBytes(settingsFileName()), oldFile);

    // What the failed store could not write must not come back in the next one.
    {
        const SettingsStore store;
        QCOMPARE(store.readText(QStringLiteral("User"), QStringLiteral("editName|Text"), QString()),
                 QStringLiteral("Old"));
        QCOMPARE(store.readText(QStringLiteral("User"), QStringLiteral("editEmail|Text"),
                                QStringLiteral("none")),
                 QStringLiteral("none"));
    }

    // Once the file can be written again, a save goes through.
    QVERIFY(QFile::setPermissions(settingsFileName(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    {
        SettingsStore store;
        store.writeText(QStringLiteral("User"), QStringLiteral("editEmail|Text"),
                        QStringLiteral("new@example.com"));
        store.close();
    }
    const SettingsStore store;
    // editName still reads Old although only editEmail was written, so the save kept the value
    // already in the file.
    QCOMPARE(store.readText(QStringLiteral("User"), QStringLiteral("editName|Text"), QString()),
             QStringLiteral("Old"));
    QCOMPARE(store.readText(QStringLiteral("User"), QStringLiteral("editEmail|Text"), QString()),
             QStringLiteral("new@example.com"));
}

void TestSettingsStore::plantedSettingsFileIsRefused_data()
{
    QTest::addColumn<Planted>("planted");
    // The refusal message starts with a fixed text and the settings folder; this column is the
    // part after the folder.
    QTest::addColumn<QString>("reason"); // after the settings folder

    QTest::newRow("link to another user's file")
        << Planted::LinkToOthersFile << "/RIVO.conf はシンボリックリンクです";
    QTest::newRow("link to a folder")
        << Planted::LinkToFolder << "/RIVO.conf はシンボリックリンクです";
    // When the folder itself is a link, the message names the folder, so nothing comes after its
    // path.
    QTest::newRow("folder a link") << Planted::FolderIsLink << " はシンボリックリンクです";
    QTest::newRow("a folder in the file's place")
        << Planted::Folder << "/RIVO.conf は普通のファイルではありません";
    QTest::newRow("another user's file")
        << Planted::OthersFile << "/RIVO.conf はほかのユーザー（uid 65534）のものです";
}

// The settings are neither read from nor written to a file or folder that is
// not the user's own: QSettings would write through a link into the file it
// points at. Reading and storing both say why.
void TestSettingsStore::plantedSettingsFileIsRefused()
{
    QFETCH(Planted, planted);
    QFETCH(QString, reason);
    // Only root can chown the planted file to uid 65534.
    if (planted == Planted::OthersFile && ::geteuid() != 0)
        QSKIP("only root can make a file of another user");

    const QString file = settingsFileName();
    const QString folder = QFileInfo(file).absolutePath();
    // Holds the file standing for another user's settings, and is the target of the planted links.
    QTemporaryDir others;
    const QString othersFile = others.filePath(QStringLiteral("RIVO.conf"));
    // Uses a raw '|' key, so a store that did read this file would return "theirs".
    const QByteArray theirs = "[User]\neditName|Text=theirs\n";
    // The chown to uid 65534 happens only as root. As another user the QVERIFY passes without it,
    // so in the link rows the target file belongs to the same user.
    const auto makeOthersFile = [&](const QString& path) {
        replaceFile(path, theirs);
        QVERIFY(::geteuid() != 0 ||
                ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    };
    makeOthersFile(othersFile);
    // The folder must exist before a link or folder can be planted inside it.
    QVERIFY(QDir().mkpath(folder));
    // Declared after others and before store, so it runs after the store is destroyed and before
    // the temporary folder goes. It removes any planted file, a folder in the file's place or a
    // linked folder, then makes the real folder again for later tests.
    auto restore = qScopeGuard([&] {
        QFile::remove(file);
        QDir(file).removeRecursively();
        // Removing the link itself leaves the folder it points at untouched.
        if (QFileInfo(folder).isSymLink())
            QFile::remove(folder);
        QDir().mkpath(folder);
    });
    switch (planted) {
    case Planted::LinkToOthersFile:
        QVERIFY(QFile::link(othersFile, file));
        break;
    case Planted::LinkToFolder:
        QVERIFY(QFile::link(others.path(), file));
        break;
    case Planted::FolderIsLink:
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(others.path(), folder));
        break;
    case Planted::Folder:
        // mkpath on the file's path makes a folder named RIVO.conf.
        QVERIFY(QDir().mkpath(file));
        break;
    case Planted::OthersFile:
        makeOthersFile(file);
        break;
    }
    const QString refusal = QStringLiteral("設定ファイルを使いません: ") + folder + reason;

    // Built outside the try blocks: opening must not throw for a planted file, and the refusal
    // must come from reading and from storing.
    SettingsStore store;
    try {
        (void)store.readText(QStringLiteral("User"), QStringLiteral("editName|Text"), QString());
        QFAIL("a refused settings file must not be read");
    } catch (const RivoError& e) {
        QCOMPARE(e.message(), refusal);
    }
    try {
        store.writeText(QStringLiteral("User"), QStringLiteral("editName|Text"),
                        QStringLiteral("mine"));
        // Kept inside the try because the refusal may come either from writeText or from close.
        store.close();
        QFAIL("a refused settings file must not be written");
    } catch (const RivoError& e) {
        QCOMPARE(e.message(), refusal);
    }
    // The other file keeps its bytes, and the other folder still holds only RIVO.conf, so nothing
    // was written through a link.
    QCOMPARE(fileBytes(othersFile), theirs);
    QCOMPARE(QDir(others.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"RIVO.conf"});
}

// The key is read and made only as a file of its own folder: a link in its
// place, to another user's key or to the user's own, is not used.
void TestSettingsStore::linkedKeyFileIsRefused()
{
    QTemporaryDir keys;
    QTemporaryDir others;
    const QString othersKey = others.filePath(QStringLiteral("password.key"));
    replaceFile(othersKey, randomKey());
    // The target is owned by the same user with mode 0600, so it is refused only for being reached
    // through a link.
    QVERIFY(QFile::setPermissions(othersKey, QFile::ReadOwner | QFile::WriteOwner));
    const QString keyFile = keys.filePath(QStringLiteral("RIVO/password.key"));
    QVERIFY(QDir().mkpath(keys.filePath(QStringLiteral("RIVO"))));
    QVERIFY(QFile::link(othersKey, keyFile));

    PasswordProtector protector(keyFile);
    try {
        protector.protect(QStringLiteral("hunter2"));
        QFAIL("a key reached through a link must not be used");
    } catch (const RivoError& e) {
        // The error has to name the key file path.
        QVERIFY(e.message().contains(keyFile));
    }

    // A linked folder is no place for a new key either.
    QVERIFY(QFile::remove(keyFile));
    // The RIVO folder becomes a link to the other folder, and the other key is removed so that
    // folder is empty. protect would then have to make a new key inside the linked folder.
    QVERIFY(QDir(keys.filePath(QStringLiteral("RIVO"))).removeRecursively());
    QVERIFY(QFile::link(others.path(), keys.filePath(QStringLiteral("RIVO"))));
    QVERIFY(QFile::remove(othersKey));
    try {
        protector.protect(QStringLiteral("hunter2"));
        QFAIL("a key must not be made in a linked folder");
    } catch (const RivoError& e) {
        QVERIFY(e.message().contains(keyFile));
    }
    // The other folder stays empty, so no key was written through the link.
    QCOMPARE(QDir(others.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestSettingsStore::splitListText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");

    // CR LF, a lone CR and a lone LF each end one name, and a break at the very end adds no empty
    // name.
    QTest::newRow("CR LF") << QStringLiteral("A\r\nB\r\n") << QStringList{"A", "B"};
    QTest::newRow("lone CR") << QStringLiteral("A\rB\r") << QStringList{"A", "B"};
    QTest::newRow("lone LF") << QStringLiteral("A\nB\n") << QStringList{"A", "B"};
    QTest::newRow("no trailing break") << QStringLiteral("A\nB") << QStringList{"A", "B"};
    QTest::newRow("single name") << QStringLiteral("メインレビュー\r\n")
                                 << QStringList{QStringLiteral("メインレビュー")};
    QTest::newRow("empty line between breaks")
        << QStringLiteral("A\r\n\r\nB\r\n") << QStringList{"A", "", "B"};
    // LF followed by CR is two breaks, giving an empty name between A and B. CR CR LF is a lone CR
    // and then CR LF, giving the same three names.
    QTest::newRow("LF then CR is two breaks")
        << QStringLiteral("A\n\rB") << QStringList{"A", "", "B"};
    QTest::newRow("CR CR LF") << QStringLiteral("A\r\r\nB") << QStringList{"A", "", "B"};
    // A single break gives one empty name, while empty text gives no names.
    QTest::newRow("only a break") << QStringLiteral("\r\n") << QStringList{""};
    QTest::newRow("leading break") << QStringLiteral("\nA") << QStringList{"", "A"};
    QTest::newRow("empty text") << QString() << QStringList{};
    QTest::newRow("blanks kept") << QStringLiteral(" A \r\n") << QStringList{" A "};
}

void TestSettingsStore::splitListText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    // The :: prefix calls the free function instead of the test slot of the same name.
    QCOMPARE(::splitListText(text), names);
}

void TestSettingsStore::joinListText_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");

    // Every name, the last included, is followed by CR LF; no names give empty text.
    QTest::newRow("one name") << QStringList{QStringLiteral("メインレビュー")}
                              << QStringLiteral("メインレビュー\r\n");
    QTest::newRow("two names") << QStringList{"A", "B"} << QStringLiteral("A\r\nB\r\n");
    QTest::newRow("empty name") << QStringList{"A", ""} << QStringLiteral("A\r\n\r\n");
    QTest::newRow("no names") << QStringList{} << QString();
}

void TestSettingsStore::joinListText()
{
    QFETCH(QStringList, names);
    QFETCH(QString, text);
    QCOMPARE(::joinListText(names), text);
    // Splitting the joined text must give the names back, including the empty one in the empty
    // name row.
    QCOMPARE(::splitListText(text), names);
}

void TestSettingsStore::protectAndReveal_data()
{
    QTest::addColumn<QString>("password");

    QTest::newRow("ascii") << QStringLiteral("hunter2");
    QTest::newRow("japanese") << QStringLiteral("パスワード");
    QTest::newRow("empty") << QString();
    // A plain password that already starts with the protected prefix must still come back as
    // itself after protect and reveal.
    QTest::newRow("looks protected") << PasswordProtector::PROTECTED_PREFIX + "abc";
    QTest::newRow("long") << QString(1000, u'x');
}

void TestSettingsStore::protectAndReveal()
{
    QFETCH(QString, password);
    QTemporaryDir keys;
    PasswordProtector protector(keys.filePath(QStringLiteral("password.key")));

    const QString first = protector.protect(password);
    const QString second = protector.protect(password);
    QVERIFY(PasswordProtector::isProtected(first));
    QVERIFY2(first != second, "every protection needs a fresh nonce");
    // Skipped for the empty password because every text contains the empty text.
    if (!password.isEmpty())
        QVERIFY(!first.contains(password));
    QCOMPARE(protector.reveal(first), std::optional<QString>(password));

    // A later run with the same key file opens it too.
    const PasswordProtector later(keys.filePath(QStringLiteral("password.key")));
    QCOMPARE(later.reveal(second), std::optional<QString>(password));
}

void TestSettingsStore::plainValueReadAsItself_data()
{
    QTest::addColumn<QString>("stored");

    QTest::newRow("typed by hand") << QStringLiteral("hunter2");
    QTest::newRow("default") << QStringLiteral("(secret)");
    QTest::newRow("empty") << QString();
    // The prefix minus its last character is not protected form, so it reads as itself.
    QTest::newRow("prefix without its colon") << PasswordProtector::PROTECTED_PREFIX.chopped(1);
}

void TestSettingsStore::plainValueReadAsItself()
{
    QFETCH(QString, stored);
    QTemporaryDir keys;
    const PasswordProtector protector(keys.filePath(QStringLiteral("password.key")));
    QCOMPARE(protector.reveal(stored), std::optional<QString>(stored));
    // reveal on a plain value creates no key file.
    QVERIFY2(!QFileInfo::exists(protector.keyFilePath()), "reading makes no key");
}

void TestSettingsStore::keyFileIsPrivate_data()
{
    addUmaskRows();
}

void TestSettingsStore::keyFileIsPrivate()
{
    const auto restoreUmask = useRowUmask();

    QTemporaryDir keys;
    // None of the folders on this path exist yet, so protect has to create them before writing the
    // key.
    const QString keyFile = keys.filePath(QStringLiteral("not/yet/there/password.key"));
    PasswordProtector protector(keyFile);
    protector.protect(QStringLiteral("hunter2"));

    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(keyFile).constData(), &status), 0);
    // The 07777 mask keeps the permission bits and the setuid, setgid and sticky bits, dropping
    // the file type. With either umask the key must be 0600.
    QCOMPARE(status.st_mode & 07777, mode_t(0600));
    QCOMPARE(status.st_size, off_t(32));
    // The key is the only entry in its folder: no other file is left beside it.
    QCOMPARE(QDir(QFileInfo(keyFile).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("password.key")});
}

void TestSettingsStore::unopenableValue_data()
{
    QTest::addColumn<QString>("damage");

    QTest::newRow("key changed") << QStringLiteral("key changed");
    QTest::newRow("key missing") << QStringLiteral("key missing");
    QTest::newRow("key cut short") << QStringLiteral("key cut short");
    QTest::newRow("key too long") << QStringLiteral("key too long");
    QTest::newRow("value changed") << QStringLiteral("value changed");
    QTest::newRow("value cut short") << QStringLiteral("value cut short");
    QTest::newRow("value not base64") << QStringLiteral("value not base64");
    QTest::newRow("prefix only") << QStringLiteral("prefix only");
}

void TestSettingsStore::unopenableValue()
{
    QFETCH(QString, damage);
    QTemporaryDir keys;
    const QString keyFile = keys.filePath(QStringLiteral("password.key"));
    PasswordProtector protector(keyFile);
    QString stored = protector.protect(QStringLiteral("hunter2"));
    // A copy of the intact key, made before any damage, for the short and long rows.
    const QByteArray key = fileBytes(keyFile);

    if (damage == "key changed")
        replaceFile(keyFile, randomKey());
    else if (damage == "key missing")
        QVERIFY(QFile::remove(keyFile));
    else if (damage == "key cut short")
        replaceFile(keyFile, key.left(31));
    else if (damage == "key too long")
        replaceFile(keyFile, key + '\n');
    else if (damage == "value changed")
        stored[stored.size() - 3] = stored[stored.size() - 3] == u'A' ? u'B' : u'A';
    else if (damage == "value cut short")
        stored.chop(8);
    else if (damage == "value not base64")
        stored.append(u'!');
    else if (damage == "prefix only")
        stored = PasswordProtector::PROTECTED_PREFIX;

    // Every kind of damage gives nullopt: no exception, and not the stored text, which is what
    // plain values get back.
    QCOMPARE(protector.reveal(stored), std::nullopt);
}

void TestSettingsStore::unusableKeyFileIsKept()
{
    QTemporaryDir keys;
    const QString keyFile = keys.filePath(QStringLiteral("password.key"));
    // Nine bytes that do not form a key. protect must throw a message naming the path and must
    // leave those bytes as they are.
    replaceFile(keyFile, "not a key");
    PasswordProtector protector(keyFile);
    try {
        protector.protect(QStringLiteral("hunter2"));
        QFAIL("protecting with an unusable key file must fail");
    } catch (const RivoError& e) {
        QVERIFY(e.message().contains(keyFile));
    }
    QCOMPARE(fileBytes(keyFile), QByteArray("not a key"));
}

void TestSettingsStore::unusableCryptoLibraryIsNamed_data()
{
    QTest::addColumn<QString>("fileName");

    // One name that cannot be loaded, and libc.so.6, which loads but lacks the needed functions.
    // Either way the constructor throws a message that names the file.
    QTest::newRow("missing") << QStringLiteral("libsodium-missing.so.0");
    QTest::newRow("a library without the functions") << QStringLiteral("libc.so.6");
}

void TestSettingsStore::unusableCryptoLibraryIsNamed()
{
    QFETCH(QString, fileName);
    try {
        SodiumLibrary library(fileName);
        QFAIL("a library that cannot serve must not be taken");
    } catch (const RivoError& e) {
        // The message is printed when the check fails.
        QVERIFY2(e.message().contains(fileName), qPrintable(e.message()));
    }
}

// A copy that only reads its passwords at start keeps no crypto code mapped
// afterwards.
void TestSettingsStore::cryptoLibraryLoadedOnlyWhileNeeded()
{
    // Reads /proc/self/maps and looks for the default library's file name among the mapped files.
    const auto loaded = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) &&
               maps.readAll().contains(QFile::encodeName(SodiumLibrary::defaultFileName()));
    };
    // Nothing may have mapped the library before this test starts.
    QVERIFY(!loaded());
    QTemporaryDir keys;
    QString stored;
    {
        // The library is mapped after protect and must be gone again once this protector is
        // destroyed.
        PasswordProtector protector(keys.filePath(QStringLiteral("password.key")));
        QCOMPARE(protector.reveal(QStringLiteral("typed by hand")),
                 std::optional(QStringLiteral("typed by hand")));
        QVERIFY2(!loaded(), "a plain value needs no crypto");
        stored = protector.protect(QStringLiteral("hunter2"));
        QVERIFY(loaded());
    }
    QVERIFY(!loaded());
    // The temporary protector loads the library to reveal the value and is destroyed at the end of
    // the full expression, so the next check finds nothing mapped.
    QCOMPARE(PasswordProtector(keys.filePath(QStringLiteral("password.key"))).reveal(stored),
             std::optional(QStringLiteral("hunter2")));
    QVERIFY(!loaded());
}

void TestSettingsStore::exposedKeyFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<bool>("usable");

    // Rows owned by the user are usable and must come back as 0600; rows given to uid 65534 must
    // be refused and left unchanged.
    QTest::newRow("readable by the group: closed again") << 0640 << false << true;
    QTest::newRow("readable by everyone: closed again") << 0644 << false << true;
    QTest::newRow("writable by everyone: closed again") << 0666 << false << true;
    QTest::newRow("another user's, private to them: refused") << 0600 << true << false;
    QTest::newRow("another user's, readable: refused") << 0644 << true << false;
}

// A key that others can read is made private before use; a key that belongs
// to another user is never used, nor changed.
void TestSettingsStore::exposedKeyFile()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(bool, usable);
    // Giving the key to uid 65534 needs root.
    if (otherOwner && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");

    QTemporaryDir keys;
    const QString keyFile = keys.filePath(QStringLiteral("password.key"));
    QString stored;
    {
        // The key and the protected value are made here, and this protector is gone before the
        // mode and owner are changed.
        PasswordProtector maker(keyFile);
        stored = maker.protect(QStringLiteral("hunter2"));
    }
    const QByteArray path = QFile::encodeName(keyFile);
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    if (otherOwner)
        QCOMPARE(::chown(path.constData(), 65534, 65534), 0);

    PasswordProtector protector(keyFile);
    // A key the user owns is closed to 0600 while being read. A key owned by another user gives
    // nullopt and keeps its mode and owner.
    const auto revealed = protector.reveal(stored);

    struct stat status {};
    QCOMPARE(::stat(path.constData(), &status), 0);
    if (usable) {
        QCOMPARE(revealed, std::optional(QStringLiteral("hunter2")));
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
        // After the mode is closed again, a new value made with the same key opens too.
        QVERIFY(protector.reveal(protector.protect(QStringLiteral("next"))) == u"next");
    } else {
        QCOMPARE(revealed, std::nullopt);
        QCOMPARE(status.st_mode & 07777, mode_t(mode));
        QCOMPARE(status.st_uid, uid_t(65534));
        // Protecting with another user's key throws instead of using or replacing that key.
        QVERIFY_THROWS_EXCEPTION(RivoError, protector.protect(QStringLiteral("next")));
    }
}

void TestSettingsStore::settingsFileIsPrivate_data()
{
    addUmaskRows();
}

// The settings file holds the protected passwords: only its user reads it,
// from its creation on and after every save.
void TestSettingsStore::settingsFileIsPrivate()
{
    const auto restoreUmask = useRowUmask();

    // Gives 07777 when stat fails, a mode never equal to 0600, so a missing file fails the check.
    const auto mode = [] {
        struct stat status {};
        return ::stat(QFile::encodeName(settingsFileName()).constData(), &status) == 0
                   ? status.st_mode & 07777
                   : mode_t(07777);
    };
    {
        SettingsStore store;
        // Checked right after opening, while the file just created is still empty, and again after
        // a save.
        QCOMPARE(mode(), mode_t(0600));
        store.writeText(QStringLiteral("User"), QStringLiteral("editName|Text"),
                        QStringLiteral("名前"));
        store.close();
    }
    QCOMPARE(mode(), mode_t(0600));
}

void TestSettingsStore::passwordNeverInSettingsFile()
{
    const QString password = QStringLiteral("hunter2-パス");
    // The default constructor takes the key file from defaultKeyFilePath, which must lie under the
    // data location and so not beside the settings file.
    PasswordProtector protector;
    {
        SettingsStore store;
        store.writeText(QStringLiteral("Service\\メインレビュー\\Remote"),
                        QStringLiteral("editPassword|Text"), protector.protect(password));
        store.close();
    }
    QVERIFY(QFileInfo(PasswordProtector::defaultKeyFilePath())
                .absoluteFilePath()
                .startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    const QByteArray file = fileBytes(settingsFileName());
    // The value's name is in the file, but the ASCII part of the password is not.
    QVERIFY(file.contains("editPassword"));
    QVERIFY(!file.contains("hunter2"));

    const SettingsStore store;
    const QString stored = store.readText(QStringLiteral("Service\\メインレビュー\\Remote"),
                                          QStringLiteral("editPassword|Text"), QString());
    // The stored text read back from the file reveals to the original password.
    QCOMPARE(protector.reveal(stored), std::optional<QString>(password));
}

// Starts a QCoreApplication with no GUI. The moc include below is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
