/*
 * Reads the plain-text body of a dynamic DNS service's update reply: readServiceAnswer takes the
 * first word of each non-empty line as a code and sorts the answer as fatal, waiting or confirmed,
 * and serviceCodeMeaning gives the reason for a fatal or waiting code.
 */
#include "serviceanswer.h"

#include "tracetext.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

const QStringList CONFIRMING{"good", "nochg"};
const QStringList FATAL{"badauth", "!donator", "notfqdn", "nohost", "numhost", "abuse", "badagent"};
const QStringList WAITING{"dnserr", "911"};

} // namespace

ServiceAnswer readServiceAnswer(const QByteArray& body)
{
    ServiceAnswer answer;
    // The traced copy also has runs of white space collapsed to single spaces and passes through
    // traceText with SERVICE_TEXT_CHARS.
    const QString text = QString::fromUtf8(body).trimmed();
    answer.text = traceText(text.simplified(), SERVICE_TEXT_CHARS);
    QStringList codes;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString code = line.trimmed().section(u' ', 0, 0);
        if (!code.isEmpty())
            codes.append(code);
    }
    const auto first = [&](const QStringList& kind) {
        for (const QString& code : codes) {
            if (kind.contains(code))
                return code;
        }
        return QString();
    };
    // A fatal code on any line outranks a waiting one, and a waiting one outranks confirmation:
    // "good\nnohost" is Fatal with code "nohost".
    if (const QString fatal = first(FATAL); !fatal.isEmpty()) {
        answer.kind = ServiceAnswer::Kind::Fatal;
        answer.code = fatal;
    } else if (const QString waiting = first(WAITING); !waiting.isEmpty()) {
        answer.kind = ServiceAnswer::Kind::Wait;
        answer.code = waiting;
    } else if (!codes.isEmpty() && std::all_of(codes.begin(), codes.end(), [](const QString& c) {
                   return CONFIRMING.contains(c);
               })) {
        answer.kind = ServiceAnswer::Kind::Confirmed;
        answer.code = codes.first();
    }
    return answer;
}

QString serviceCodeMeaning(const QString& code)
{
    if (code == u"badauth")
        return QCoreApplication::translate("ServiceAnswer", "アカウントかパスワードが違います。");
    if (code == u"!donator")
        return QCoreApplication::translate("ServiceAnswer",
                                           "このアカウントでは使えない機能を求めました。");
    if (code == u"notfqdn")
        return QCoreApplication::translate("ServiceAnswer",
                                           "ホスト名が完全な名前になっていません。");
    if (code == u"nohost")
        return QCoreApplication::translate("ServiceAnswer",
                                           "ホスト名がこのアカウントにありません。");
    if (code == u"numhost")
        return QCoreApplication::translate("ServiceAnswer", "ホスト名が多すぎます。");
    if (code == u"abuse")
        return QCoreApplication::translate("ServiceAnswer",
                                           "ホスト名は乱用のため止められています。");
    if (code == u"badagent")
        return QCoreApplication::translate("ServiceAnswer",
                                           "サービスはこのプログラムからの更新を断っています。");
    if (code == u"dnserr")
        return QCoreApplication::translate("ServiceAnswer", "サービスの DNS に障害があります。");
    if (code == u"911")
        return QCoreApplication::translate("ServiceAnswer", "サービスに障害があるか、保守中です。");
    // Any other code, good and nochg among them, has no meaning text.
    return {};
}
