// The executable keeps Qt out of its command-line modes: it is linked statically, and the
// application mode hands over to a launcher that loads the application library.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "Quaylight/main/ApplicationEntry.h"
#include "Quaylight/main/ApplicationLoader.h"
#include "tests/support/Patience.h"

namespace quaylight {
namespace {

// Returns the test's own environment with Qt told to use its offscreen platform, so a child
// process that starts the Qt application needs no display.
QProcessEnvironment offscreen() {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// Copies a binary into the temporary folder under a new name and sets owner read, write and
// execute on the copy explicitly; a failed copy is reported through EXPECT_TRUE, but the path is
// still returned.
QString copyExecutable(const QTemporaryDir& folder, const QString& from, const QString& name) {
    const QString copy = folder.filePath(name);
    EXPECT_TRUE(QFile::copy(from, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return copy;
}

// A copy of the executable alone in `folder`, with its launcher and an unloadable library
// beside it when asked.
QString loneExecutable(const QTemporaryDir& folder, bool withBrokenLibrary, bool withLauncher = false) {
    const QString lone = copyExecutable(folder, QStringLiteral(QUAYLIGHT_EXECUTABLE), QStringLiteral("quaylight"));
    // Without this copy the folder holds no launcher, which is the case
    // MissingLauncherIsOneErrorSentence exercises.
    if (withLauncher)
        copyExecutable(folder, QStringLiteral(QUAYLIGHT_APPLICATION_LAUNCHER), QStringLiteral("quaylight-application"));
    // The unloadable file carries the library name that the lookup tries first, beside the
    // executable (see the candidates test), so it is what a launcher in this folder finds and
    // fails to load.
    if (withBrokenLibrary) {
        QFile broken(folder.filePath(QStringLiteral("libquaylight-app.so")));
        EXPECT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a library");
    }
    return lone;
}

// Runs ldd on the binary and returns its output with both channels merged, so a message such as
// "not a dynamic executable" is captured whichever channel ldd writes it to; the wait is scaled by
// patientMs.
QString sharedLibrariesOf(const char* executable) {
    QProcess ldd;
    ldd.setProcessChannelMode(QProcess::MergedChannels);
    ldd.start(QStringLiteral("ldd"), {QString::fromUtf8(executable)});
    EXPECT_TRUE(ldd.waitForFinished(quaylight::testsupport::patientMs(30000)));
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

TEST(ApplicationLibrary, ExecutableLinksNoQt) {
    const QString libraries = sharedLibrariesOf(QUAYLIGHT_EXECUTABLE);
    // Empty output would mean ldd printed nothing, and the check for "Qt" below would then pass
    // without proving anything.
    EXPECT_FALSE(libraries.isEmpty());
    EXPECT_FALSE(libraries.contains(QStringLiteral("Qt"), Qt::CaseInsensitive)) << libraries.toStdString();
    // Linked statically (except in a sanitizer build), it maps no shared library at all.
    if (QUAYLIGHT_EXECUTABLE_IS_STATIC) {
        EXPECT_TRUE(libraries.contains(QStringLiteral("not a dynamic executable"))) << libraries.toStdString();
    }
}

TEST(ApplicationLibrary, LauncherLinksNoQt) {
    const QString libraries = sharedLibrariesOf(QUAYLIGHT_APPLICATION_LAUNCHER);
    // Requiring libc.so in the list shows that ldd really listed the launcher's dependencies, so
    // the missing "Qt" below is meaningful.
    EXPECT_TRUE(libraries.contains(QStringLiteral("libc.so"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("Qt"), Qt::CaseInsensitive)) << libraries.toStdString();
}

TEST(ApplicationLibrary, ExportsTheEntryPoint) {
    // RTLD_NOW resolves every symbol at load, so unresolved references fail here rather than at
    // first use; RTLD_LOCAL keeps the library's symbols out of the global namespace.
    void* library = dlopen(QUAYLIGHT_APPLICATION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, QUAYLIGHT_APPLICATION_ENTRY), nullptr);
    // Internals stay hidden.
    EXPECT_EQ(dlsym(library, "_ZN9quaylight12PremiumTheme6accentEv"), nullptr);
    dlclose(library);
}

TEST(ApplicationLibrary, IsLookedForBesideTheExecutableThenInLibQuaylight) {
    // Worked from /usr/local/bin/quaylight: first the executable's own folder, then lib/quaylight
    // under the parent of that folder.
    EXPECT_EQ(applicationLibraryCandidates("/usr/local/bin/quaylight"),
              (std::vector<std::string>{"/usr/local/bin/libquaylight-app.so", "/usr/local/lib/quaylight/libquaylight-app.so"}));
}

TEST(ApplicationLibrary, ApplicationModeStartsThroughTheLibrary) {
    // The application runs until it is told to stop; its own home keeps it away from the
    // user's settings and instance lock.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    auto environment = offscreen();
    // HOME and the three XDG variables all point inside the temporary home, so the lock path below
    // is known in advance.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    QProcess quaylight;
    quaylight.setProcessEnvironment(environment);
    quaylight.start(QStringLiteral(QUAYLIGHT_EXECUTABLE), {});
    ASSERT_TRUE(quaylight.waitForStarted(quaylight::testsupport::patientMs(30000)));
    // The library takes the instance lock as its first act.
    const QString lock = home.filePath(QStringLiteral(".local/share/Quaylight/instance.lock"));
    // Polls in 10 ms steps, for at most 3000 rounds (about 30 seconds), and stops early once the
    // lock exists or the process has exited; waitForFinished serves as a sleep that also notices
    // an exit.
    for (int i = 0; i < 3000 && !QFile::exists(lock) && quaylight.state() == QProcess::Running; ++i)
        quaylight.waitForFinished(10);
    EXPECT_TRUE(QFile::exists(lock)) << quaylight.readAllStandardError().toStdString();
    // terminate sends SIGTERM; the checks below require a normal exit with code 0, so the
    // application has to shut down on that signal rather than be killed by it.
    quaylight.terminate();
    ASSERT_TRUE(quaylight.waitForFinished(quaylight::testsupport::patientMs(30000)));
    EXPECT_EQ(quaylight.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quaylight.exitCode(), 0) << quaylight.readAllStandardError().toStdString();
}

TEST(ApplicationLibrary, MissingLauncherIsOneErrorSentence) {
    QTemporaryDir folder;
    // Neither launcher nor library is present: the application mode has to fail with code 1 and
    // one line that starts with "error: " and ends with a full stop.
    const QString lone = loneExecutable(folder, false);
    QProcess quaylight;
    quaylight.setProcessEnvironment(offscreen());
    quaylight.start(lone, {});
    ASSERT_TRUE(quaylight.waitForFinished(quaylight::testsupport::patientMs(30000)));
    EXPECT_EQ(quaylight.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(quaylight.readAllStandardError());
    EXPECT_TRUE(error.startsWith(QStringLiteral("error: "))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral(".\n"))) << error.toStdString();
    // Exactly one newline in all of stderr means nothing else, such as a Qt warning, was printed.
    EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << error.toStdString();
}

TEST(ApplicationLibrary, MissingLibraryBesideTheLauncherIsOneErrorSentence) {
    QTemporaryDir folder;
    // The launcher is present but no library is: the single error line names the library file that
    // could not be found.
    const QString lone = loneExecutable(folder, false, true);
    QProcess quaylight;
    quaylight.setProcessEnvironment(offscreen());
    quaylight.start(lone, {});
    ASSERT_TRUE(quaylight.waitForFinished(quaylight::testsupport::patientMs(30000)));
    EXPECT_EQ(quaylight.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(quaylight.readAllStandardError());
    EXPECT_TRUE(error.startsWith(QStringLiteral("error: Quaylight could not find libquaylight-app.so"))) << error.toStdString();
    EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << error.toStdString();
}

TEST(ApplicationLibrary, BrokenLibraryIsOneErrorSentence) {
    QTemporaryDir folder;
    // The launcher and the unloadable text file are both present: loading fails, and the single
    // line says so.
    const QString lone = loneExecutable(folder, true, true);
    QProcess quaylight;
    quaylight.start(lone, {});
    ASSERT_TRUE(quaylight.waitForFinished(quaylight::testsupport::patientMs(30000)));
    EXPECT_EQ(quaylight.exitCode(), 1);
    const QString error = QString::fromLocal8Bit(quaylight.readAllStandardError());
    EXPECT_TRUE(error.startsWith(QStringLiteral("error: Quaylight could not load its application library"))) << error.toStdString();
    EXPECT_EQ(error.count(QLatin1Char('\n')), 1) << error.toStdString();
}

TEST(ApplicationLibrary, CommandLineModesDoNotLoadTheLibrary) {
    // The relay runs beside a broken library without noticing it.
    QTemporaryDir folder;
    const QString lone = loneExecutable(folder, true, true);
    QProcess relay;
    // "agent-event" selects a command-line mode; closing stdin at once gives it end of input so it
    // can finish. Exit code 0 with empty stderr shows that the broken library beside it was never
    // loaded.
    relay.start(lone, {QStringLiteral("agent-event")});
    relay.closeWriteChannel();
    ASSERT_TRUE(relay.waitForFinished(quaylight::testsupport::patientMs(30000)));
    EXPECT_EQ(relay.exitCode(), 0);
    EXPECT_TRUE(relay.readAllStandardError().isEmpty());
}

}  // namespace
}  // namespace quaylight
