// The settings file as the application keeps it: real files under a temporary folder, read
// back by fresh stores and by a plain QSettings.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <thread>
#include <vector>

#include "Quaylight/shell/defaults/DisplaySettings.h"
#include "Quaylight/shell/defaults/SettingsFileUserDefaults.h"
#include "Quaylight/shell/defaults/SettingsKeys.h"
#include "Quaylight/shell/shortcut/GlobalShortcutSettings.h"
#include "tests/Quaylight/shell/defaults/SettingsFileFixture.h"

namespace quaylight {
namespace {

using Value = UserDefaults::Value;

using SettingsFileTest = test::SettingsFileFixture;

// The variant's index is kept with each value, so a type change shows up even where the text looks
// the same.
struct RoundTrip {
    const char* name;
    Value value;
};

TEST_F(SettingsFileTest, EveryTypeSurvivesAReopenAsItself) {
    // Values chosen to look like another type ("true", "42", 3.0), or to hold text that INI or
    // QSettings treat specially (commas, quotes, ;, #, @ByteArray, line breaks), and the extremes
    // of int64.
    const std::vector<RoundTrip> cases{
        {"bool.true", true},
        {"bool.false", false},
        {"int.zero", std::int64_t{0}},
        {"int.negative", std::int64_t{-42}},
        {"int.largest", std::numeric_limits<std::int64_t>::max()},
        {"int.smallest", std::numeric_limits<std::int64_t>::min()},
        {"double.tenth", 0.1},
        {"double.huge", 1e300},
        {"double.whole", 3.0},
        {"text.plain", std::string("compact")},
        {"text.true", std::string("true")},
        {"text.number", std::string("42")},
        {"text.empty", std::string()},
        {"text.at", std::string("@ByteArray(x)")},
        {"text.commas", std::string("a, b,c")},
        {"text.quotes", std::string("say \"hi\" = ; # [x]")},
        {"text.lines", std::string("one\ntwo\r\nthree")},
        {"text.unicode", std::string("Ünïcödé — 端口")},
        {"text.json", std::string(R"({"key":"p","modifiers":["command","option"]})")},
        {"display.rowDensity", std::string("compact")},
    };
    {
        SettingsFileUserDefaults store(path());
        EXPECT_FALSE(store.readFailureNotice());
        // The store is written to disk by the end of this block, when it is destroyed; the
        // reopened store reads only the file.
        for (const auto& c : cases) store.set(c.name, c.value);
    }
    SettingsFileUserDefaults reopened(path());
    for (const auto& c : cases) {
        auto read = reopened.object(c.name);
        ASSERT_TRUE(read.has_value()) << c.name;
        // A matching index proves, for example, that 3.0 comes back as a double and "42" as a
        // text, not as an integer.
        EXPECT_EQ(read->index(), c.value.index()) << c.name;
        EXPECT_EQ(*read, c.value) << c.name;
    }
    // boolValue does not convert a text, so the text "true" reads as false.
    EXPECT_FALSE(reopened.boolValue("text.true"));
    EXPECT_EQ(reopened.stringValue("text.true"), "true");
}

TEST_F(SettingsFileTest, ChangesAreOnDiskAfterTheEventLoopsTurnAndATypeChangeLeavesOneValue) {
    SettingsFileUserDefaults store(path());
    store.setBool("display.showPort", false);
    store.setBool("display.showCPU", true);
    // Writes wait for the event loop; one turn of processEvents puts them on disk. Each type has
    // its own group in the file, so keys read as "bool/..." with a plain QSettings.
    QCoreApplication::processEvents();
    {
        QSettings plain(qPath(), QSettings::IniFormat);
        EXPECT_EQ(plain.value(QStringLiteral("bool/display.showPort")).toString(), QStringLiteral("false"));
        EXPECT_EQ(plain.value(QStringLiteral("bool/display.showCPU")).toString(), QStringLiteral("true"));
    }
    // Or at once, when asked.
    store.setString("display.rowDensity", "compact");
    store.synchronize();
    {
        QSettings plain(qPath(), QSettings::IniFormat);
        EXPECT_EQ(plain.value(QStringLiteral("text/display.rowDensity")).toString(), QStringLiteral("compact"));
    }

    // Setting the same key as a text and then as an integer must leave only the integer, one value
    // for the key across all the type groups.
    store.setString("display.showPort", "no");
    store.setInteger("display.showPort", 7);
    store.synchronize();
    SettingsFileUserDefaults reopened(path());
    EXPECT_EQ(reopened.object("display.showPort"), Value(std::int64_t{7}));
    store.removeObject("display.showPort");
    store.synchronize();
    EXPECT_FALSE(SettingsFileUserDefaults(path()).contains("display.showPort"));
}

TEST_F(SettingsFileTest, BadValuesReadAsAbsentAndTheFileStaysByteIdentical) {
    const QByteArray text =
        "[bool]\n"
        "display.showPort=yes\n"
        "display.showCPU=42\n"
        "display.showMemory=\"true, false\"\n"
        "display.showPath=true, false\n"
        "controls.globalShortcutEnabled=no\n"
        "display.showHost=true\n"
        "\n"
        "[text]\n"
        "display.rowDensity=Compact\n"
        "display.defaultFilter=42\n"
        "display.batteryMode=saver\n"
        "display.showHost=true\n"
        "controls.globalShortcut={broken\n"
        "list.value=a, b\n"
        "\n"
        "[integer]\n"
        "count=4x\n"
        "\n"
        "[double]\n"
        "ratio=abc\n";
    writeFile(text);
    {
        SettingsFileUserDefaults store(path());
        EXPECT_FALSE(store.readFailureNotice());
        for (const char* key : {"display.showPort", "display.showCPU", "display.showPath", "controls.globalShortcutEnabled",
                                "display.showHost", "list.value", "count", "ratio"})
            EXPECT_FALSE(store.contains(key)) << key;
        // A quoted text under [bool] is a text, not a Boolean.
        EXPECT_FALSE(store.boolValue("display.showMemory"));

        DisplaySettings display(store);
        // Values outside the known spellings (Compact in the wrong case, 42, saver) give the
        // settings' defaults.
        EXPECT_EQ(display.rowDensity(), DisplaySettings::RowDensity::comfortable);
        EXPECT_EQ(display.defaultFilter(), DefaultFilterSetting::agents);
        EXPECT_EQ(display.batteryMode(), BatteryMode::balanced);
        EXPECT_EQ(display.visibleFields(), RowVisibleFields{});
        auto shortcut = GlobalShortcutSettings::preference(store);
        // The broken shortcut text is flagged unreadable, and the default shortcut is used in its
        // place.
        EXPECT_TRUE(shortcut.unreadable);
        EXPECT_EQ(shortcut.preference.displayText(), "Super+Alt+P");
        EXPECT_TRUE(GlobalShortcutSettings::isEnabled(store));
    }
    // Reading alone never rewrites the file, not even to drop what it could not read.
    EXPECT_EQ(fileBytes(), text);

    // Changing one setting leaves the other bad values where they were.
    {
        SettingsFileUserDefaults store(path());
        // The store is destroyed at the end of this block, which writes the change; the unreadable
        // values around it must stay as they were written.
        DisplaySettings(store).setDefaultFilter(DefaultFilterSetting::all);
    }
    QSettings plain(qPath(), QSettings::IniFormat);
    EXPECT_EQ(plain.value(QStringLiteral("text/display.defaultFilter")).toString(), QStringLiteral("all"));
    EXPECT_EQ(plain.value(QStringLiteral("bool/display.showPort")).toString(), QStringLiteral("yes"));
    EXPECT_EQ(plain.value(QStringLiteral("text/display.rowDensity")).toString(), QStringLiteral("Compact"));
    EXPECT_EQ(plain.value(QStringLiteral("text/controls.globalShortcut")).toString(), QStringLiteral("{broken"));
}

TEST_F(SettingsFileTest, AnUnreadableFileGivesDefaultsInMemoryAndIsNeverTouched) {
    // A folder where the file should be: root reads any file, but nobody reads a folder as one.
    ASSERT_TRUE(QDir().mkpath(qPath()));
    SettingsFileUserDefaults store(path());
    // The notice names the path and the reason, says it is running on defaults, and is also what
    // notice() returns.
    ASSERT_TRUE(store.readFailureNotice());
    EXPECT_EQ(*store.readFailureNotice(), "Quaylight couldn't read its settings file (" + path() +
                                              ") because it is a folder, not a file. It is running on defaults; "
                                              "changes won't be kept.");
    EXPECT_EQ(store.notice(), store.readFailureNotice());
    EXPECT_EQ(DisplaySettings(store).rowDensity(), DisplaySettings::RowDensity::comfortable);
    store.setString(SettingsKeys::rowDensity, "compact");
    // Changes still work in memory, but nothing is written: the folder stays empty and no .lock
    // file appears beside it.
    EXPECT_EQ(DisplaySettings(store).rowDensity(), DisplaySettings::RowDensity::compact);
    EXPECT_TRUE(QFileInfo(qPath()).isDir());
    EXPECT_TRUE(QDir(qPath()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(qPath() + QStringLiteral(".lock")));
}

TEST_F(SettingsFileTest, AFileBehindANonFolderIsUnreadableToo) {
    writeFile("[text]\nx=y\n");
    const std::string below = path() + "/inner.conf";
    // The parent "folder" is a regular file, so this path cannot be read; setting a value must
    // leave that file byte for byte as it was.
    SettingsFileUserDefaults store(below);
    EXPECT_TRUE(store.readFailureNotice());
    store.setBool("x", true);
    EXPECT_EQ(fileBytes(), QByteArray("[text]\nx=y\n"));
}

TEST_F(SettingsFileTest, AMissingFileIsAnEmptyOneAndItsFolderIsMadeOnTheFirstChange) {
    SettingsFileUserDefaults store(path());
    // A missing file is no failure. Nothing is created until a change is written; synchronize then
    // makes the folder and the file.
    EXPECT_FALSE(store.readFailureNotice());
    EXPECT_FALSE(store.contains(SettingsKeys::rowDensity));
    EXPECT_FALSE(QFileInfo::exists(qPath()));
    store.setBool(SettingsKeys::showCPU, true);
    store.synchronize();
    EXPECT_TRUE(store.lastWriteSucceeded());
    EXPECT_TRUE(QFileInfo::exists(qPath()));
}

TEST_F(SettingsFileTest, ReadersAndWritersOnManyThreadsLoseNothing) {
    constexpr int threads = 4, perThread = 15;
    {
        SettingsFileUserDefaults store(path());
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            // 4 threads each write 15 keys of their own, 60 in all; thread 2's key 7 holds 2007.
            // Reads happen in between, so they run alongside the writes.
            workers.emplace_back([&store, t] {
                for (int i = 0; i < perThread; ++i) {
                    const std::string key = "thread" + std::to_string(t) + ".value" + std::to_string(i);
                    store.setInteger(key, t * 1000 + i);
                    (void)store.integerValue(key);
                    (void)DisplaySettings(store).batteryMode();
                }
            });
        }
        // All workers join before the store is destroyed, so every write is done by the time the
        // file is reopened.
        for (auto& worker : workers) worker.join();
    }
    SettingsFileUserDefaults reopened(path());
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < perThread; ++i)
            EXPECT_EQ(reopened.integerValue("thread" + std::to_string(t) + ".value" + std::to_string(i)), t * 1000 + i);
}

// ---- Someone else writes the file while the application runs

// A hand edit between two changes, made the ways editors save: in place, or by a new file
// renamed over the old one. Each time the edit is the same size as what it replaces, right
// after the application's own write, so neither size nor a coarse time tells it apart.
TEST_F(SettingsFileTest, WhatWasWrittenByHandMeanwhileSurvivesTheNextChangesAndCommentsStay) {
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "edited in place" : "replaced by rename");
        writeFile("; my settings, kept by hand\n"
                  "[bool]\n"
                  "display.showPort=false ; the port column is too wide\n"
                  "display.showCPU=false\n"
                  "\n"
                  "[integer]\n"
                  "hand.count=1\n");
        SettingsFileUserDefaults store(path());
        store.setBool("display.showPort", true);
        store.synchronize();
        const QByteArray first = fileBytes();
        EXPECT_TRUE(first.contains("; my settings, kept by hand\n")) << first.constData();
        // The application's own write keeps the file's leading comment and the comment after the
        // changed value.
        EXPECT_TRUE(first.contains("display.showPort=true ; the port column is too wide\n")) << first.constData();

        QByteArray edited = first;
        edited.replace("hand.count=1", "hand.count=2");  // a value the application never touched
        // Adds a comment and a key that the store has never seen, so the next write has to take
        // them from the file rather than from memory.
        edited.replace("display.showCPU=false\n", "display.showCPU=false\n; CPU stays off\nhand.line=kept\n");
        if (inPlace)
            writeFile(edited);
        else
            replaceByRename(edited);

        // Two changes after the edit, each written at once; the second rewrites a line that
        // carries a hand comment.
        store.setBool("display.showMemory", true);
        store.synchronize();
        store.setBool("display.showPort", false);
        store.synchronize();
        const QByteArray last = fileBytes();
        for (const char* kept : {"; my settings, kept by hand\n", "display.showPort=false ; the port column is too wide\n",
                                 "; CPU stays off\n", "hand.line=kept\n", "hand.count=2\n", "display.showMemory=true\n"})
            EXPECT_TRUE(last.contains(kept)) << kept << " in\n" << last.constData();
        // And the store reads what the file holds now.
        EXPECT_EQ(store.integerValue("hand.count"), 2);
        // Removing the file lets the second pass start from the same text.
        std::filesystem::remove(path());
    }
}

// The settings read a save by hand before they store a group of values read from the store.
TEST_F(SettingsFileTest, ReadingAgainTakesInASaveByHandUnderTheUnwrittenChanges) {
    writeFile("[bool]\ndisplay.showCPU=false\n");
    SettingsFileUserDefaults store(path());
    // The change is still pending when the file is replaced, so readAgain must lay the unwritten
    // value over what was saved by hand.
    store.setBool("display.showPort", false);  // written at the event loop's next turn
    replaceByRename("[bool]\ndisplay.showCPU=true\ndisplay.showPort=true\n");
    store.readAgain();
    EXPECT_EQ(store.boolValue("display.showCPU"), true);
    EXPECT_EQ(store.boolValue("display.showPort"), false);
    store.synchronize();
    // The written file holds showCPU=true from the hand save and showPort=false from the pending
    // change.
    EXPECT_EQ(fileBytes(), QByteArray("[bool]\ndisplay.showCPU=true\ndisplay.showPort=false\n"));

    // A folder in its place: what the store holds stays, and the next write says why.
    ASSERT_TRUE(QFile::remove(qPath()));
    ASSERT_TRUE(QDir().mkpath(qPath()));
    store.readAgain();
    // A folder at the path does not wipe what the store already holds, and readAgain itself posts
    // no notice.
    EXPECT_EQ(store.boolValue("display.showCPU"), true);
    EXPECT_FALSE(store.notice());
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadAgainIsLeftAloneAndTheChangesWait) {
    writeFile("[bool]\ndisplay.showPort=false\n");
    SettingsFileUserDefaults store(path());
    // Someone puts a folder in its place while the application runs.
    ASSERT_TRUE(QFile::remove(qPath()));
    ASSERT_TRUE(QDir().mkpath(qPath() + QStringLiteral("/inside")));
    store.setBool("display.showCPU", true);
    // The file changed on disk and cannot be read back, so the write is refused rather than
    // replacing the folder. The notice says why.
    store.synchronize();
    ASSERT_TRUE(store.notice());
    EXPECT_NE(store.notice()->find("it changed on disk and can't be read again, because it is a folder, not a file"),
              std::string::npos)
        << *store.notice();
    EXPECT_TRUE(QFileInfo(qPath() + QStringLiteral("/inside")).isDir());
    // The change is kept in memory while the write waits.
    EXPECT_EQ(store.boolValue("display.showCPU"), true);

    ASSERT_TRUE(QDir(qPath()).removeRecursively());
    store.setBool("display.showMemory", true);
    store.synchronize();
    // A successful write clears the notice.
    EXPECT_FALSE(store.notice());
    // The folder was the file now: only this run's unwritten changes are on it.
    EXPECT_EQ(fileBytes(), QByteArray("[bool]\ndisplay.showCPU=true\ndisplay.showMemory=true\n"));
}

TEST(SettingsFilePath, LivesInTheXdgConfigHome) {
    // The variable's old value is saved; isNull tells unset apart from set to empty, so it can be
    // restored exactly as it was.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/quaylight-config-home");
    // The path is XDG_CONFIG_HOME followed by /Quaylight/Quaylight.conf.
    EXPECT_EQ(SettingsFileUserDefaults::defaultPath(), "/tmp/quaylight-config-home/Quaylight/Quaylight.conf");
    if (saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
}  // namespace quaylight
