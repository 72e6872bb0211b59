#include "userpage.h"

#include "rivoerror.h"
#include "shiftjis.h"
#include "transferfile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString fourDigitYear(int year)
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

// "mm/dd/yyyy hh:nn:ss"
QString englishDateTime(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return twoDigits(d.month()) + u'/' + twoDigits(d.day()) + u'/' + fourDigitYear(d.year()) +
           u' ' + twoDigits(h.hour()) + u':' + twoDigits(h.minute()) + u':' + twoDigits(h.second());
}

// "yyyy 年 m 月 d 日 h 時 n 分 s 秒"
QString japaneseDateTime(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return fourDigitYear(d.year()) + QStringLiteral(" 年 ") + QString::number(d.month()) +
           QStringLiteral(" 月 ") + QString::number(d.day()) + QStringLiteral(" 日 ") +
           QString::number(h.hour()) + QStringLiteral(" 時 ") + QString::number(h.minute()) +
           QStringLiteral(" 分 ") + QString::number(h.second()) + QStringLiteral(" 秒");
}

using Replacement = QString (*)(const QDateTime& now);

struct PageMacro {
    QByteArrayView name;
    Replacement replacement; // null for the address
};

// In the order of replacement: "%LOCAL_DATETIME" is the beginning of
// "%LOCAL_DATETIME_EN", so the longer name goes first.
constexpr PageMacro PAGE_MACROS[] = {
    {"%LOCAL_IPADDRESS%", nullptr},
    {"%LOCAL_MONTH%", [](const QDateTime& t) { return QString::number(t.date().month()); }},
    {"%LOCAL_DAY%", [](const QDateTime& t) { return QString::number(t.date().day()); }},
    {"%LOCAL_YEAR%", [](const QDateTime& t) { return fourDigitYear(t.date().year()); }},
    {"%LOCAL_HOUR%", [](const QDateTime& t) { return QString::number(t.time().hour()); }},
    {"%LOCAL_MINUTE%", [](const QDateTime& t) { return QString::number(t.time().minute()); }},
    {"%LOCAL_SECOND%", [](const QDateTime& t) { return QString::number(t.time().second()); }},
    {"%LOCAL_DATETIME_EN", englishDateTime},
    {"%LOCAL_DATETIME", japaneseDateTime},
};

} // namespace

QByteArray readUserPage(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw RivoError(
            QCoreApplication::translate("UserPage", "ファイル %1 は開けません").arg(path));
    return withCrLfLines(file.readAll());
}

QByteArray replacePageMacros(QByteArrayView page, const QString& addressText, const Clock& clock)
{
    const QByteArray address = toShiftJis(addressText);
    QByteArray text = page.toByteArray();
    for (const PageMacro& macro : PAGE_MACROS) {
        text = replaceEveryOccurrence(text, macro.name, [&] {
            return macro.replacement ? toShiftJis(macro.replacement(clock.now())) : address;
        });
    }
    return text;
}

// The text so far is `out` followed by the unread rest of `text`. After a
// replacement at q no occurrence can begin before q - name.size() + 1 (the
// text before q was free of it), so only the few bytes from there on can form
// a new occurrence with the replacement or with what follows; the rest of the
// search runs over the unread text alone.
QByteArray replaceEveryOccurrence(QByteArrayView text, QByteArrayView name,
                                  const std::function<QByteArray()>& next)
{
    const qsizetype length = name.size();
    QByteArray out;
    out.reserve(text.size());
    qsizetype unread = 0;
    qsizetype earliest = 0;
    for (;;) {
        const qsizetype fromOut = out.size() - earliest;
        const qsizetype fromText = std::min(length - 1, text.size() - unread);
        if (fromOut > 0) {
            QByteArray seam = out.sliced(earliest);
            seam.append(text.sliced(unread, fromText));
            const qsizetype at = seam.indexOf(name);
            if (at >= 0 && at < fromOut) {
                const qsizetype q = earliest + at;
                const qsizetype inOut = out.size() - q;
                const QByteArray replacement = next();
                if (inOut >= length) {
                    out.replace(q, length, replacement);
                } else {
                    out.truncate(q);
                    out += replacement;
                    unread += length - inOut;
                }
                earliest = std::max<qsizetype>(0, q - length + 1);
                continue;
            }
        }
        const qsizetype at = text.indexOf(name, unread);
        if (at < 0) {
            out.append(text.sliced(unread));
            return out;
        }
        out.append(text.sliced(unread, at - unread));
        const qsizetype q = out.size();
        out += next();
        unread = at + length;
        earliest = std::max<qsizetype>(0, q - length + 1);
    }
}
