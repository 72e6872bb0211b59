#include "commandline.h"

namespace {

QString asciiLower(const QString& text)
{
    QString lowered = text;
    for (QChar& c : lowered) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lowered;
}

} // namespace

QStringList commandLineArguments(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::optional<MessageKind> requestedMessage(const QStringList& arguments)
{
    const QString first = arguments.isEmpty() ? QString() : asciiLower(arguments.first());
    if (first == u"/starttext" || first == u"/st")
        return MessageKind::StartMessage;
    if (first == u"/endtext" || first == u"/et")
        return MessageKind::EndMessage;
    return std::nullopt;
}
