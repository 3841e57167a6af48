// The settings file's format against QSettings itself: what QSettings writes reads here as
// the same text, what is written here reads through QSettings as the same text, and a file
// is written back as it was read.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <vector>

#include "Quaylight/shell/defaults/SettingsIniFormat.h"

namespace quaylight {
namespace {

namespace Ini = SettingsIniFormat;

// Each test gets its own temporary directory, which QTemporaryDir removes when the fixture goes;
// path() names one settings file inside it.
class SettingsIniFormatTest : public ::testing::Test {
protected:
    QString path() const { return folder_.path() + QStringLiteral("/settings.conf"); }
    // A file that cannot be opened reads as an empty array rather than failing here, so the
    // assertion that follows reports the missing value instead.
    QByteArray fileBytes() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Truncate matters because the same file is rewritten on each loop pass: a shorter document
    // must leave no tail of the previous one.
    void writeFile(const QByteArray& bytes) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QTemporaryDir folder_;
};

// Built once and shared by both directions of the round trip. The list covers the null string,
// texts QSettings might take for a bool or number, edge spaces, list commas, quotes and INI
// punctuation, line breaks and tabs, backslashes, the @ prefix QSettings gives typed values,
// non-ASCII text, JSON, a NUL and other control characters, and DEL.
const std::vector<QString>& texts() {
    static const std::vector<QString> all{
        QString(),
        QStringLiteral("compact"),
        QStringLiteral("true"),
        QStringLiteral("42"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("a, b,c"),
        QStringLiteral("say \"hi\" = ; # [x]"),
        QStringLiteral("one\ntwo\r\nthree\tfour"),
        QStringLiteral("back\\slash\\"),
        QStringLiteral("@ByteArray(x)"),
        QStringLiteral("@@twice"),
        QStringLiteral("@"),
        QStringLiteral("Ünïcödé — 端口 😀"),
        QStringLiteral("{\"key\":\"p\",\"modifiers\":[\"command\",\"option\"]}"),
        QString(QChar(u'\x01')) + QStringLiteral("a1") + QChar(u'\0') + QStringLiteral("7f"),
        QStringLiteral("del\x7f"),
        QStringLiteral("semi;colon"),
    };
    return all;
}

// Checks both decoding and encoding against QSettings' own output: text() must give back the
// original, and encodedText() must give exactly the bytes QSettings wrote.
TEST_F(SettingsIniFormatTest, WhatQSettingsWritesReadsAsTheSameText) {
    for (const auto& text : texts()) {
        SCOPED_TRACE(text.toStdString());
        // Removing the file first means each pass parses only what this pass wrote.
        QFile::remove(path());
        {
            // The inner scope ends the QSettings object, whose destructor writes the file before
            // fileBytes() reads it.
            QSettings settings(path(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("text/value"), text);
        }
        const auto document = Ini::parse(fileBytes());
        // The key "text/value" is stored as key value in section [text].
        const QByteArray* raw = document.rawValue(QStringLiteral("text"), QStringLiteral("value"));
        ASSERT_NE(raw, nullptr) << fileBytes().toStdString();
        EXPECT_EQ(Ini::text(*raw), std::optional(text)) << raw->toStdString();
        EXPECT_EQ(Ini::encodedText(text), *raw);
    }
}

// The second key puts a space and a slash in the group and Cyrillic text and % in the key, so the
// key is read back only if it is written the way QSettings escapes keys.
TEST_F(SettingsIniFormatTest, WhatIsWrittenHereReadsThroughQSettingsAsTheSameText) {
    for (const auto& text : texts()) {
        SCOPED_TRACE(text.toStdString());
        SettingsIniDocument document;
        document.setRawValue(QStringLiteral("text"), QStringLiteral("value"), Ini::encodedText(text));
        document.setRawValue(QStringLiteral("odd key/with slash"), QStringLiteral("ключ %"), Ini::encodedText(text));
        writeFile(Ini::serialize(document));
        QSettings settings(path(), QSettings::IniFormat);
        // NoError means QSettings found no format error in the serialized document.
        EXPECT_EQ(settings.status(), QSettings::NoError);
        EXPECT_EQ(settings.value(QStringLiteral("text/value")), QVariant(text));
        EXPECT_EQ(settings.value(QStringLiteral("odd key/with slash/ключ %")), QVariant(text));
    }
}

// One raw value that must not read as text, with the reason printed when the expectation fails.
struct NotText {
    const char* raw;
    const char* why;
};

// text() returns nullopt for raw values that QSettings would read as a list or a typed value. A
// comma inside quotes is still one text, and the @Other prefix is kept as plain text.
TEST(SettingsIniFormat, ListsAndTypedValuesAreNoText) {
    const std::vector<NotText> cases{
        {"a, b", "a list"},
        {"true, false", "a list"},
        {"\"a\", b", "a list of a quoted and a plain text"},
        {"@ByteArray(x)", "a byte array"},
        {"@Variant(\\0\\0\\0\\x7f)", "a serialized value"},
        {"@Invalid()", "no value"},
        {"@Rect(1 2 3 4)", "a rectangle"},
    };
    for (const auto& c : cases) EXPECT_EQ(Ini::text(c.raw), std::nullopt) << c.why;
    EXPECT_EQ(Ini::text("\"a, b\""), std::optional(QStringLiteral("a, b")));
    EXPECT_EQ(Ini::text("@Other(x)"), std::optional(QStringLiteral("@Other(x)")));
}

// The file holds a list and a byte array as well as plain texts, so parse and serialize must carry
// values that are not text through unchanged for the bytes to match.
TEST_F(SettingsIniFormatTest, AFileQSettingsWroteIsWrittenBackByteForByte) {
    {
        QSettings settings(path(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("bool/display.showPort"), QStringLiteral("false"));
        settings.setValue(QStringLiteral("text/display.rowDensity"), QStringLiteral("compact"));
        settings.setValue(QStringLiteral("text/list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        settings.setValue(QStringLiteral("text/bytes"), QByteArray("\x01raw"));
        settings.setValue(QStringLiteral("integer/count"), QStringLiteral("4"));
    }
    const QByteArray written = fileBytes();
    EXPECT_EQ(Ini::serialize(Ini::parse(written)), written);
}

// The input has comments, a trailing comment, an indented comment, a stray line and an unclosed
// quote at the end with no final newline.
TEST(SettingsIniFormat, LinesThatAreNotSettingsAndCommentsStay) {
    const QByteArray text = "; a comment\n"
                            "[bool] ; the flags\n"
                            "display.showPort=true ; trailing comment\n"
                            "  ; indented = not a key\n"
                            "stray line\n"
                            "[text]\n"
                            "x=\"unclosed";
    auto document = Ini::parse(text);
    // The expected output puts a blank line before each section header, drops the indented
    // comment's leading spaces, closes the quote and ends with a newline.
    EXPECT_EQ(Ini::serialize(document),
              QByteArray("; a comment\n"
                         "\n"
                         "[bool] ; the flags\n"
                         "display.showPort=true ; trailing comment\n"
                         "; indented = not a key\n"
                         "stray line\n"
                         "\n"
                         "[text]\n"
                         "x=\"unclosed\"\n"));
    // QSettings reads the file as before: no comment became a key.
    EXPECT_EQ(document.rawValue(QStringLiteral("bool"), QStringLiteral("; indented")), nullptr);
    EXPECT_EQ(Ini::text(*document.rawValue(QStringLiteral("bool"), QStringLiteral("display.showPort"))),
              std::optional(QStringLiteral("true")));
    // The unclosed quote still reads as its text without the quote.
    EXPECT_EQ(Ini::text(*document.rawValue(QStringLiteral("text"), QStringLiteral("x"))),
              std::optional(QStringLiteral("unclosed")));
    // A changed value keeps the comment after it.
    document.setRawValue(QStringLiteral("bool"), QStringLiteral("display.showPort"), "false");
    // Only the value between "=" and the comment is replaced.
    EXPECT_TRUE(Ini::serialize(document).contains("display.showPort=false ; trailing comment\n"));
}

// The last of two k keys wins when read. setRawValue drops the earlier line and rewrites the last
// one, and the emptied first [bool] header stays.
TEST(SettingsIniFormat, AKeyTwiceReadsAsTheLastAndAChangeLeavesOne) {
    auto document = Ini::parse("[bool]\nk=true\n[text]\nother=x\n[bool]\nk=false\n");
    EXPECT_EQ(*document.rawValue(QStringLiteral("bool"), QStringLiteral("k")), QByteArray("false"));
    document.setRawValue(QStringLiteral("bool"), QStringLiteral("k"), "true");
    EXPECT_EQ(Ini::serialize(document), QByteArray("[bool]\n\n[text]\nother=x\n\n[bool]\nk=true\n"));
    // remove returns true only when a key was there: the second call finds none and returns false.
    EXPECT_TRUE(document.remove(QStringLiteral("bool"), QStringLiteral("k")));
    EXPECT_EQ(document.rawValue(QStringLiteral("bool"), QStringLiteral("k")), nullptr);
    EXPECT_FALSE(document.remove(QStringLiteral("bool"), QStringLiteral("k")));
}

}  // namespace
}  // namespace quaylight
