#pragma once

#include "connectiontest.h"
#include "serverreview.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The window of 接続テスト: which review is tried, whether a test file may be
// written, each step with its result, and the FTP dialogue. It never waits:
// the test runs on the event loop, and 中止 or closing the window ends it.
class FormConnectionTest : public QDialog {
    Q_OBJECT

public:
    explicit FormConnectionTest(QWidget* parent = nullptr);

    // Shows the window for one review, ready to start. A test still running
    // for another review is cancelled.
    void showFor(const QString& reviewName, const ServerReview& review);

    ConnectionTest& test() { return m_test; }
    QString stepsText() const;
    QString resultText() const;

public slots:
    void bttnStartClick();
    void bttnStopClick();

protected:
    void done(int result) override;

private:
    enum class StepState { Waiting, Running, Passed, Failed };
    struct StepLine {
        ConnectionTest::Step step;
        StepState state = StepState::Waiting;
        QString detail;
    };

    void fitStepsWhole();
    void resetSteps();
    void showSteps();
    void setRunning(bool running);
    void stepStarted(ConnectionTest::Step step);
    void stepEnded(ConnectionTest::Step step, bool passed, const QString& detail);
    void finished(ConnectionTest::Outcome outcome, const QString& summary);
    StepLine* lineOf(ConnectionTest::Step step);

    ConnectionTest m_test;
    ServerReview m_review;
    QList<StepLine> m_lines;

    QLabel* m_lablReview = nullptr;
    QCheckBox* m_cboxUpload = nullptr;
    QPlainTextEdit* m_memoSteps = nullptr;
    QLabel* m_lablResult = nullptr;
    QLabel* m_lablDialogue = nullptr;
    QPlainTextEdit* m_memoDialogue = nullptr;
    QPushButton* m_bttnStart = nullptr;
    QPushButton* m_bttnStop = nullptr;
    QPushButton* m_bttnClose = nullptr;
};
