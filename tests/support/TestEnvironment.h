#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace bw::test {

// A fresh program folder and settings file for one test: sets BRAMBLEWORX_HOME and
// BRAMBLEWORX_CONFIG for its lifetime and removes both when it ends.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString programFolder() const { return m_home.path(); }
    QString settingsFile() const;
    QString path(const QString &name) const { return m_home.filePath(name); }

    // The records of errors.log in the program folder, one a line.
    QStringList errorLogLines() const;

    // Copies the built default catalogue into the program folder.
    void installDefaultCatalogue() const;

    // The default catalogue as built and shipped; the build tree's working copy
    // beside the program may have been changed by running it.
    static QString defaultCatalogue();

    // An environment of exactly these NAME=value entries, for a program started bare.
    static QProcessEnvironment environmentOf(const QStringList &variables);

    // Files of the source tree (data/...) and of the build tree.
    static QString sourcePath(const QString &relative);
    static QString buildPath(const QString &relative);

private:
    QTemporaryDir m_home;
    QTemporaryDir m_config;
};

} // namespace bw::test
