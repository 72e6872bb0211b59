/*
 * Keeps a map from review name to the reason its last upload failed, and turns each change of it
 * into a notice for the tray. record and forgetAllBut update the map; afterChange compares "any
 * failing" before and after, so a notification comes only when the first failure appears or the
 * last one clears. FailureWatch feeds the map from Transfer's signals and hands every notice to
 * the tray.
 */
#include "failurewatch.h"

#include "livesettings.h"
#include "transfer.h"
#include "trayiconupdater.h"

#include <QCoreApplication>
#include <QStringList>

FailureNotice FailureState::record(const QString& review, bool succeeded, const QString& reason)
{
    // Taken before the map changes, or the change could not be seen. Example: a second review
    // fails while one already fails, so wasFailing and failing are both true and no notification
    // follows.
    const bool wasFailing = !m_failures.isEmpty();
    if (succeeded)
        m_failures.remove(review);
    else
        m_failures.insert(review, reason);
    return afterChange(wasFailing, review, reason);
}

FailureNotice FailureState::forgetAllBut(const QStringList& reviews)
{
    const bool wasFailing = !m_failures.isEmpty();
    m_failures.removeIf([&](auto it) { return !reviews.contains(it.key()); });
    // Forgetting only removes failures, so only the recovery notice can result, and that notice
    // uses neither name nor reason.
    return afterChange(wasFailing, QString(), QString());
}

FailureNotice FailureState::afterChange(bool wasFailing, const QString& review,
                                        const QString& reason)
{
    FailureNotice notice;
    notice.failing = !m_failures.isEmpty();
    if (!wasFailing && notice.failing)
        notice.notification = {
            QCoreApplication::translate("FailureWatch", "RIVO: 転送できませんでした"),
            QCoreApplication::translate("FailureWatch", "「%1」: %2").arg(review, reason)};
    else if (wasFailing && !notice.failing)
        notice.notification = {
            QCoreApplication::translate("FailureWatch", "RIVO: 転送できました"),
            QCoreApplication::translate("FailureWatch", "すべてのレビューを転送しました。")};
    return notice;
}

FailureWatch::FailureWatch(const LiveSettings& settings, Transfer& transfer, TrayIconUpdater& tray,
                           QObject* parent)
    : QObject(parent), m_settings(settings), m_tray(tray)
{
    connect(&transfer, &Transfer::reviewDone, this,
            [this](int index, bool succeeded, const QString& state) {
                // value() yields an empty name for an index outside the list, so such a report is
                // ignored.
                const QString review = m_settings.reviewNames().value(index);
                if (!review.isEmpty())
                    apply(m_state.record(review, succeeded, state));
            });
    // A review deleted while it failed must not keep the mark for ever.
    connect(&transfer, &Transfer::sendStarted, this,
            [this] { apply(m_state.forgetAllBut(m_settings.reviewNames())); });
}

void FailureWatch::apply(const FailureNotice& notice)
{
    // Set on every notice, even when no notification comes with it.
    m_tray.showFailure(notice.failing);
    if (notice.notification)
        m_tray.notify(notice.notification->first, notice.notification->second);
}
