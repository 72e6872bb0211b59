/*
 * Sets up the dialog that asks for a new review's name. It accepts only when reviewNameRefusal
 * returns an empty text for the typed name against the list from setReviewNames. Otherwise it
 * shows the refusal and stays open, so an accepted dialog's reviewName has passed that check.
 */
#include "formnewreview.h"

#include "messageboxes.h"
#include "settingsrules.h"
#include "ui_formnewreview.h"
#include "windowstyle.h"

FormNewReview::FormNewReview(MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TformNewReview>()), m_boxes(boxes)
{
    ui->setupUi(this);
    applyWindowFont(this);
    showOwnHintsOnly(this);
    setCompactLines(ui->lablNewReview);
    setFixedSize(205, 91);
    connect(ui->bttnCreate, &QPushButton::clicked, this, &FormNewReview::bttnCreateClick);
    connect(ui->bttnCancel, &QPushButton::clicked, this, &FormNewReview::reject);
}

FormNewReview::~FormNewReview() = default;

QString FormNewReview::reviewName() const
{
    return ui->editName->text();
}

void FormNewReview::clearReviewName()
{
    ui->editName->clear();
}

void FormNewReview::bttnCreateClick()
{
    // The list is the one last given to setReviewNames, and it stays empty until that is called.
    const QString refusal = reviewNameRefusal(reviewName(), m_reviewNames);
    if (!refusal.isEmpty()) {
        m_boxes.showMessage(refusal);
        ui->editName->setFocus();
        return;
    }
    accept();
}

void FormNewReview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui->editName->setFocus();
}
