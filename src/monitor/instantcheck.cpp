#include "instantcheck.h"

InstantCheck::InstantCheck(Hooks hooks, QObject* parent)
    : QObject(parent), m_hooks(std::move(hooks))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(COALESCE_MS);
    connect(&m_delay, &QTimer::timeout, this, &InstantCheck::delayOver);
}

void InstantCheck::sourceChanged()
{
    // The delay runs from the first report of a burst: later reports ride
    // along, so a steady stream cannot hold the check back.
    if (!m_delay.isActive())
        m_delay.start();
}

void InstantCheck::delayOver()
{
    if (!m_hooks.enabled())
        return;
    if (m_hooks.sendInProgress()) {
        m_delay.start();
        return;
    }
    m_hooks.check();
}
