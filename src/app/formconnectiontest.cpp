/*
 * Runs a ConnectionTest against one server review in a modal dialog and shows its progress.
 * showFor loads a review, describes it for its publish method and lists its steps as waiting. 開始
 * clears the fields and starts the test with the checkbox's choice. The test's stepStarted and
 * stepEnded signals update m_lines, which showSteps writes into the steps field in full each time.
 * Its display signal appends to the dialogue field, and finished shows the summary and enables 開始
 * again. Showing the window for a review, and closing it, cancel any test first.
 */
#include "formconnectiontest.h"

#include "publishmethodkind.h"
#include "windowstyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

// Qt::CustomizeWindowHint turns the default decorations off, so only the title bar and close
// button that are listed here remain.
FormConnectionTest::FormConnectionTest(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("formConnectionTest"));
    setWindowTitle(tr("接続テスト - RIVO"));
    // The settings window stays where it is while the test runs, but takes
    // no input: the review under test must not change beneath it.
    setWindowModality(Qt::WindowModal);
    applyWindowFont(this);

    m_lablReview = new QLabel(this);
    m_lablReview->setObjectName(QStringLiteral("lablReview"));
    m_lablReview->setWordWrap(true);
    m_cboxUpload = new QCheckBox(
        tr("テストファイルを書き込んで削除する（公開中のページには触れません）"), this);
    m_cboxUpload->setObjectName(QStringLiteral("cboxUpload"));
    m_memoSteps = new QPlainTextEdit(this);
    m_memoSteps->setObjectName(QStringLiteral("memoSteps"));
    m_memoSteps->setReadOnly(true);
    m_memoSteps->setTabChangesFocus(true);
    m_lablResult = new QLabel(this);
    m_lablResult->setObjectName(QStringLiteral("lablResult"));
    m_lablResult->setWordWrap(true);
    m_lablResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lablDialogue = new QLabel(this);
    m_lablDialogue->setObjectName(QStringLiteral("lablDialogue"));
    m_memoDialogue = new QPlainTextEdit(this);
    m_memoDialogue->setObjectName(QStringLiteral("memoDialogue"));
    m_memoDialogue->setReadOnly(true);
    m_memoDialogue->setTabChangesFocus(true);
    // Only the last 500 lines of dialogue are kept: the oldest are dropped as the display signal
    // appends more, so a long exchange cannot grow the field without end.
    m_memoDialogue->setMaximumBlockCount(500);
    m_memoDialogue->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_lablDialogue->setBuddy(m_memoDialogue);

    m_bttnStart = new QPushButton(tr("開始(&S)"), this);
    m_bttnStart->setObjectName(QStringLiteral("bttnStart"));
    m_bttnStop = new QPushButton(tr("中止(&A)"), this);
    m_bttnStop->setObjectName(QStringLiteral("bttnStop"));
    m_bttnClose = new QPushButton(tr("閉じる"), this);
    m_bttnClose->setObjectName(QStringLiteral("bttnClose"));
    // Only 開始 is a default button; the other two lose auto-default, so Enter never presses 中止 or
    // 閉じる just because they have the focus.
    m_bttnStart->setDefault(true);
    for (QPushButton* button : {m_bttnStop, m_bttnClose})
        button->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_bttnStart);
    buttons->addWidget(m_bttnStop);
    buttons->addWidget(m_bttnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lablReview);
    layout->addWidget(m_cboxUpload);
    layout->addWidget(m_memoSteps);
    layout->addWidget(m_lablResult);
    layout->addWidget(m_lablDialogue);
    // A stretch factor of 3 gives the dialogue field the window's spare height, because the steps
    // field above it has a fixed height.
    layout->addWidget(m_memoDialogue, 3);
    layout->addLayout(buttons);
    // This needs the window font from applyWindowFont already in place, since the height is
    // computed from the steps field's font metrics.
    fitStepsWhole();
    resize(440, 420);

    connect(m_bttnStart, &QPushButton::clicked, this, &FormConnectionTest::bttnStartClick);
    connect(m_bttnStop, &QPushButton::clicked, this, &FormConnectionTest::bttnStopClick);
    // reject ends in done, which cancels a running test.
    connect(m_bttnClose, &QPushButton::clicked, this, &FormConnectionTest::reject);
    connect(&m_test, &ConnectionTest::stepStarted, this, &FormConnectionTest::stepStarted);
    connect(&m_test, &ConnectionTest::stepEnded, this, &FormConnectionTest::stepEnded);
    connect(&m_test, &ConnectionTest::finished, this, &FormConnectionTest::finished);
    connect(&m_test, &ConnectionTest::display, m_memoDialogue, &QPlainTextEdit::appendPlainText);
    // The step list depends on whether a test file is written, so it is rebuilt on toggle; during
    // a run the box is disabled and the list keeps its states.
    connect(m_cboxUpload, &QCheckBox::toggled, this, [this] {
        if (!m_test.running())
            resetSteps();
    });
    // Nothing is visible yet, so setRunning only sets the enabled states and moves no focus.
    setRunning(false);
}

void FormConnectionTest::showFor(const QString& reviewName, const ServerReview& review)
{
    // The old test is cancelled before m_review is replaced: its signals would otherwise mark
    // steps of the new review's list.
    m_test.cancel();
    m_review = review;
    // A name is tried without a file: its record is never changed.
    const PublishMethodKind method = publishMethodOf(review);
    // Only a page review can write a test file, so the box is shown only for that method.
    m_cboxUpload->setVisible(method == PublishMethodKind::Page);
    switch (method) {
    case PublishMethodKind::DnsUpdate:
        m_lablReview->setText(
            tr("レビュー「%1」のDNSサーバー %2 に、TSIG 鍵 %3 で署名して問い合わせます。"
               "名前 %4 のレコードは変えません。")
                .arg(reviewName, review.editDnsServer.trimmed(), review.editDnsKeyName.trimmed(),
                     review.editDnsName.trimmed()));
        m_lablDialogue->setText(tr("DNSサーバーとのやりとり："));
        break;
    case PublishMethodKind::Service:
        m_lablReview->setText(
            tr("レビュー「%1」のダイナミック DNS サービス %2 に TLS で接続します。"
               "アカウントとパスワードは送りません。")
                .arg(reviewName, review.editServiceUrl.trimmed()));
        m_lablDialogue->setText(tr("サービスとのやりとり："));
        break;
    case PublishMethodKind::Page:
        m_lablReview->setText(
            tr("レビュー「%1」のFTPサーバー「%2」に、アカウント「%3」で接続します。")
                .arg(reviewName, review.editRemote.trimmed(), review.editAccount));
        m_lablDialogue->setText(tr("FTPサーバーとのやりとり："));
        break;
    }
    // The test waits for 開始: the test file is chosen first.
    m_lablResult->setText(tr("「開始」を押すとテストを始めます。"));
    m_memoDialogue->clear();
    // resetSteps builds the list from m_review, so it must follow the assignment above.
    resetSteps();
    show();
    raise();
    activateWindow();
    m_bttnStart->setFocus();
}

// The steps field shows every step of the longest test, a page's with its
// test file, at once, and room for a failure's reason to wrap over two more
// lines; the dialogue below takes the rest of the window.
void FormConnectionTest::fitStepsWhole()
{
    // A default ServerReview with the test file counted stands for the longest list; 2 lines are
    // added for a wrapped reason.
    const int lines = int(ConnectionTest::stepsFor(ServerReview(), true).size()) + 2;
    const QMargins margins = m_memoSteps->contentsMargins();
    const int documentMargin = int(m_memoSteps->document()->documentMargin());
    // For example, 5 steps give 7 lines. With a line spacing of 17, a document margin of 4, zero
    // contents margins and a 1-pixel frame, the height is 7*17 + 8 + 0 + 2 = 129.
    m_memoSteps->setFixedHeight(lines * m_memoSteps->fontMetrics().lineSpacing() +
                                2 * documentMargin + margins.top() + margins.bottom() +
                                2 * m_memoSteps->frameWidth());
}

void FormConnectionTest::bttnStartClick()
{
    // The previous run's result and dialogue are cleared, and every step goes back to waiting.
    m_lablResult->clear();
    m_memoDialogue->clear();
    resetSteps();
    // Running is set before start, so that a finished signal sent during start re-enables 開始
    // afterwards instead of being undone.
    setRunning(true);
    m_test.start(m_review, m_cboxUpload->isChecked());
}

void FormConnectionTest::bttnStopClick()
{
    m_test.cancel();
}

// Closing the window, by 閉じる, Esc or the window's own button, ends a test.
void FormConnectionTest::done(int result)
{
    // The test is cancelled before the dialog closes, so no step signal updates a hidden window.
    m_test.cancel();
    QDialog::done(result);
}

void FormConnectionTest::resetSteps()
{
    m_lines.clear();
    // There is one line per step, in stepsFor's order, each waiting with no detail.
    for (ConnectionTest::Step step : ConnectionTest::stepsFor(m_review, m_cboxUpload->isChecked()))
        m_lines << StepLine{step, StepState::Waiting, {}};
    showSteps();
}

void FormConnectionTest::showSteps()
{
    QStringList text;
    // std::as_const keeps the range loop from detaching the shared QList.
    for (const StepLine& line : std::as_const(m_lines)) {
        QString mark;
        QString state;
        switch (line.state) {
        case StepState::Waiting:
            mark = tr("・");
            break;
        case StepState::Running:
            mark = QStringLiteral("…");
            state = tr("実行中");
            break;
        case StepState::Passed:
            mark = QStringLiteral("○");
            state = tr("成功");
            break;
        case StepState::Failed:
            mark = QStringLiteral("×");
            state = tr("失敗");
            break;
        }
        // A failed step with detail "timeout" reads "× name：失敗 — timeout", while a waiting one
        // reads only "・ name".
        QString entry = mark + QLatin1Char(' ') + ConnectionTest::stepName(line.step);
        if (!state.isEmpty())
            entry += tr("：") + state;
        if (!line.detail.isEmpty())
            entry += QStringLiteral(" — ") + line.detail;
        text << entry;
    }
    // The whole text is replaced on every change, because the list is short and states can change
    // anywhere in it.
    m_memoSteps->setPlainText(text.join(QLatin1Char('\n')));
}

QString FormConnectionTest::stepsText() const
{
    return m_memoSteps->toPlainText();
}

QString FormConnectionTest::resultText() const
{
    return m_lablResult->text();
}

void FormConnectionTest::setRunning(bool running)
{
    m_bttnStart->setEnabled(!running);
    m_cboxUpload->setEnabled(!running);
    m_bttnStop->setEnabled(running);
    // The focus must not stay on a button that has just been disabled.
    if (running)
        m_bttnStop->setFocus();
    else if (isVisible())
        m_bttnStart->setFocus();
}

FormConnectionTest::StepLine* FormConnectionTest::lineOf(ConnectionTest::Step step)
{
    for (StepLine& line : m_lines) {
        if (line.step == step)
            return &line;
    }
    return nullptr;
}

void FormConnectionTest::stepStarted(ConnectionTest::Step step)
{
    // A step that is not in the list (null from lineOf) changes nothing, and the field is only
    // redrawn.
    if (StepLine* line = lineOf(step))
        line->state = StepState::Running;
    showSteps();
}

void FormConnectionTest::stepEnded(ConnectionTest::Step step, bool passed, const QString& detail)
{
    if (StepLine* line = lineOf(step)) {
        // A step that runs again has its old detail overwritten.
        line->state = passed ? StepState::Passed : StepState::Failed;
        line->detail = detail;
    }
    showSteps();
}

// The outcome is not used here: the summary text carries the result.
void FormConnectionTest::finished(ConnectionTest::Outcome, const QString& summary)
{
    m_lablResult->setText(summary);
    setRunning(false);
}
