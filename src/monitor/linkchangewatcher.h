#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QSocketNotifier;

// Hears from the kernel (rtnetlink) when a watched interface comes, goes,
// changes its state or gains or loses an address. Without a netlink socket it
// stays silent and the periodic check is all there is.
class LinkChangeWatcher : public QObject {
    Q_OBJECT

public:
    using NameMatch = std::function<bool(const QString& interfaceName)>;

    // Watches the one interface of that name.
    explicit LinkChangeWatcher(QString interfaceName, QObject* parent = nullptr);
    // Watches every interface whose name matches.
    explicit LinkChangeWatcher(NameMatch watches, QObject* parent = nullptr);
    ~LinkChangeWatcher() override;

    // Watches the interfaces a dial-up link can be: ppp0, ppp1, …
    static LinkChangeWatcher* forDialUpLinks(QObject* parent);

    bool isListening() const { return m_socket >= 0; }

signals:
    // Something of the interface changed. Bursts are not merged here.
    void linkChanged();

private:
    void readMessages();
    bool concernsInterface(const void* message);

    NameMatch m_watches;
    int m_socket = -1;
    // The indexes of the watched interfaces once link messages have named
    // them; address messages carry only the index, and a deleted interface has
    // no name.
    QSet<int> m_indexes;
    QSocketNotifier* m_notifier = nullptr;
};
