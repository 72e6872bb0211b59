/*
 * Shows modal message boxes titled "RIVO" over m_parent. showMessage has one OK button and
 * askYesNo has Yes and No. Both bodies are plain text.
 */
#include "qtmessageboxes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

void QtMessageBoxes::showMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("RIVO"), text, QMessageBox::Ok, m_parent);
    // Plain text, so a message holding characters that look like markup is shown as written.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtMessageBoxes::askYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("RIVO"), text,
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setTextFormat(Qt::PlainText);
    // No is the default, so Enter alone answers no.
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)
        ->setText(QCoreApplication::translate("QtMessageBoxes", "はい(&Y)"));
    box.button(QMessageBox::No)
        ->setText(QCoreApplication::translate("QtMessageBoxes", "いいえ(&N)"));
    return box.exec() == QMessageBox::Yes;
}
