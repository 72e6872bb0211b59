#include "windowstyle.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

void applyWindowFont(QWidget* window)
{
    QFont font = window->font();
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(12);
    window->setFont(font);
}

void paintButtonFace(QWidget* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    field->setPalette(palette);
}

void setCompactLines(QLabel* label)
{
    label->setTextFormat(Qt::RichText);
    label->setText(
        QStringLiteral("<p style=\"margin:0; line-height:12px; -qt-line-height-type:fixed\">%1</p>")
            .arg(label->text().toHtmlEscaped()));
}
