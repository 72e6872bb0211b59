#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TformDeleteReview;
}

// Asks whether the selected server review may be deleted.
class FormDeleteReview : public QDialog {
    Q_OBJECT

public:
    explicit FormDeleteReview(QWidget* parent = nullptr);
    ~FormDeleteReview() override;

protected:
    // Every opening starts at OK, wherever the focus was left last time.
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TformDeleteReview> ui;
};
