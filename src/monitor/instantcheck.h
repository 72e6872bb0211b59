#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// Runs the connection check soon after the address source reports a change.
// A burst of reports (an address removed and another added, a link going down
// and up) becomes one check; a report during a send waits for its end, so
// that the change is not left to the next periodic check.
class InstantCheck : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<bool()> enabled;        // automatic checks are on
        std::function<bool()> sendInProgress; // a send has started and not yet ended
        std::function<void()> check;          // the connection check
    };

    static constexpr int COALESCE_MS = 200;

    explicit InstantCheck(Hooks hooks, QObject* parent = nullptr);

    void sourceChanged();
    bool isPending() const { return m_delay.isActive(); }

private:
    void delayOver();

    Hooks m_hooks;
    QTimer m_delay;
};
