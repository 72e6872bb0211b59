#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TformChangeReview;
}

class MessageBoxes;

// Asks for a review's new name. The new-name field keeps its text between
// uses; a name that is empty or another review's is refused with a message.
class FormChangeReview : public QDialog {
    Q_OBJECT

public:
    explicit FormChangeReview(MessageBoxes& boxes, QWidget* parent = nullptr);
    ~FormChangeReview() override;

    void setReviewNames(const QStringList& names) { m_reviewNames = names; }
    void setOldName(const QString& name);
    QString newName() const;

public slots:
    void bttnChangeClick();

protected:
    // Every opening starts at the new-name field, wherever the focus was left last time.
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TformChangeReview> ui;
    MessageBoxes& m_boxes;
    QStringList m_reviewNames;
};
