/*
 * Entry point of the command-line program: it turns the arguments into one mode, runs it and
 * reports refusals on standard error with an exit code. --headless holds the single-instance lock,
 * connects Unix signals and a control socket to a HeadlessProgram and runs the event loop until
 * the program finishes. --status asks a running copy through that socket. --set, --set-password
 * and --show-settings read or write the settings without an event loop. Refusals give 1, unusable
 * arguments give 2, and --headless returns the program's own exit code.
 */
#include "clock.h"
#include "commandline.h"
#include "controlchannel.h"
#include "headlessprogram.h"
#include "linuxdialup.h"
#include "lockholder.h"
#include "logfile.h"
#include "rivoerror.h"
#include "settingseditor.h"
#include "singleinstanceguard.h"
#include "tracewriter.h"
#include "uilanguage.h"
#include "unixsignals.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// The limit counts bytes of the input line, not characters.
constexpr int MAX_PASSWORD_BYTES = 1024;

void printLine(std::FILE* stream, const QString& text)
{
    // Output is UTF-8 whatever the locale, with a newline added.
    std::fputs(qUtf8Printable(text + u'\n'), stream);
}

// Returns 1, so a caller can end with return refuse(...).
int refuse(const QString& message)
{
    printLine(stderr, QStringLiteral("RIVO: ") + message);
    return 1;
}

int runHeadless(QCoreApplication& app)
{
    SingleInstanceGuard guard;
    switch (guard.acquire()) {
    case SingleInstanceGuard::Result::Acquired:
        break;
    case SingleInstanceGuard::Result::RunningElsewhere: {
        const QString holder = lockHolderText(guard.lockFilePath());
        return refuse(
            holder.isEmpty()
                ? QCoreApplication::translate("HeadlessMain", "既に RIVO が動いています。")
                : QCoreApplication::translate("HeadlessMain", "既に RIVO（%1）が動いています。")
                      .arg(holder));
    }
    case SingleInstanceGuard::Result::Unavailable:
        // Without the lock the copy still runs, after this warning.
        printLine(stderr, QCoreApplication::translate(
                              "HeadlessMain", "RIVO: %1 を作成できません。多重起動を防げません。")
                              .arg(guard.lockFilePath()));
        break;
    }

    SystemClock clock;
    LinuxDialUp dialUp;
    LogFile log(LogFile::defaultPath(), clock);
    TraceWriter trace(stderr, &log);
    HeadlessProgram program(clock, dialUp, trace);
    // Signals are caught before the socket appears: whoever sees the socket
    // may already send one, and it must end the copy in order.
    UnixSignals unixSignals;
    QObject::connect(&unixSignals, &UnixSignals::terminateRequested, &program,
                     &HeadlessProgram::terminate);
    QObject::connect(&unixSignals, &UnixSignals::reloadRequested, &program,
                     &HeadlessProgram::reload);

    ControlServer server(
        controlSocketPath(guard.lockFilePath()),
        {.status = [&program] { return program.statusText(); },
         .requestSend = [&program](MessageKind kind) { program.requestSend(kind); }});
    // A failed listen is only traced; the copy runs on without --status or send requests.
    if (const QString error = server.listen(); !error.isEmpty())
        trace.write(QCoreApplication::translate("HeadlessMain", "! %1 で待ち受けられません: %2")
                        .arg(controlSocketPath(guard.lockFilePath()), error));
    // The queued connection makes exit run from the event loop after the emitter of finished has
    // returned.
    QObject::connect(
        &program, &HeadlessProgram::finished, &app,
        [&program] { QCoreApplication::exit(program.exitCode()); }, Qt::QueuedConnection);
    // start runs once exec has begun, so a QCoreApplication::exit called during it takes effect;
    // an exit before exec would be lost.
    QTimer::singleShot(0, &program, &HeadlessProgram::start);
    return app.exec();
}

int printStatus(UiLanguage language)
{
    const std::optional<QByteArray> answer =
        askStatus(controlSocketPath(SingleInstanceGuard::defaultLockFilePath()), language);
    // No answer on the socket is taken to mean that no copy is running, and the program returns 1.
    if (!answer)
        return refuse(QCoreApplication::translate("HeadlessMain", "RIVO は動いていません。"));
    // The answer's bytes go out unchanged.
    std::fwrite(answer->constData(), 1, static_cast<size_t>(answer->size()), stdout);
    return 0;
}

int setSettings(const QStringList& assignments, const QList<QByteArray>& given)
{
    if (assignments.isEmpty())
        return refuse(QCoreApplication::translate(
            "HeadlessMain", "--set には KEY=VALUE を一つ以上指定してください。"));
    // Bytes that are not UTF-8 would be read as U+FFFD and stored as such.
    QStringList refusals = SettingsEditor::refusedBytes(given);
    // Any refused byte stops all assignments: the editor is tried only when every given byte
    // passed.
    if (refusals.isEmpty())
        refusals = SettingsEditor().set(assignments);
    for (const QString& refusal : refusals)
        printLine(stderr, QStringLiteral("RIVO: ") + refusal);
    if (!refusals.isEmpty())
        return refuse(
            QCoreApplication::translate("HeadlessMain", "設定は何も書き込んでいません。"));
    return 0;
}

// Global, so that the signal handler can reach the saved settings.
termios savedTerminal;

// After echo is restored, the default action is put back and the signal is raised again, so the
// process ends as that signal would end it.
void restoreTerminalAndEnd(int number)
{
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    ::signal(number, SIG_DFL);
    ::raise(number);
}

// One line of standard input, without echo when it is a terminal. None when
// the line is longer than a password can be.
std::optional<QString> readPassword(const QString& review)
{
    const bool terminal = ::isatty(STDIN_FILENO);
    if (terminal) {
        printLine(stderr,
                  QCoreApplication::translate("HeadlessMain", "「%1」のパスワード:").arg(review));
        ::tcgetattr(STDIN_FILENO, &savedTerminal);
        termios quiet = savedTerminal;
        // Only echo is turned off; line editing stays as the terminal had it.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::signal(SIGINT, restoreTerminalAndEnd);
        ::signal(SIGTERM, restoreTerminalAndEnd);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char c = 0;
    bool tooLong = false;
    // Bytes past the limit are still read, so the whole line is used up. A 1500-byte line keeps
    // 1024 bytes, sets tooLong and gives none.
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
        if (line.size() < MAX_PASSWORD_BYTES)
            line.append(c);
        else
            tooLong = true;
    }
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        // The user's Enter was not echoed, so the newline is written here.
        std::fputc('\n', stderr);
    }
    // A line ended by CR LF loses its CR.
    if (line.endsWith('\r'))
        line.chop(1);
    if (tooLong)
        return std::nullopt;
    return QString::fromUtf8(line);
}

int setPassword(const QStringList& arguments)
{
    // Exactly one review name is required; the password itself comes only from standard input.
    if (arguments.size() != 1)
        return refuse(QCoreApplication::translate(
            "HeadlessMain", "--set-password にはレビュー名を一つ指定してください。"));
    const std::optional<QString> password = readPassword(arguments.first());
    if (!password)
        return refuse(
            QCoreApplication::translate(
                "HeadlessMain", "パスワードが長すぎます（%1 バイトまで）。何も書き込んでいません。")
                .arg(MAX_PASSWORD_BYTES));
    const QString refusal = SettingsEditor().setPassword(arguments.first(), *password);
    if (!refusal.isEmpty())
        return refuse(refusal +
                      QCoreApplication::translate("HeadlessMain", "。何も書き込んでいません。"));
    return 0;
}

int showSettings()
{
    for (const QString& line : SettingsEditor().show())
        printLine(stdout, line);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList arguments = commandLineArguments(argc, argv);
    // These are the raw bytes after the mode: with argc 1, std::min gives argv+1..argv+1, an empty
    // list, and with argc 0 it gives no range either.
    const QList<QByteArray> givenAfterMode(argv + std::min(argc, 2), argv + argc);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("RIVO"));
    QCoreApplication::setOrganizationName(QStringLiteral("VEQ"));
    UiTranslations translations;
    // Translations are installed before any text below is made.
    translations.installForEnvironment();

    // Help and version are checked before any mode, whatever else is given.
    if (asksForHelp(arguments)) {
        std::fputs(qUtf8Printable(usageText()), stdout);
        return 0;
    }
    if (asksForVersion(arguments)) {
        std::puts(qUtf8Printable(versionText()));
        return 0;
    }
    const QString mode = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    try {
        // These modes take no further argument; --set and --set-password check their own.
        if (mode == u"--headless" && rest.isEmpty())
            return runHeadless(app);
        if (mode == u"--status" && rest.isEmpty())
            return printStatus(translations.language());
        if (mode == u"--set")
            return setSettings(rest, givenAfterMode);
        if (mode == u"--set-password")
            return setPassword(rest);
        if (mode == u"--show-settings" && rest.isEmpty())
            return showSettings();
    } catch (const RivoError& error) {
        return refuse(error.message());
    }
    // With no arguments at all only the usage is printed, still with exit code 2.
    if (!arguments.isEmpty())
        printLine(stderr,
                  QStringLiteral("RIVO: ") +
                      QCoreApplication::translate("HeadlessMain", "この引数では動けません: %1")
                          .arg(arguments.join(u' ')));
    std::fputs(qUtf8Printable(usageText()), stderr);
    return 2;
}
