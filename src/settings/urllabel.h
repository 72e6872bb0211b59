#pragma once

#include <QLabel>
#include <QUrl>

// A label that is a link: blue and underlined under a pointing hand, red while
// the mouse button is held on it. A click opens its address, a web page in the
// browser or a "mailto:" address as a new e-mail; so do Enter and the space
// bar when Tab has brought the focus to it.
class UrlLabel : public QLabel {
    Q_OBJECT

public:
    explicit UrlLabel(QWidget* parent = nullptr);

    // The address a click opens; the label shows `text`.
    void setLink(const QUrl& url, const QString& text);
    QUrl url() const { return m_url; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setHeld(bool held);

    QUrl m_url;
    bool m_held = false;
};
