// The agent connections card on a temporary HOME, with the running path set to the
// installed one: what each status shows, what Connect and Disconnect do to the agents'
// settings files, files that must be left alone, and the relay through a real hook server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "PopoutHarness.h"
#include "Quaylight/agent-hooks/server/AgentHookSocketServer.h"
#include "Quaylight/design/theme/PremiumTheme.h"
#include "SettingsTestSupport.h"
#include "tests/support/Patience.h"

namespace quaylight {
namespace {

using test::buttonNamed;
using test::PopoutHarness;

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

QString caption(const QWidget& root, AgentKind provider) {
    auto* label = root.findChild<QLabel*>(QStringLiteral("connectionCaption.") + QString::fromUtf8(rawValue(provider).data()));
    return label != nullptr ? label->text() : QStringLiteral("<none>");
}

// The accessible names of the buttons in a provider's row, left to right.
std::vector<QString> rowButtons(const QWidget& root, AgentKind provider) {
    const QString title = provider == AgentKind::claude ? QStringLiteral("Claude") : QStringLiteral("Codex");
    std::vector<QString> names;
    for (const char* pattern : {"Connect %1", "Repair %1 connection", "Test %1 relay", "Disconnect %1"})
        if (buttonNamed(root, QString::fromUtf8(pattern).arg(title))) names.push_back(QString::fromUtf8(pattern).arg(title));
    return names;
}

bool hasQuaylightHook(const std::string& text) { return text.find("agent-event") != std::string::npos; }

TEST(AgentConnectionsCard, ConnectAndDisconnectEditTheSettingsFilesKeepingTheUsersContent) {
    PopoutHarness h;
    const std::string claudeFile = h.homePath() + "/.claude/settings.json";
    // A fresh harness has its own HOME, so both paths start without the app's hook; only the first
    // provider's file is given user content before the card is built.
    const std::string codexFile = h.homePath() + "/.codex/hooks.json";
    // User keys that both Connect and Disconnect must carry through unchanged: a plain string and
    // a nested array inside an object.
    writeFile(claudeFile, "{\n  \"theme\": \"dark\",\n  \"permissions\": {\"allow\": [\"Bash(ls)\"]}\n}\n");
    h.build();
    h.view->show();
    EXPECT_EQ(caption(*h.view, AgentKind::claude),
              QStringLiteral("Not connected. Connect installs Quaylight's event hooks in your ~/.claude settings."));
    EXPECT_EQ(rowButtons(*h.view, AgentKind::codex), std::vector<QString>{QStringLiteral("Connect Codex")});

    // Clicking Connect writes the file during the click; processEvents then lets the card redraw
    // its caption and buttons.
    buttonNamed(*h.view, QStringLiteral("Connect Claude"))->click();
    QCoreApplication::processEvents();
    const auto claude = nlohmann::json::parse(fileText(claudeFile));
    EXPECT_EQ(claude["theme"], "dark");
    EXPECT_EQ(claude["permissions"]["allow"][0], "Bash(ls)");
    EXPECT_TRUE(hasQuaylightHook(fileText(claudeFile)));
    EXPECT_EQ(caption(*h.view, AgentKind::claude),
              QStringLiteral("Claude is configured and waiting for its first trusted event."));
    EXPECT_EQ(rowButtons(*h.view, AgentKind::claude),
              (std::vector<QString>{QStringLiteral("Test Claude relay"), QStringLiteral("Disconnect Claude")}));
    // Connect also records the configured flag in the stored settings, read back here as the
    // string "true".
    EXPECT_EQ(h.stored("bool/agentConnections.claude.configured").toString(), QStringLiteral("true"));

    buttonNamed(*h.view, QStringLiteral("Connect Codex"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(hasQuaylightHook(fileText(codexFile)));
    EXPECT_EQ(caption(*h.view, AgentKind::codex),
              QStringLiteral("Installed — approve Quaylight's hooks in Codex's hook-trust prompt to finish connecting."));

    // An event makes the row connected, with its time.
    h.connections->recordEnvelope({AgentHookProtocol::protocolVersion, AgentKind::claude,
                                   AgentHookProtocol::EventKind::promptSubmitted, "s1", std::nullopt, 0},
                                  wallNow());
    QCoreApplication::processEvents();
    EXPECT_EQ(caption(*h.view, AgentKind::claude), QStringLiteral("Connected · last event at 3:04 PM"));

    // Disconnect removes only the hook: the parse below shows the user's theme and permissions
    // survive, and the caption returns to the not-connected text.
    buttonNamed(*h.view, QStringLiteral("Disconnect Claude"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(hasQuaylightHook(fileText(claudeFile)));
    const auto after = nlohmann::json::parse(fileText(claudeFile));
    EXPECT_EQ(after["theme"], "dark");
    EXPECT_EQ(after["permissions"]["allow"][0], "Bash(ls)");
    EXPECT_EQ(caption(*h.view, AgentKind::claude),
              QStringLiteral("Not connected. Connect installs Quaylight's event hooks in your ~/.claude settings."));
}

TEST(AgentConnectionsCard, FilesThatMustBeLeftAloneStayByteIdentical) {
    // One refusal case: a label for failure messages, a setup run on the temporary HOME, and the
    // notice the card must show.
    struct Case {
        const char* what;
        // For the symlink case the returned path is the link's target, so a write through the link
        // would change the compared text.
        std::function<std::string(const std::string& home)> prepare;  // returns the file to compare
        std::string notice;
    };
    const std::vector<Case> cases{
        {"not JSON",
         [](const std::string& home) {
             writeFile(home + "/.claude/settings.json", "{ this is not json ,,\n");
             return home + "/.claude/settings.json";
         },
         "The Claude settings file contains invalid JSON. Quaylight won't overwrite it — fix the file, then retry."},
        {"symlink",
         [](const std::string& home) {
             writeFile(home + "/elsewhere/real.json", "{\"mine\": true}\n");
             std::filesystem::create_directories(home + "/.claude");
             std::filesystem::create_symlink(home + "/elsewhere/real.json", home + "/.claude/settings.json");
             return home + "/elsewhere/real.json";
         },
         "The Claude settings file is a symlink — Quaylight only edits regular files."},
        {"a repeated key",
         [](const std::string& home) {
             // The same key appears twice in one object, and the expected notice names it by its
             // dotted path.
             writeFile(home + "/.claude/settings.json", "{\"model\": {\"ratio\": 1.10, \"ratio\": 2.50}}\n");
             return home + "/.claude/settings.json";
         },
         "Couldn't update the Claude configuration: the key \"model.ratio\" appears twice in one object and only one "
         "could be kept, so the file was left as it is — remove one of them, then retry."},
    };
    // Each case gets its own harness and HOME, so files from one case never reach the next.
    for (const auto& c : cases) {
        PopoutHarness h;
        const std::string watched = c.prepare(h.homePath());
        // The snapshot is taken before the card is built, so any write during build or Connect
        // would show as a difference.
        const std::string before = fileText(watched);
        h.build();
        buttonNamed(*h.view, QStringLiteral("Connect Claude"))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(fileText(watched), before) << c.what;
        auto* notice = h.view->findChild<QWidget*>(QStringLiteral("actionNotice"));
        ASSERT_NE(notice, nullptr) << c.what;
        EXPECT_TRUE(test::showsText(*h.view, QString::fromStdString(c.notice))) << c.what;
        // A refused Connect must not leave the configured flag set to "true".
        EXPECT_NE(h.stored("bool/agentConnections.claude.configured").toString(), QStringLiteral("true")) << c.what;
        // Dismissing the notice removes only the notice.
        buttonNamed(*h.view, QStringLiteral("Dismiss notice"))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(h.view->findChild<QWidget*>(QStringLiteral("actionNotice")), nullptr) << c.what;
    }
}

TEST(AgentConnectionsCard, AnotherUsersFileStaysByteIdentical) {
    // Giving a file to another user needs root; other runs skip instead of failing.
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    PopoutHarness h;
    const std::string file = h.homePath() + "/.claude/settings.json";
    writeFile(file, "{\"theirs\": 1}\n");
    // The file is handed to a fixed other user and group id, which must differ from the test's own
    // so the ownership check refuses it.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    h.build();
    buttonNamed(*h.view, QStringLiteral("Connect Claude"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(fileText(file), "{\"theirs\": 1}\n");
    EXPECT_TRUE(test::showsText(
        *h.view, QStringLiteral("The Claude settings file isn't owned by you — fix its ownership, then retry.")));
}

TEST(AgentConnectionsCard, ReceiverFailureAndNoticeShowInOrder) {
    PopoutHarness h;
    h.build();
    int retries = 0;
    // The retry button reports through onConfiguredChange, so counting its calls shows the button
    // fired.
    h.connections->onConfiguredChange = [&retries] { ++retries; };
    h.connections->setReceiverFailure(std::string("the socket folder is not private"));
    h.connections->setActionNotice(std::string("Something to say."));
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::showsText(
        *h.view, QStringLiteral("Configured, but not receiving events — the socket folder is not private")));
    EXPECT_TRUE(test::showsText(*h.view, QStringLiteral("Something to say.")));
    buttonNamed(*h.view, QStringLiteral("Retry starting the event receiver"))->click();
    // The count is checked straight after the click with no event processing, so the callback must
    // run inside the click.
    EXPECT_EQ(retries, 1);
    buttonNamed(*h.view, QStringLiteral("Dismiss notice"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::showsText(*h.view, QStringLiteral("Something to say.")));
    // The failure line stays after the notice is dismissed, which shows the two are separate
    // widgets.
    EXPECT_TRUE(test::showsText(
        *h.view, QStringLiteral("Configured, but not receiving events — the socket folder is not private")));
}

// A hook server on the harness's HOME whose envelopes reach the store on this thread.
struct RunningServer {
    std::unique_ptr<AgentHookSocketServer> server;
    explicit RunningServer(PopoutHarness& h) {
        AgentProviderConnectionStore* store = h.connections.get();
        // Default dependencies and the standard paths under the harness's HOME put the socket
        // where the card's relay test and the spawned relay look for it.
        server = std::make_unique<AgentHookSocketServer>(
            AgentHookPaths::standard(h.homePath()), AgentHookSocketServer::Dependencies{},
            [store](const AgentHookProtocol::Envelope& envelope, WallTime at) {
                // The server may call back on another thread; posting a queued call to the
                // application object defers the store update until the test processes events, as
                // qWaitFor does.
                QMetaObject::invokeMethod(qApp, [store, envelope, at] { store->recordEnvelope(envelope, at); },
                                          Qt::QueuedConnection);
            });
    }
    // `running` is declared after the harness, so it is destroyed first; stopping here ends the
    // server while the store the lambda points at still exists.
    ~RunningServer() { server->stop(); }
};

QLabel* relayLine(const QWidget& root, AgentKind provider) {
    // The relay result label is named per provider, so a null result means that row shows no relay
    // line.
    return root.findChild<QLabel*>(QStringLiteral("relayTest.") + QString::fromUtf8(rawValue(provider).data()));
}

TEST(AgentConnectionsCard, RelayTestPassesThroughARealServerUnderItsRowOnly) {
    PopoutHarness h;
    h.build();
    // Both rows are connected first so both show a relay test button.
    buttonNamed(*h.view, QStringLiteral("Connect Claude"))->click();
    buttonNamed(*h.view, QStringLiteral("Connect Codex"))->click();
    RunningServer running(h);
    // The test goes on only when start returns a false value; the relay test that follows needs
    // the socket reachable.
    ASSERT_FALSE(running.server->start());
    buttonNamed(*h.view, QStringLiteral("Test Claude relay"))->click();
    // The relay test completes asynchronously, so the line is polled for up to a patient five
    // seconds rather than read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return relayLine(*h.view, AgentKind::claude) != nullptr; }, testsupport::patientMs(5000)));
    EXPECT_EQ(relayLine(*h.view, AgentKind::claude)->text(),
              QStringLiteral("Relay test passed — the socket and app are reachable."));
    EXPECT_EQ(relayLine(*h.view, AgentKind::codex), nullptr);

    // A later Codex test moves the line to the Codex row.
    running.server->stop();
    buttonNamed(*h.view, QStringLiteral("Test Codex relay"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return relayLine(*h.view, AgentKind::codex) != nullptr; }, testsupport::patientMs(5000)));
    EXPECT_EQ(relayLine(*h.view, AgentKind::codex)->text(),
              QStringLiteral("Relay test failed — Quaylight's socket isn't reachable."));
    EXPECT_EQ(relayLine(*h.view, AgentKind::claude), nullptr);
}

TEST(AgentConnectionsCard, ARealAgentEventRunConnectsTheRow) {
    PopoutHarness h;
    h.build();
    buttonNamed(*h.view, QStringLiteral("Connect Claude"))->click();
    RunningServer running(h);
    ASSERT_FALSE(running.server->start());
    // The built executable runs as the relay, with HOME pointing at the temporary home so it finds
    // the same socket paths as the server.
    QProcess relay;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(h.homePath()));
    relay.setProcessEnvironment(environment);
    relay.start(QStringLiteral(QUAYLIGHT_EXECUTABLE),
                {QStringLiteral("agent-event"), QStringLiteral("--provider"), QStringLiteral("claude"),
                 QStringLiteral("--protocol"), QStringLiteral("1")});
    ASSERT_TRUE(relay.waitForStarted());
    // One hook payload of a prompt being submitted goes in on stdin; closing the write channel
    // gives the relay its end of input so it can finish.
    relay.write(R"({"session_id":"s-42","hook_event_name":"UserPromptSubmit","cwd":"/tmp"})");
    relay.closeWriteChannel();
    // A zero exit code only shows the relay ran; the caption poll below shows the envelope crossed
    // the socket and the queued call reached the store.
    ASSERT_TRUE(relay.waitForFinished(testsupport::patientMs(10000)));
    EXPECT_EQ(relay.exitCode(), 0);
    // Polling lets the queued store update run; the caption is printed on timeout so a failure
    // shows what the row said instead.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return caption(*h.view, AgentKind::claude) == QStringLiteral("Connected · last event at 3:04 PM"); },
        testsupport::patientMs(5000)))
        << caption(*h.view, AgentKind::claude).toStdString();
    EXPECT_EQ(rowButtons(*h.view, AgentKind::claude),
              (std::vector<QString>{QStringLiteral("Test Claude relay"), QStringLiteral("Disconnect Claude")}));
}

// 1.10 and 2.50 are numbers like any other: Connect edits the file and keeps their values.
TEST(AgentConnectionsCard, NumbersWithTrailingZerosAreConnected) {
    PopoutHarness h;
    const std::string claudeFile = h.homePath() + "/.claude/settings.json";
    writeFile(claudeFile, "{\"ratio\": 1.10, \"scale\": 2.50}\n");
    h.build();
    buttonNamed(*h.view, QStringLiteral("Connect Claude"))->click();
    QCoreApplication::processEvents();
    // No notice means Connect accepted the file; trailing zeros must not trigger the refusal used
    // for repeated keys.
    EXPECT_EQ(h.view->findChild<QWidget*>(QStringLiteral("actionNotice")), nullptr);
    EXPECT_TRUE(hasQuaylightHook(fileText(claudeFile)));
    const auto after = nlohmann::json::parse(fileText(claudeFile));
    // After parsing, 1.10 and 2.50 are plain doubles, so the comparison is with 1.1 and 2.5; the
    // exact text of the digits is not checked.
    EXPECT_EQ(after["ratio"], 1.1);
    EXPECT_EQ(after["scale"], 2.5);
    EXPECT_EQ(h.stored("bool/agentConnections.claude.configured").toString(), QStringLiteral("true"));
}

TEST(AgentConnectionsCard, GalleryOfTheCard) {
    // Each pair is a gallery picture name and the notice to show on the card while it is
    // connected.
    const std::pair<const char*, const char*> notices[] = {
        {"card-connections", "Move Quaylight to /usr/local/bin, then connect."},
        {"card-connections-refused",
         "Couldn't update the Claude configuration: the key \"model.ratio\" appears twice in one object and only one "
         "could be kept, so the file was left as it is \u2014 remove one of them, then retry."},
    };
    for (const auto& [name, notice] : notices) {
        PopoutHarness h;
        h.build();
        buttonNamed(*h.view, QStringLiteral("Connect Claude"))->click();
        h.connections->recordEnvelope({AgentHookProtocol::protocolVersion, AgentKind::claude,
                                       AgentHookProtocol::EventKind::promptSubmitted, "s1", std::nullopt, 0},
                                      wallNow());
        h.connections->setActionNotice(std::string(notice));
        // A tall fixed size gives the whole popout room, so the card is fully laid out before it
        // is cropped.
        h.view->resize(668, 1600);
        h.view->show();
        QCoreApplication::processEvents();
        QWidget* card = nullptr;
        // The card is found through its title label, three parents up; a change in how the card
        // nests its title would leave card null and fail the assert.
        for (auto* label : h.view->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Agent connections"))
                card = label->parentWidget()->parentWidget()->parentWidget();
        ASSERT_NE(card, nullptr);
        // The picture is rendered at twice the scale, so the card's area is doubled before
        // cropping, and a 40-pixel margin is kept on each side.
        const QImage whole = test::render(*h.view, 2.0, PremiumTheme::panelTop());
        const QRect area(card->mapTo(h.view.get(), QPoint(0, 0)), card->size());
        test::saveToGallery(whole.copy(QRect(area.topLeft() * 2, area.size() * 2).adjusted(-40, -40, 40, 40)),
                            QString::fromUtf8(name));
    }
}

}  // namespace
}  // namespace quaylight
