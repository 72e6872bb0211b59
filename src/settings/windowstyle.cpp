/*
 * Helpers that set up the settings window's look and hints: its font, the colour of display-only
 * fields, fixed-height label lines, tooltip handling and the width of tab captions. Each works on
 * the widgets passed in and keeps no state of its own beyond the event filter and signal
 * connections it leaves on them. fitTabsInOneRow compares against the notebook's current width, so
 * it gives a useful result only once the notebook has been laid out.
 */
#include "windowstyle.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <QWidget>

namespace {

class OwnHintsOnly : public QObject {
public:
    using QObject::QObject;

protected:
    // Swallows a tooltip request only when the control's own hint is empty, so Qt cannot hand it
    // up to the parent; a control with a hint gets false and shows it as usual. The cast relies on
    // the filter being installed only on widgets.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip ||
            !static_cast<QWidget*>(watched)->toolTip().isEmpty())
            return false;
        // Hides any hint still showing from another control.
        QToolTip::hideText();
        event->accept();
        return true;
    }
};

// The room a line edit gives its text: its frame and Qt's two-pixel margins off.
int textRoom(const QLineEdit* field)
{
    // For example, a 100-pixel contents rect with a 2-pixel frame leaves 100 - 4 - 4 = 92 pixels
    // for the text.
    const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
    return field->contentsRect().width() - 2 * frame - 4;
}

// The narrowest the captions get: condensed further, kana run together.
constexpr int NARROWEST_STRETCH = 70;

} // namespace

void applyWindowFont(QWidget* window)
{
    QFont font = window->font();
    // The families are tried in order, and the first one installed is used.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(12);
    window->setFont(font);
}

void paintButtonFace(QWidget* field)
{
    QPalette palette = field->palette();
    // Base is the background of editable fields; giving it the button colour makes the field read
    // as part of the window.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    field->setPalette(palette);
}

void setCompactLines(QLabel* label)
{
    setCompactText(label, label->text());
}

void setCompactText(QLabel* label, const QString& text)
{
    // Rich text is what lets the fixed 12-pixel line height apply, matching the 12-pixel font. The
    // text is HTML-escaped, so any '<' or '&' in it shows as it is.
    label->setTextFormat(Qt::RichText);
    label->setText(
        QStringLiteral("<p style=\"margin:0; line-height:12px; -qt-line-height-type:fixed\">%1</p>")
            .arg(text.toHtmlEscaped()));
}

void showOwnHintsOnly(QWidget* window)
{
    // One filter, a child of the window, serves all controls and is deleted with the window.
    auto* filter = new OwnHintsOnly(window);
    // Only widgets that exist now get the filter. Unnamed widgets are skipped, and so are names
    // starting with qt_, which Qt gives its own internal parts.
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->objectName().isEmpty() && !control->objectName().startsWith(u"qt_"))
            control->installEventFilter(filter);
    }
}

void showWholeTextAsHint(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        // Measured only when the text changes: resizing the field alone does not update the hint.
        const bool cut = field->fontMetrics().horizontalAdvance(text) > textRoom(field);
        field->setToolTip(cut ? text : QString());
    });
}

void fitTabsInOneRow(QTabWidget* notebook)
{
    QTabBar* tabs = notebook->tabBar();
    QFont font = notebook->font();
    // Tries stretch 100, 95, 90, 85, 80, 75 and 70 and stops at the first that fits; if none fits,
    // the tabs stay at 70 and the scroll arrows remain.
    for (int stretch = 100; stretch >= NARROWEST_STRETCH; stretch -= 5) {
        font.setStretch(stretch);
        tabs->setFont(font);
        if (tabs->sizeHint().width() <= notebook->width())
            return;
    }
}
