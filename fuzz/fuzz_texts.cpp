// The text functions of the pages and the settings against hostile input:
// the one-pass macro replacement against the plain ReplaceFirst loop, the
// Shift_JIS encoding against the decode-back rule, the review list text, the
// server field and the reveal of damaged protected passwords.
#include "ftpclient.h"
#include "listtext.h"
#include "passwordprotector.h"
#include "shiftjis.h"
#include "userpage.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// ReplaceFirst until no name is left, every search from the beginning.
QByteArray replaceFirstLoop(QByteArray text, QByteArrayView name,
                            const std::function<QByteArray()>& next)
{
    for (;;) {
        const qsizetype at = text.indexOf(name);
        if (at < 0)
            return text;
        text.replace(at, name.size(), next());
    }
}

void macros(FuzzedDataProvider& data)
{
    const QByteArray name = QByteArray::fromStdString(data.ConsumeRandomLengthString(12));
    if (name.size() < 2)
        return;
    // Shorter than the name, so that the loop above ends.
    QList<QByteArray> replacements;
    const int count = data.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < count; ++i)
        replacements << QByteArray::fromStdString(
            data.ConsumeRandomLengthString(std::size_t(name.size() - 1)));
    const QByteArray text = QByteArray::fromStdString(data.ConsumeRemainingBytesAsString());

    qsizetype onePass = 0;
    qsizetype loop = 0;
    const QByteArray expected =
        replaceFirstLoop(text, name, [&] { return replacements[loop++ % replacements.size()]; });
    const QByteArray actual = replaceEveryOccurrence(
        text, name, [&] { return replacements[onePass++ % replacements.size()]; });
    require(actual == expected);
    require(onePass == loop);
}

// The windows-31j code points of characters typed on Linux.
char32_t windows31jTwin(char32_t c)
{
    static constexpr std::array<std::pair<char32_t, char32_t>, 6> twins = {{
        {0x301C, 0xFF5E},
        {0x2212, 0xFF0D},
        {0x2016, 0x2225},
        {0x00A2, 0xFFE0},
        {0x00A3, 0xFFE1},
        {0x00AC, 0xFFE2},
    }};
    for (const auto& [typed, twin] : twins) {
        if (c == typed)
            return twin;
    }
    return c;
}

void shiftJis(FuzzedDataProvider& data)
{
    const std::string raw = data.ConsumeRemainingBytesAsString();
    const QString text =
        QString(reinterpret_cast<const QChar*>(raw.data()), qsizetype(raw.size() / 2));

    // The whole text encodes as its code points one by one; each of them is
    // either bytes a browser reads back as it (or its twin) or its reference.
    QByteArray oneByOne;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate();
        const QStringView one = QStringView(text).sliced(i, pair ? 2 : 1);
        const char32_t codePoint =
            pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
        const QByteArray bytes = toShiftJis(one);
        const QByteArray reference = "&#" + QByteArray::number(quint32(codePoint)) + ';';
        if (bytes != reference) {
            const QString back = fromShiftJis(bytes);
            require(back.size() == 1 && char32_t(back[0].unicode()) == windows31jTwin(codePoint));
        }
        oneByOne += bytes;
        i += one.size();
    }
    require(toShiftJis(text) == oneByOne);

    // Any bytes at all decode without harm.
    (void)fromShiftJis(QByteArray::fromStdString(raw));
}

void listText(FuzzedDataProvider& data)
{
    const QString text = QString::fromUtf8(data.ConsumeRemainingBytesAsString());
    const QStringList names = splitListText(text);
    for (const QString& name : names)
        require(!name.contains(u'\r') && !name.contains(u'\n'));
    // Joined again, the names come back the same.
    require(splitListText(joinListText(names)) == names);
}

void hostField(FuzzedDataProvider& data)
{
    const QString field = QString::fromUtf8(data.ConsumeRemainingBytesAsString());
    const auto server = parseFtpHostField(field);
    if (!server)
        return;
    require(server->port >= 1);
    // What it was read as reads the same when written back out.
    const QString host = server->host.contains(u':') ? u'[' + server->host + u']' : server->host;
    const auto again = parseFtpHostField(host + u':' + QString::number(server->port));
    if (!server->host.contains(u'[') && !server->host.contains(u']'))
        require(again == server);
}

void damagedPassword(FuzzedDataProvider& data)
{
    static QTemporaryDir dir;
    static PasswordProtector protector(dir.filePath(QStringLiteral("password.key")));
    static const QString stored = protector.protect(QStringLiteral("h1dden-w0rd"));

    QByteArray damaged = stored.toLatin1();
    const int edits = data.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < edits && !damaged.isEmpty(); ++i) {
        const auto at = data.ConsumeIntegralInRange<qsizetype>(0, damaged.size() - 1);
        switch (data.ConsumeIntegralInRange(0, 2)) {
        case 0:
            damaged[at] = char(data.ConsumeIntegral<uint8_t>());
            break;
        case 1:
            damaged.truncate(at);
            break;
        default:
            damaged.insert(at, char(data.ConsumeIntegral<uint8_t>()));
            break;
        }
    }
    const QString value = QString::fromLatin1(damaged);
    const auto revealed = protector.reveal(value);
    // A damaged protected value opens to the password or to nothing (it may
    // still decode to the same sealed bytes); any other value is itself.
    if (PasswordProtector::isProtected(value))
        require(!revealed || *revealed == QStringLiteral("h1dden-w0rd"));
    else
        require(revealed == value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    switch (data.ConsumeIntegralInRange(0, 4)) {
    case 0:
        macros(data);
        break;
    case 1:
        shiftJis(data);
        break;
    case 2:
        listText(data);
        break;
    case 3:
        hostField(data);
        break;
    default:
        damagedPassword(data);
        break;
    }
    return 0;
}
