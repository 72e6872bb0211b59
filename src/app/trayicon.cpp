#include "trayicon.h"

#include "traytip.h"

#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

// The resources live in this static library; naming them here keeps the
// linker from dropping them from the executable.
static void initResources()
{
    Q_INIT_RESOURCE(rivo);
}

namespace {

// Draws an icon from its SVG at the size asked for, and from its drawn
// picture at that picture's size. Qt's own SVG icon engine is a plugin whose
// loading also loads the image format plugins: at start that cost more than
// the drawing.
class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(QString svgFile, QString pngFile, QSize pngSize)
        : m_svgFile(std::move(svgFile)), m_pngFile(std::move(pngFile)), m_pngSize(pngSize)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        if (!m_renderer)
            m_renderer = std::make_unique<QSvgRenderer>(m_svgFile);
        m_renderer->render(painter, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (size == m_pngSize)
            return drawnPicture();
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, picture.rect(), mode, state);
        return picture;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine* clone() const override
    {
        return new SvgIconEngine(m_svgFile, m_pngFile, m_pngSize);
    }

private:
    // Told its format, the reader goes straight to the built-in PNG reader;
    // guessing would load every image format plugin to ask it first.
    QPixmap drawnPicture() const
    {
        QImageReader reader(m_pngFile, "png");
        reader.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(reader.read());
    }

    QString m_svgFile;
    QString m_pngFile;
    QSize m_pngSize;
    std::unique_ptr<QSvgRenderer> m_renderer;
};

QIcon loadIcon(const QString& name)
{
    initResources();
    return QIcon(new SvgIconEngine(QStringLiteral(":/icons/%1.svg").arg(name),
                                   QStringLiteral(":/icons/%1-32.png").arg(name), QSize(32, 32)));
}

} // namespace

QIcon idleIcon()
{
    return loadIcon(QStringLiteral("rivo-idle"));
}

QIcon activeIcon()
{
    return loadIcon(QStringLiteral("rivo-active"));
}

QIcon failedIcon()
{
    return loadIcon(QStringLiteral("rivo-failed"));
}

TrayAction trayActionFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return TrayAction::ShowSettings;
    case QSystemTrayIcon::Context:
        return TrayAction::OpenTrayMenu;
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
    return TrayAction::Nothing;
}

TrayIcon::TrayIcon(std::function<void()> showSettings, std::function<void()> openTrayMenu,
                   Available trayAvailable, Notify notifyWithoutTray, QObject* parent)
    : QObject(parent), m_showSettings(std::move(showSettings)),
      m_openTrayMenu(std::move(openTrayMenu)), m_trayAvailable(std::move(trayAvailable)),
      m_notifyWithoutTray(std::move(notifyWithoutTray)), m_idle(idleIcon()), m_active(activeIcon()),
      m_failedIcon(failedIcon())
{
}

void TrayIcon::UpdateTrayIcon(int operation, const QString& tip, bool active)
{
    switch (operation) {
    case TrayAdd:
        if (!m_icon) {
            if (!m_trayAvailable())
                return;
            m_icon = new QSystemTrayIcon(this);
            // The tray menu is opened by the popup procedure, centred on the
            // mouse, so the icon gets no context menu of its own.
            connect(m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::TrayIconNotify);
        }
        fill(false, tip);
        m_icon->show();
        break;
    case TrayRemove:
        if (m_icon)
            m_icon->hide();
        break;
    case TrayChange:
        // Like a change of an icon that is not there, this never brings a
        // removed icon back.
        if (m_icon)
            fill(active, tip);
        break;
    default:
        break;
    }
}

// Every review of a send changes the tip; the icon is set (and drawn) again
// only when it is another one.
void TrayIcon::fill(bool active, const QString& tip)
{
    m_shownActive = active;
    showIcon();
    m_icon->setToolTip(cutTrayTip(tip));
}

void TrayIcon::showIcon()
{
    const QIcon icon = shownIcon();
    if (m_icon->icon().cacheKey() != icon.cacheKey())
        m_icon->setIcon(icon);
}

QIcon TrayIcon::shownIcon() const
{
    if (!m_icon)
        return {};
    if (m_shownActive)
        return m_active;
    return m_failed ? m_failedIcon : m_idle;
}

void TrayIcon::showFailure(bool failed)
{
    m_failed = failed;
    if (m_icon)
        showIcon();
}

void TrayIcon::notify(const QString& title, const QString& text)
{
    if (m_icon && m_icon->isVisible() && QSystemTrayIcon::supportsMessages())
        m_icon->showMessage(title, text, QSystemTrayIcon::Warning);
    else if (m_notifyWithoutTray)
        m_notifyWithoutTray(title, text);
}

void TrayIcon::TrayIconNotify(QSystemTrayIcon::ActivationReason reason)
{
    switch (trayActionFor(reason)) {
    case TrayAction::ShowSettings:
        m_showSettings();
        break;
    case TrayAction::OpenTrayMenu:
        m_openTrayMenu();
        break;
    case TrayAction::Nothing:
        break;
    }
}
