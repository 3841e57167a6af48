/*
 * Starts a private Xvfb server for tests. Xvfb picks a free display itself and reports its number
 * through a pipe given by -displayfd; the constructor reads that number and sets display_, or
 * leaves a reason in failure_. environment() hands child processes that display with
 * WAYLAND_DISPLAY removed, and run() starts one program in it, waits for it, and returns its exit
 * code and merged output. The destructor stops and reaps the server.
 */
#include "tests/Quaylight/shell/support/XvfbServer.h"
#include "tests/support/Patience.h"

#include <QProcess>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quaylight::testsupport {

XvfbServer::XvfbServer() {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        failure_ = "pipe failed";
        return;
    }
    // The write end stays open in the child (no O_CLOEXEC); the read end does not.
    ::fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(pipeEnds[1]);
    // -displayfd takes the pipe's write end by number; -noreset keeps the server from resetting
    // when its last client disconnects.
    std::vector<std::string> words{"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-screen", "0", "800x600x24", "-noreset"};
    std::vector<char*> argv;
    // argv points into the strings in words, so words must outlive the spawn call.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(pipeEnds[0]);
        failure_ = "Xvfb could not be started (is the xvfb package installed?)";
        return;
    }
    std::string number;
    char c = 0;
    // Reads one byte at a time up to a newline, end of file or error, retrying on EINTR; for
    // example "99\n" gives display ":99".
    while (true) {
        const ssize_t n = ::read(pipeEnds[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    ::close(pipeEnds[0]);
    // pid_ stays set here, so the destructor still stops a server that reported nothing.
    if (number.empty()) {
        failure_ = "Xvfb did not report a display";
        return;
    }
    display_ = QStringLiteral(":") + QString::fromStdString(number);
}

XvfbServer::~XvfbServer() {
    // pid_ is -1 only when the spawn failed; then there is no process to stop.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Retries on EINTR so the child is always reaped.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

QProcessEnvironment XvfbServer::environment() const {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

XvfbServer::Result XvfbServer::run(const QString& program, const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Result result;
    if (!process.waitForStarted(quaylight::testsupport::patientMs(10000))) {
        result.output = program + QStringLiteral(" could not be started");
        return result;
    }
    process.waitForFinished(quaylight::testsupport::patientMs(30000));
    // A crashed program reports exit code -1, so a crash cannot pass as a real exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

}  // namespace quaylight::testsupport
