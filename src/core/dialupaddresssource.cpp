#include "dialupaddresssource.h"

#include "dialup.h"

namespace {

bool startsWithDigit(const QString& text)
{
    return !text.isEmpty() && text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9');
}

} // namespace

DialUpAddressSource::DialUpAddressSource(DialUp& dialUp, QObject* parent)
    : AddressSource(parent), m_dialUp(dialUp)
{
}

std::optional<QString> DialUpAddressSource::currentAddress()
{
    const QString address = m_dialUp.GetDialUpAddress();
    // The connection is asked for again after its address: one that went
    // away in between is no connection.
    if (!m_dialUp.FindDialUpConnection().has_value() || !startsWithDigit(address))
        return std::nullopt;
    return address;
}

bool DialUpAddressSource::hangUp(const std::function<void(const QString&)>& note)
{
    return m_dialUp.HangUpAll(note);
}
