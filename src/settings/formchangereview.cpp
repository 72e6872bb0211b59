/*
 * A dialog that asks for a review's new name. The caller sets the old name and the other reviews'
 * names, then runs exec(). The change button accepts only when reviewNameRefusal returns nothing;
 * otherwise the refusal is shown and the focus goes back to the new-name field.
 */
#include "formchangereview.h"

#include "messageboxes.h"
#include "settingsrules.h"
#include "ui_formchangereview.h"
#include "windowstyle.h"

FormChangeReview::FormChangeReview(MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TformChangeReview>()), m_boxes(boxes)
{
    ui->setupUi(this);
    applyWindowFont(this);
    showOwnHintsOnly(this);
    setFixedSize(229, 110);
    paintButtonFace(ui->editOldName);
    connect(ui->bttnChange, &QPushButton::clicked, this, &FormChangeReview::bttnChangeClick);
    connect(ui->bttnCancel, &QPushButton::clicked, this, &FormChangeReview::reject);
}

FormChangeReview::~FormChangeReview() = default;

void FormChangeReview::setOldName(const QString& name)
{
    ui->editOldName->setText(name);
}

QString FormChangeReview::newName() const
{
    return ui->editNewName->text();
}

void FormChangeReview::bttnChangeClick()
{
    // The old name is read back from its field, where setOldName put it.
    const QString refusal = reviewNameRefusal(newName(), m_reviewNames, ui->editOldName->text());
    if (!refusal.isEmpty()) {
        m_boxes.showMessage(refusal);
        ui->editNewName->setFocus();
        return;
    }
    accept();
}

void FormChangeReview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui->editNewName->setFocus();
}
