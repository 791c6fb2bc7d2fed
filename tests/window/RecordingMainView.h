#pragma once
// A main window for the window logic's tests: its file list reads a real
// folder through the file layer, and everything else the logic asks of the
// window is written down in order, as one line per call.

#include "files/FolderListing.h"
#include "files/PlatformErrors.h"
#include "window/MainWindowView.h"

#include <string>
#include <vector>

namespace sveltra::test {

class RecordingMainView final : public MainWindowView {
public:
    std::string folder;
    std::vector<std::string> listed; // beneath `folder`
    int selected = -1;
    ActionFlags flags;
    bool spacesChecked = false;
    bool failRead = false;
    // The batch flag while the file list is read; -1 until it is.
    const int* tag = nullptr;
    std::vector<int> tagsWhileListing;
    std::vector<std::string> calls;

    int FileCount() const override { return int(listed.size()); }
    int SelectedFile() const override { return selected; }
    void SelectFile(int index) override
    {
        selected = index;
        calls.push_back("select " + std::to_string(index));
    }
    std::string SelectedPath() const override
    {
        return selected >= 0 && selected < FileCount() ? FullPathInFolder(folder, listed[std::size_t(selected)])
                                                       : std::string();
    }
    std::string ListedFolder() const override { return folder; }
    std::string ListedPath(int index) const override
    {
        if (tag)
            const_cast<RecordingMainView*>(this)->tagsWhileListing.push_back(*tag);
        return listed[std::size_t(index)];
    }
    void ReadFileList() override
    {
        calls.push_back("read");
        if (failRead)
            throw EInOutError(2);
        listed.clear();
        for (const ListedFile& file : ListMatchingFiles(folder, "*.*"))
            listed.push_back(file.path);
        selected = -1;
    }
    std::string FolderShown() const override { return folder; }

    void ShowPath(const std::string& path) override { calls.push_back("path " + path); }
    void ShowCount(const std::string& text) override { calls.push_back("count " + text); }
    ActionFlags CheckedActions() const override { return flags; }
    bool SpacesChecked() const override { return spacesChecked; }
    void EnableSecondSpaces(bool enabled) override { calls.push_back(enabled ? "spaces2 on" : "spaces2 off"); }
    void SetBusy(bool busy) override { calls.push_back(busy ? "busy" : "not busy"); }

    void ShowMessage(const std::string& text) override { calls.push_back("message " + text); }
    void Beep() override { calls.push_back("beep"); }
    void OpenInBrowser(const std::string& path) override { calls.push_back("browser " + path); }
    void ViewFile(const std::string& path) override { calls.push_back("view " + path); }
    void ShowHelp() override { calls.push_back("help"); }
    void CloseWindow() override { calls.push_back("close"); }
};

} // namespace sveltra::test
