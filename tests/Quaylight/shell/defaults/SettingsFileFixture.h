// A settings file under a temporary folder of its own, as ~/.config/Quaylight/Quaylight.conf.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

namespace quaylight::test {

class SettingsFileFixture : public ::testing::Test {
protected:
    SettingsFileFixture() = default;
    explicit SettingsFileFixture(const QString& folderTemplate) : folder_(folderTemplate) {}

    QString folder() const { return folder_.path() + QStringLiteral("/Quaylight"); }
    std::string path() const { return (folder() + QStringLiteral("/Quaylight.conf")).toStdString(); }
    QString qPath() const { return QString::fromStdString(path()); }

    void writeFile(const QByteArray& text) {
        QDir().mkpath(folder());
        QFile file(qPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The way most editors save: a complete copy beside the file, renamed over it.
    void replaceByRename(const QByteArray& text) {
        const QString copy = qPath() + QStringLiteral(".new");
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        ASSERT_EQ(::rename(copy.toLocal8Bit().constData(), path().c_str()), 0);
    }
    QByteArray fileBytes() const {
        QFile file(qPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }

    QTemporaryDir folder_;
};

}  // namespace quaylight::test
