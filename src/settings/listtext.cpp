/*
 * Converts between the review list's stored text and its names; a split followed by a join
 * rewrites lone CR or LF as CR LF.
 */
#include "listtext.h"

QStringList splitListText(const QString& text)
{
    QStringList names;
    qsizetype position = 0;
    const qsizetype size = text.size();
    while (position < size) {
        qsizetype end = position;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        names.append(text.mid(position, end - position));
        position = end;
        // Taking CR and then LF makes CR LF one break: "a\r\n\r\nb" gives a, empty, b.
        if (position < size && text[position] == u'\r')
            ++position;
        if (position < size && text[position] == u'\n')
            ++position;
    }
    return names;
}

QString joinListText(const QStringList& names)
{
    QString text;
    for (const QString& name : names)
        text += name + QStringLiteral("\r\n");
    return text;
}
