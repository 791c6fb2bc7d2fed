#pragma once
// Installs itself as the desktop for its lifetime and records every box,
// beep, URL and clipboard write instead of showing or doing it.

#include "qt/Desktop.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace sveltra::test {

class RecordingDesktop final : public Desktop {
public:
    RecordingDesktop() { setDesktop(this); }
    ~RecordingDesktop() override { setDesktop(nullptr); }
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    void messageBox(QWidget*, const QString& text) override { messages << text; }
    void errorBox(QWidget*, const QString& text) override { errors << text; }
    void beep() override { ++beeps; }
    bool openUrl(const QUrl& url) override
    {
        urls.push_back(url);
        return true;
    }
    void setClipboardText(const QString& text) override { clipboard << text; }

    void clear()
    {
        messages.clear();
        errors.clear();
        beeps = 0;
        urls.clear();
        clipboard.clear();
    }

    QStringList messages;
    QStringList errors;
    int beeps = 0;
    std::vector<QUrl> urls;
    QStringList clipboard;
};

} // namespace sveltra::test
