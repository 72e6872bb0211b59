#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TformNewReview;
}

class MessageBoxes;

// Asks for the name of a new server review. A name that is empty or already
// in the list is refused with a message, and the dialog stays open.
class FormNewReview : public QDialog {
    Q_OBJECT

public:
    explicit FormNewReview(MessageBoxes& boxes, QWidget* parent = nullptr);
    ~FormNewReview() override;

    void setReviewNames(const QStringList& names) { m_reviewNames = names; }
    QString reviewName() const;
    void clearReviewName();

public slots:
    void bttnCreateClick();

protected:
    // Every opening starts at the name field, wherever the focus was left last time.
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TformNewReview> ui;
    MessageBoxes& m_boxes;
    QStringList m_reviewNames;
};
