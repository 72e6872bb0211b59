/*
 * Stands in for whichever address source the user chose: every query and the hang-up go to the one
 * source owned in m_source, and that source's changed and noted signals are passed on as this
 * object's own. The dial-up kind is built here with its own link watcher, and every other kind
 * comes from the factory, for which makeSystemAddressSource gives this machine's sources.
 * Assigning a new source to m_source destroys the old one, and with it the old connections, before
 * follow() wires up the new one.
 */
#include "selectedaddresssource.h"

#include "dialupaddresssource.h"
#include "interfaceaddresssource.h"
#include "linkchangewatcher.h"
#include "routeraddresssource.h"
#include "webserviceaddresssource.h"

namespace {

// The dial-up link, reporting a change when the kernel reports a ppp
// interface coming, going up or down, or getting or losing its address.
class WatchedDialUpAddressSource : public DialUpAddressSource {
public:
    explicit WatchedDialUpAddressSource(DialUp& dialUp)
        : DialUpAddressSource(dialUp), m_watcher(LinkChangeWatcher::forDialUpLinks(this))
    {
        // The watcher's linkChanged becomes the source's own changed signal, which follow() then
        // passes on as a change of the selected source.
        connect(m_watcher, &LinkChangeWatcher::linkChanged, this, &AddressSource::changed);
    }

    // Changes count as reported at once only while the watcher really listens; if it could not
    // start listening, this is false.
    bool reportsChangesAtOnce() const override { return m_watcher->isListening(); }

private:
    LinkChangeWatcher* m_watcher;
};

} // namespace

SelectedAddressSource::SelectedAddressSource(DialUp& dialUp, Factory make, QObject* parent)
    : AddressSource(parent), m_dialUp(dialUp), m_make(std::move(make)),
      m_source(std::make_unique<WatchedDialUpAddressSource>(dialUp))
{
    follow();
}

SelectedAddressSource::~SelectedAddressSource() = default;

void SelectedAddressSource::choose(const AddressSourceChoice& choice)
{
    if (choice == m_choice)
        return;
    m_choice = choice;
    // The factory is never asked for dial-up. The shared DialUp lives here, and
    // makeSystemAddressSource would fall through to an interface source for that kind.
    if (choice.kind == AddressSourceKind::DialUp)
        m_source = std::make_unique<WatchedDialUpAddressSource>(m_dialUp);
    else
        m_source = m_make(choice);
    // The new source has reported nothing yet, so the time of the old source's last change must
    // not be kept for it.
    m_lastChangeSeen.reset();
    follow();
    // Another source may see another address: the check should look now.
    emit changed();
}

void SelectedAddressSource::follow()
{
    // Each source gets its own connections. Those of a replaced source go when it is destroyed, so
    // changes are never passed on twice.
    connect(m_source.get(), &AddressSource::changed, this, [this] {
        m_lastChangeSeen = QDateTime::currentDateTime();
        emit changed();
    });
    connect(m_source.get(), &AddressSource::noted, this, &AddressSource::noted);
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

bool SelectedAddressSource::reportsChangesAtOnce() const
{
    return m_source->reportsChangesAtOnce();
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
    // NetworkInterface ends here, and so does DialUp, though SelectedAddressSource never asks for
    // it. A kind the switch does not list also gets an interface source.
    return std::make_unique<InterfaceAddressSource>(choice.interfaceName, choice.ipv6);
}
