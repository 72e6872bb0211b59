#include "selectedaddresssource.h"

#include "dialupaddresssource.h"
#include "interfaceaddresssource.h"
#include "routeraddresssource.h"
#include "webserviceaddresssource.h"

SelectedAddressSource::SelectedAddressSource(DialUp& dialUp, Factory make, QObject* parent)
    : AddressSource(parent), m_dialUp(dialUp), m_make(std::move(make)),
      m_source(std::make_unique<DialUpAddressSource>(dialUp))
{
}

SelectedAddressSource::~SelectedAddressSource() = default;

void SelectedAddressSource::choose(const AddressSourceChoice& choice)
{
    if (choice == m_choice)
        return;
    m_choice = choice;
    if (choice.kind == AddressSourceKind::DialUp)
        m_source = std::make_unique<DialUpAddressSource>(m_dialUp);
    else
        m_source = m_make(choice);
    connect(m_source.get(), &AddressSource::changed, this, &AddressSource::changed);
    // Another source may see another address: the check should look now.
    emit changed();
}

std::optional<QString> SelectedAddressSource::currentAddress()
{
    return m_source->currentAddress();
}

QString SelectedAddressSource::whyNoAddress() const
{
    return m_source->whyNoAddress();
}

QString SelectedAddressSource::addressNote() const
{
    return m_source->addressNote();
}

bool SelectedAddressSource::canHangUp() const
{
    return m_source->canHangUp();
}

bool SelectedAddressSource::hangUp(const std::function<void(const QString&)>& note)
{
    return m_source->hangUp(note);
}

std::unique_ptr<AddressSource> makeSystemAddressSource(const AddressSourceChoice& choice)
{
    switch (choice.kind) {
    case AddressSourceKind::WebService:
        return std::make_unique<WebServiceAddressSource>(QUrl(choice.webServiceUrl));
    case AddressSourceKind::Router:
        return std::make_unique<RouterAddressSource>();
    case AddressSourceKind::NetworkInterface:
    case AddressSourceKind::DialUp:
        break;
    }
    return std::make_unique<InterfaceAddressSource>(choice.interfaceName, choice.ipv6);
}
