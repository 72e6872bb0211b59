#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Hears from the kernel (rtnetlink) when one named interface comes, goes,
// changes its state or gains or loses an address. Without a netlink socket it
// stays silent and the periodic check is all there is.
class LinkChangeWatcher : public QObject {
    Q_OBJECT

public:
    explicit LinkChangeWatcher(QString interfaceName, QObject* parent = nullptr);
    ~LinkChangeWatcher() override;

    bool isListening() const { return m_socket >= 0; }

signals:
    // Something of the interface changed. Bursts are not merged here.
    void linkChanged();

private:
    void readMessages();
    bool concernsInterface(const void* message);

    QString m_interfaceName;
    int m_socket = -1;
    // The interface's index once a link message has named it; address
    // messages carry only the index, and a deleted interface has no name.
    int m_interfaceIndex = 0;
    QSocketNotifier* m_notifier = nullptr;
};
