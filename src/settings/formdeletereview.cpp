/*
 * A confirmation dialog for deleting a server review. OK accepts and Cancel rejects, so the caller
 * acts on the result of exec(). Each showing puts the focus on OK.
 */
#include "formdeletereview.h"

#include "ui_formdeletereview.h"
#include "windowstyle.h"

#include <QStyle>

FormDeleteReview::FormDeleteReview(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TformDeleteReview>())
{
    ui->setupUi(this);
    applyWindowFont(this);
    showOwnHintsOnly(this);
    setCompactLines(ui->lablDelete);
    setFixedSize(261, 103);
    // The warning icon is taken from the current style at 32 by 32 pixels.
    ui->imagCaution->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    connect(ui->bttnOk, &QPushButton::clicked, this, &FormDeleteReview::accept);
    connect(ui->bttnCancel, &QPushButton::clicked, this, &FormDeleteReview::reject);
}

FormDeleteReview::~FormDeleteReview() = default;

void FormDeleteReview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui->bttnOk->setFocus();
}
