#pragma once

// OwnHome: while it lives, the user's home is a temporary folder of the test's own (HOME and
// XDG_CONFIG_HOME point into it), so that what the program saves for the user, such as a receipt printed
// with no printer, lands there and never in the home of whoever runs the tests.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class OwnHome
{
public:
    OwnHome() : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral(".config")).toLocal8Bit());
    }
    ~OwnHome()
    {
        qputenv("HOME", m_home);
        if (m_hadConfig)
            qputenv("XDG_CONFIG_HOME", m_config);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString& file = {}) const
    {
        return file.isEmpty() ? m_dir.path() : m_dir.filePath(file);
    }

    // Names the documents folder in the user's user-dirs.dirs as `value` (written as the file writes it,
    // "$HOME/…" or an absolute path).
    bool setDocuments(const QString& value) const { return setUserDir("XDG_DOCUMENTS_DIR", value); }
    // The same for the pictures folder.
    bool setPictures(const QString& value) const { return setUserDir("XDG_PICTURES_DIR", value); }

private:
    bool setUserDir(const QByteArray& key, const QString& value) const
    {
        if (!QDir().mkpath(path(QStringLiteral(".config"))))
            return false;
        // The other folders' lines stay; this folder's line is replaced.
        QFile dirs(path(QStringLiteral(".config/user-dirs.dirs")));
        QByteArray text;
        if (dirs.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : dirs.readAll().split('\n'))
                if (!line.isEmpty() && !line.startsWith(key + '='))
                    text += line + '\n';
            dirs.close();
        }
        text += key + "=\"" + value.toUtf8() + "\"\n";
        return dirs.open(QIODevice::WriteOnly | QIODevice::Truncate) && dirs.write(text) == text.size();
    }

    QTemporaryDir m_dir;
    QByteArray m_home;
    QByteArray m_config;
    bool m_hadConfig = false;
};
