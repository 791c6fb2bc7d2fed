#pragma once
// The drive box: the drives the system reports as present, in the window
// logic's order of volumes, each with the shell's small picture of its kind
// and its volume label or the network share it is connected to. Which one
// it shows and what choosing another does are the window logic's
// (window/DriveList.h).

#include "win32/Control.h"
#include "window/DriveList.h"

namespace sveltra::win32 {

class DriveComboBox : public Control {
public:
    DriveComboBox();

    DriveList& Model() { return model_; }

protected:
    void Make() override;
    void Rescaled() override;
    void Command(int code, int item) override;

private:
    void Show(const std::string& root);

    DriveList model_;
};

} // namespace sveltra::win32
