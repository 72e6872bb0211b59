/*
 * Turns a stored number into an address-source kind and checks that a choice carries what its kind
 * needs. A network interface needs a name the kernel would accept, and a web service needs a
 * strict https URL with a host. Refusals are sentences in the AddressSourceChoice translation
 * context, so they follow the program's language.
 */
#include "addresssourcechoice.h"

#include <QCoreApplication>
#include <QUrl>
#include <algorithm>

namespace {

// What the kernel takes as an interface name: at most 15 bytes, no slash,
// colon or white space.
bool isInterfaceName(const QString& name)
{
    // The limit counts bytes of the local 8-bit encoding, not characters: in UTF-8, five
    // three-byte characters make 15 bytes and pass, while six make 18 and fail.
    if (name.toLocal8Bit().size() > 15)
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](QChar c) { return c == u'/' || c == u':' || c.isSpace(); });
}

} // namespace

AddressSourceKind addressSourceKindOf(int stored)
{
    // Each known number gives its kind; 0 and every other number, such as 7 or -1, give DialUp.
    switch (stored) {
    case int(AddressSourceKind::NetworkInterface):
        return AddressSourceKind::NetworkInterface;
    case int(AddressSourceKind::Router):
        return AddressSourceKind::Router;
    case int(AddressSourceKind::WebService):
        return AddressSourceKind::WebService;
    default:
        return AddressSourceKind::DialUp;
    }
}

QString addressSourceRefusal(const AddressSourceChoice& choice)
{
    switch (choice.kind) {
    case AddressSourceKind::NetworkInterface:
        // An empty name is refused before the name check, so the user is asked for an interface
        // instead of being told an empty name is wrong.
        if (choice.interfaceName.isEmpty())
            return QCoreApplication::translate(
                "AddressSourceChoice",
                "アドレスを調べるネットワークインターフェースを指定してください。");
        if (!isInterfaceName(choice.interfaceName))
            return QCoreApplication::translate(
                       "AddressSourceChoice",
                       "ネットワークインターフェース名「%1」は正しくありません。")
                .arg(choice.interfaceName);
        return {};
    case AddressSourceKind::WebService: {
        const QUrl url(choice.webServiceUrl, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
            return QCoreApplication::translate("AddressSourceChoice",
                                               "アドレスを調べる Web サービスの URL は、"
                                               "https:// で始まる正しい URL で指定してください。");
        return {};
    }
    // Dial-up and router need no field filled, so they are never refused.
    case AddressSourceKind::DialUp:
    case AddressSourceKind::Router:
        return {};
    }
    // Reached only for a kind value outside the enumerators; it is accepted as dial-up is.
    return {};
}
