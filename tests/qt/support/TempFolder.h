#pragma once
// A fresh folder for one test, removed afterwards, with helpers to fill it,
// and a guard that gives the process its current folder back.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace sveltra::test {

class TempFolder {
public:
    TempFolder() { QVERIFY2(dir_.isValid(), qPrintable(dir_.errorString())); }

    // The folder's path as the system reports it (links resolved).
    QString root() const { return QDir(dir_.path()).canonicalPath(); }
    QString path(const QString& relative) const { return root() + QLatin1Char('/') + relative; }

    bool write(const QString& relative, const QByteArray& bytes, mode_t mode = 0644) const
    {
        QFile file(path(relative));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        return ::chmod(QFile::encodeName(path(relative)).constData(), mode) == 0;
    }
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    bool folder(const QString& relative) const { return QDir().mkpath(path(relative)); }

private:
    QTemporaryDir dir_;
};

// Restores the process's current folder when it goes out of scope.
class CurrentFolderGuard {
public:
    CurrentFolderGuard() : saved_(QDir::currentPath()) {}
    ~CurrentFolderGuard() { QDir::setCurrent(saved_); }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    QString saved_;
};

} // namespace sveltra::test
