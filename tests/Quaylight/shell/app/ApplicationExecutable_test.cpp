// The built executable as a user starts it: offscreen, with its own home and XDG folders.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <QProcess>
#include <QProcessEnvironment>

#include "ProcessCoreKit/support/OwnedDescriptor.h"
#include "Quaylight/agent-hooks/paths/AgentHookPaths.h"
#include "Quaylight/agent-hooks/support/UnixSocketAddress.h"
#include "Quaylight/shell/app/ApplicationPlatform.h"
#include "Quaylight/shell/app/InstanceDoorbell.h"
#include "Quaylight/shell/app/SingleInstanceLock.h"
#include "tests/Quaylight/shell/testing/QtWait.h"
#include "tests/support/TempDir.h"
#include "tests/support/Patience.h"

namespace quaylight::testsupport {
namespace {

namespace fs = std::filesystem;

// A throwaway home for one launch: a fresh temporary folder holding the home and a runtime folder
// side by side. Fields are built in declaration order, so `dir`, `home` and `runtime` are set
// before `socket` and `doorbell` are computed from them. Moving a field below those two would hand
// the path rules an empty path.
struct Home {
    TempDir dir;
    fs::path home;
    // A sibling of the home, not inside it, so its length does not grow with the home's name.
    fs::path runtime = dir / "run";
    // Where the application puts its socket for this home: under it while the path is short
    // enough, else in the runtime folder (a long temporary folder makes the home's too long).
    fs::path socket;
    // The socket a second launch rings, by the same rule.
    fs::path doorbell;

    // The socket and doorbell paths are computed with the application's own path rules. The tests
    // therefore follow whichever location the application picks, rather than hard-coding one.
    explicit Home(const std::string& homeName = "home")
        : home(dir / homeName),
          socket(AgentHookPaths::standard(home.string(), runtime.string()).socketPath),
          doorbell(InstanceDoorbell::location(SingleInstanceLock::defaultPath(home.string()), runtime.string()).socketPath) {
        // One call creates the home and the config folder beneath it.
        fs::create_directories(home / ".config/Quaylight");
        fs::create_directories(runtime);
        // `replace` sets exactly read, write and execute for the owner, clearing any group or
        // other bits the umask left.
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        // One provider configured: the hook server runs.
        std::ofstream(home / ".config/Quaylight/Quaylight.conf") << "[bool]\nagentConnections.claude.configured=true\n";
    }

    // Starts from an empty environment, so nothing of the test's own reaches the child, DISPLAY
    // and WAYLAND_DISPLAY included. A null platform also leaves out QT_QPA_PLATFORM, which gives
    // the application no way to show anything.
    QProcessEnvironment environment(const char* platform = "offscreen") const {
        QProcessEnvironment e;
        // Only the system folders, so the child finds no tools from the test's own PATH.
        e.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        e.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((home / ".config").string()));
        e.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((home / ".local/share").string()));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString((home / ".cache").string()));
        // `fromLatin1` is enough for platform names such as "offscreen".
        if (platform) e.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        return e;
    }
};

// The application started as a child of this test; killed if the test ends early.
struct Running {
    // `start` returns before the child is up. Callers wait for a socket or for `waitForStarted`.
    QProcess process;
    explicit Running(const QProcessEnvironment& environment) {
        process.setProcessEnvironment(environment);
        // QUAYLIGHT_EXECUTABLE is a string macro the build supplies. The application gets no
        // arguments, as when a user starts it.
        process.start(QStringLiteral(QUAYLIGHT_EXECUTABLE), {});
    }
    // A failed ASSERT leaves the test early. This kill-and-wait stops the child from outliving the
    // test and its temporary home.
    ~Running() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(quaylight::testsupport::patientMs(5000));
        }
    }
};

// `lstat` rather than `stat`, so a link pointing at a socket does not count. A missing path gives
// false.
bool isSocket(const fs::path& path) {
    struct stat s {};
    return ::lstat(path.c_str(), &s) == 0 && S_ISSOCK(s.st_mode);
}

// Parameterized by the signal number sent to the running application.
class TerminationSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignal, RunsTheTerminationOrderAndRemovesTheSocket) {
    Home h;
    Running app(h.environment());
    ASSERT_TRUE(app.process.waitForStarted(quaylight::testsupport::patientMs(10000)));
    // Polls with Qt events until the socket appears, for up to 20 seconds. On timeout the child's
    // standard error is printed to show why.
    ASSERT_TRUE(processEventsUntil([&] { return isSocket(h.socket); }, std::chrono::seconds(20)))
        << app.process.readAllStandardError().toStdString();
    // Masking with `perms::all` (0777) drops the setuid, setgid and sticky bits, so only
    // owner-only access is compared.
    EXPECT_EQ((fs::status(h.socket.parent_path()).permissions() & fs::perms::all), fs::perms::owner_all);

    ::kill(static_cast<pid_t>(app.process.processId()), GetParam());
    ASSERT_TRUE(app.process.waitForFinished(quaylight::testsupport::patientMs(20000)));
    // NormalExit with code 0 means the application caught the signal and returned on its own,
    // rather than being ended by it.
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0);
    // `symlink_status` so that even a dangling link left in the socket's place counts as not
    // removed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(h.socket)));
}

// Test names join the first four characters of the signal's description with its number. On glibc,
// SIGTERM gives "Terminated", so its name is "Term15". The number keeps the names apart.
INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& testInfo) { return std::string(strsignal(testInfo.param)).substr(0, 4) + std::to_string(testInfo.param); });

TEST(ApplicationExecutable, ASecondLaunchSaysSoAndLeavesTheFirstAlone) {
    Home h;
    Running first(h.environment());
    ASSERT_TRUE(processEventsUntil([&] { return isSocket(h.socket); }, std::chrono::seconds(20)));
    // Records the socket's file type, to compare after the second launch has come and gone.
    const auto inode = fs::status(h.socket).type();

    QProcess second;
    second.setProcessEnvironment(h.environment());
    second.start(QStringLiteral(QUAYLIGHT_EXECUTABLE), {});
    ASSERT_TRUE(second.waitForFinished(quaylight::testsupport::patientMs(20000)));
    EXPECT_EQ(second.exitCode(), 0);
    // The whole of standard error must be this one line and nothing more.
    EXPECT_EQ(second.readAllStandardError().toStdString(), "Quaylight is already running.\n");
    EXPECT_TRUE(isSocket(h.socket));
    EXPECT_EQ(fs::status(h.socket).type(), inode);
    // The second launch must not have stopped the first.
    EXPECT_EQ(first.process.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.process.processId()), SIGTERM);
    ASSERT_TRUE(first.process.waitForFinished(quaylight::testsupport::patientMs(20000)));
    EXPECT_EQ(first.process.exitCode(), 0);
}

// The second launch as a user runs it: its exit code and what it says on standard error.
struct SecondLaunch {
    // -1 and an empty text are what a timed-out launch returns, so a hang can never pass for exit
    // 0 or 1.
    int exitCode = -1;
    std::string said;
};

SecondLaunch launchAgain(const Home& h) {
    QProcess second;
    second.setProcessEnvironment(h.environment());
    second.start(QStringLiteral(QUAYLIGHT_EXECUTABLE), {});
    // On timeout the defaults are returned instead of a partial result.
    if (!second.waitForFinished(20000)) return {};
    return {second.exitCode(), second.readAllStandardError().toStdString()};
}

TEST(ApplicationExecutable, ALongHomePutsTheDoorbellInTheRuntimeFolderAndASecondLaunchIsHeard) {
    // An 80-character home name: the name plus "/.local/share/Quaylight/instance.sock" is already
    // 1 + 80 + 37 = 118 characters before the temporary folder's own path. That is enough for the
    // assertion below to hold on any machine.
    Home h(std::string(80, 'h'));
    ASSERT_GE((h.home / ".local/share/Quaylight/instance.sock").string().size(), 107u);
    // The fallback location under the runtime folder that the application should pick for so long
    // a home.
    EXPECT_EQ(h.doorbell, h.runtime / "quaylight/instance.sock");
    Running first(h.environment());
    ASSERT_TRUE(processEventsUntil([&] { return isSocket(h.doorbell); }, std::chrono::seconds(20)))
        << first.process.readAllStandardError().toStdString();
    // The application's own folder in the runtime folder must be owner-only.
    EXPECT_EQ(fs::status(h.runtime / "quaylight").permissions() & fs::perms::all, fs::perms::owner_all);

    const auto second = launchAgain(h);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.said, "Quaylight is already running.\n");
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// The instance lock held, as by a running Quaylight that cannot be reached.
TEST(ApplicationExecutable, ASecondLaunchThatCannotReachTheRunningOneSaysWhyInOneLineAndExitsOne) {
    // The test holds the lock itself, so the launch sees Quaylight as running but nothing of the
    // application answers.
    Home h;
    auto lock = SingleInstanceLock::acquire(SingleInstanceLock::defaultPath(h.home.string()));
    ASSERT_TRUE(std::holds_alternative<SingleInstanceLock>(lock));
    // Built once and bound only in the listening case.
    const auto address = unixSocketAddress(h.doorbell.string());
    struct Case {
        const char* name;
        bool listens;   // a socket that accepts and never answers; else no socket at all
        const char* why;
    };
    // The two ways of not being reached. The first has no socket file at all. The second has one
    // that takes connections and never replies.
    for (const Case& c : {Case{"no socket", false, "there is no socket at "},
                          Case{"no answer", true, "it did not answer at "}}) {
        // Stays empty in the "no socket" case.
        OwnedDescriptor silent;
        if (c.listens) {
            silent = OwnedDescriptor(::socket(AF_UNIX, SOCK_STREAM, 0));
            // Binding creates the socket file at the doorbell path. It fails if a file is already
            // there, hence the removal at the end of each round.
            ASSERT_EQ(::bind(silent.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            // Never calls `accept`. Connections wait in a queue of up to 4 and nothing is ever
            // written back.
            ASSERT_EQ(::listen(silent.get(), 4), 0);
        }
        const auto second = launchAgain(h);
        EXPECT_EQ(second.exitCode, 1) << c.name;
        // `rfind` from position 0 is a starts-with test.
        EXPECT_EQ(second.said.rfind("error: Quaylight is already running, but ", 0), 0u) << second.said;
        // Exactly one newline: the whole message is a single line.
        EXPECT_EQ(std::count(second.said.begin(), second.said.end(), '\n'), 1) << second.said;
        EXPECT_NE(second.said.find(c.why + h.doorbell.string()), std::string::npos) << second.said;
        EXPECT_NE(second.said.find("start it again."), std::string::npos) << second.said;
        // Clears the path for the next case. When nothing exists, `remove` just returns false.
        fs::remove(h.doorbell);
    }
}

// Reads the whole file. A file that cannot be opened gives an empty string.
std::string fileText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The running application is "quaylight" to the system, and the command a second launch
// offers when it cannot reach it ends exactly that process.
TEST(ApplicationExecutable, TheRunningOneIsCalledQuaylightAndTheOfferedCommandEndsIt) {
    Home h;
    Running app(h.environment());
    ASSERT_TRUE(processEventsUntil([&] { return isSocket(h.doorbell); }, std::chrono::seconds(20)))
        << app.process.readAllStandardError().toStdString();
    const auto pid = static_cast<pid_t>(app.process.processId());
    const fs::path proc = "/proc/" + std::to_string(pid);
    // On Linux, /proc/PID/comm holds the process name followed by a newline.
    EXPECT_EQ(fileText(proc / "comm"), "quaylight\n");
    const std::string command = fileText(proc / "cmdline");
    // `cmdline` holds the arguments separated by NUL bytes. The text before the first one is
    // argv[0], and only its last path part is compared.
    EXPECT_EQ(fs::path(command.substr(0, command.find('\0'))).filename(), "quaylight") << command;
    QProcess pgrep;
    pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-x"), QStringLiteral("quaylight")});
    ASSERT_TRUE(pgrep.waitForFinished(quaylight::testsupport::patientMs(10000)));
    // A leading newline puts every PID in the list between newlines, so a search for 123 cannot
    // match inside 4123.
    const std::string found = "\n" + pgrep.readAllStandardOutput().toStdString();
    EXPECT_NE(found.find("\n" + std::to_string(pid) + "\n"), std::string::npos) << found;

    // A file in the socket's place: the running one leaves it alone and cannot be rung.
    fs::remove(h.doorbell);
    // A regular file where the doorbell socket belongs, so the second launch cannot connect.
    std::ofstream(h.doorbell) << "not a socket\n";
    const auto second = launchAgain(h);
    EXPECT_EQ(second.exitCode, 1);
    const std::string lead = "(for example with \"";
    const auto from = second.said.find(lead);
    const auto to = second.said.find("\")", from);
    ASSERT_NE(from, std::string::npos) << second.said;
    ASSERT_NE(to, std::string::npos) << second.said;
    // Takes the text between `(for example with "` and `")`. For example, `(for example with "kill
    // 4321")` yields "kill 4321".
    const std::string offered = second.said.substr(from + lead.size(), to - from - lead.size());
    EXPECT_EQ(offered, "kill " + std::to_string(pid)) << second.said;

    QProcess run;
    // Run through the shell, as a user would paste the command.
    run.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(offered)});
    ASSERT_TRUE(run.waitForFinished(quaylight::testsupport::patientMs(10000)));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    ASSERT_TRUE(app.process.waitForFinished(quaylight::testsupport::patientMs(20000)));
    // The offered command must end the application the same orderly way SIGTERM does: normal exit,
    // code 0.
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0);
}

TEST(ApplicationExecutable, WithoutADisplayOneErrorLineAndExitOne) {
    Home h;
    QProcess app;
    // Also no QT_QPA_PLATFORM, because `environment(nullptr)` leaves it out.
    app.setProcessEnvironment(h.environment(nullptr));  // no DISPLAY, no WAYLAND_DISPLAY, no platform
    app.start(QStringLiteral(QUAYLIGHT_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForFinished(quaylight::testsupport::patientMs(20000)));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
    const auto error = app.readAllStandardError().toStdString();
    EXPECT_EQ(error.rfind("error: ", 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    // The application must fail before creating its runtime folder under the home.
    EXPECT_FALSE(fs::exists(h.home / ".local/share/Quaylight/Runtime"));
}

TEST(ApplicationPlatform, WaylandRunsAsAnX11ClientWhenAnXDisplayExists) {
    // Both displays are always named. Only the stubbed reachability checks and the user's chosen
    // platform vary.
    auto session = [](std::optional<std::string> chosen, bool x, bool wayland) {
        ApplicationPlatform::Session s;
        s.chosenPlatform = std::move(chosen);
        s.display = std::string(":0");
        s.waylandDisplay = std::string("wayland-0");
        s.canReachX = [x](const std::string&) { return x; };
        s.canReachWayland = [wayland](const std::string&) { return wayland; };
        return s;
    };
    using D = ApplicationPlatform::Decision;
    auto decide = [](const ApplicationPlatform::Session& s) {
        const D d = ApplicationPlatform::decide(s);
        // Reduces a decision to the platform it forces ("-" when none) and whether it carries an
        // error.
        return std::make_pair(d.platform.value_or("-"), d.error.has_value());
    };
    // With no choice made and X reachable, xcb wins even though Wayland is reachable too. Wayland
    // is used only without X, and an error comes only when neither is reachable.
    EXPECT_EQ(decide(session(std::nullopt, true, true)), std::make_pair(std::string("xcb"), false));
    EXPECT_EQ(decide(session(std::nullopt, false, true)), std::make_pair(std::string("wayland"), false));
    EXPECT_EQ(decide(session(std::nullopt, false, false)), std::make_pair(std::string("-"), true));
    // A user's choice that can be honoured forces nothing. An "xcb" choice without a reachable X
    // is an error. "offscreen" needs no display at all.
    EXPECT_EQ(decide(session(std::string("wayland"), true, true)), std::make_pair(std::string("-"), false));
    EXPECT_EQ(decide(session(std::string("xcb"), false, true)), std::make_pair(std::string("-"), true));
    EXPECT_EQ(decide(session(std::string("offscreen"), false, false)), std::make_pair(std::string("-"), false));
}

TEST(SingleInstanceLock, OneHolderAtATimeAndFreeAgainWhenReleased) {
    TempDir dir;
    const std::string path = SingleInstanceLock::defaultPath((dir / "home").string());
    auto first = SingleInstanceLock::acquire(path);
    ASSERT_TRUE(std::holds_alternative<SingleInstanceLock>(first));
    // Acquiring the lock creates its folder, owner-only.
    EXPECT_EQ((fs::status(dir / "home/.local/share/Quaylight").permissions() & fs::perms::all), fs::perms::owner_all);
    EXPECT_TRUE(std::holds_alternative<SingleInstanceLock::AlreadyRunning>(SingleInstanceLock::acquire(path)));
    // Assigning the other alternative destroys the held lock, which frees it for the next
    // `acquire`.
    first = SingleInstanceLock::AlreadyRunning{};  // released
    EXPECT_TRUE(std::holds_alternative<SingleInstanceLock>(SingleInstanceLock::acquire(path)));
}

// Only a held lock names its holder: a PID left in a free lock may belong to anyone by now.
TEST(SingleInstanceLock, NamesItsHolderOnlyWhileHeld) {
    TempDir dir;
    const std::string path = SingleInstanceLock::defaultPath((dir / "home").string());
    // Without a lock file there is no holder.
    EXPECT_EQ(SingleInstanceLock::holder(path), std::nullopt);  // no file
    auto held = SingleInstanceLock::acquire(path);
    ASSERT_TRUE(std::holds_alternative<SingleInstanceLock>(held));
    EXPECT_EQ(SingleInstanceLock::holder(path), ::getpid());
    EXPECT_TRUE(std::holds_alternative<SingleInstanceLock::AlreadyRunning>(SingleInstanceLock::acquire(path)));
    // A failed acquire leaves the holder's PID in the file unchanged.
    EXPECT_EQ(SingleInstanceLock::holder(path), ::getpid());  // a second launch wrote nothing
    held = SingleInstanceLock::AlreadyRunning{};
    // Once released, the PID still in the file is no longer reported.
    EXPECT_EQ(SingleInstanceLock::holder(path), std::nullopt);
}

TEST(SingleInstanceLock, ALinkInPlaceOfTheLockIsRefused) {
    TempDir dir;
    const auto target = dir.write("elsewhere", "");
    fs::create_directories(dir / "home/.local/share/Quaylight");
    // A symbolic link where the lock file belongs, pointing at an ordinary file elsewhere.
    fs::create_symlink(target, dir / "home/.local/share/Quaylight/instance.lock");
    // A link must give Failed, neither a lock nor AlreadyRunning.
    EXPECT_TRUE(std::holds_alternative<SingleInstanceLock::Failed>(
        SingleInstanceLock::acquire(SingleInstanceLock::defaultPath((dir / "home").string()))));
}

}  // namespace
}  // namespace quaylight::testsupport
