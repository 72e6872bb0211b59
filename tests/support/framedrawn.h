#pragma once

#include "formmain.h"

#include <QPlainTextEdit>
#include <QTest>

// The settings window shows its status texts and trace lines when the frame
// is drawn, at most one frame after they came: runs the event loop until the
// window holds no change back any more. False when that took five seconds.
inline bool frameDrawn(const FormMain& form)
{
    const auto* trace = form.findChild<QPlainTextEdit*>(QStringLiteral("memoCondition"));
    return QTest::qWaitFor([trace] { return trace->updatesEnabled(); });
}
