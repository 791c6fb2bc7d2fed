#pragma once
// The help window: usage text under a header strip with the name line and
// links to the web site and the mail address.

#include "win32/Form.h"
#include "win32/SimpleControls.h"

class TForm2 : public sveltra::win32::Form {
public:
    TForm2();
    ~TForm2() override;

    sveltra::win32::Memo Memo1;
    sveltra::win32::Memo Memo2;
    sveltra::win32::Label SText_PName;
    sveltra::win32::LinkText SText_Post;
    sveltra::win32::LinkText SText_Site;

    void FormCreate();
    void SText_SiteClick();
    void SText_PostClick();
    // Escape hides the window whatever the modifiers; `Key` is then set to 0.
    // Any other key is left alone for the focused control.
    void FormKeyDown(WORD& Key);
    void Memo2Enter();

    bool PreviewKeyDown(WPARAM key) override;

protected:
    void Created() override;
};

extern TForm2* Form2;
