#include "win32/Unit2.h"

#include "win32/Unit2Layout.h"

#include "win32/Boxes.h"
#include "win32/ShellOpen.h"
#include "win32/WideText.h"
#include "window/HelpLinks.h"

TForm2* Form2 = nullptr;

using namespace sveltra::win32;

namespace {

constexpr char SiteAddress[] = SVELTRA_SITE_ADDRESS;
constexpr char MailAddress[] = SVELTRA_MAIL_ADDRESS;

} // namespace

TForm2::TForm2() : Form(kUnit2Layout)
{
    Form2 = this;
    Add(Memo1, L"Memo1");
    Add(Memo2, L"Memo2");
    Add(SText_PName, L"SText_PName");
    Add(SText_Post, L"SText_Post");
    Add(SText_Site, L"SText_Site");
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::Created()
{
    SText_Site.OnClick = [this] { SText_SiteClick(); };
    SText_Post.OnClick = [this] { SText_PostClick(); };
    Memo2.OnEnter = [this] { Memo2Enter(); };
    // The strip's fourth line is set out with runs of spaces for the design's
    // font, whose spaces are 3 pixels wide: the town left of the mail link,
    // the date right of it.
    Memo2.SetSpaceWidth(3);
    FormCreate();
}

// The links' texts and addresses are the window logic's (window/HelpLinks.h).
void TForm2::FormCreate()
{
    SText_Site.SetText(Wide(SiteAddress));
    SText_Site.SetHint(Wide(sveltra::SiteHint(SiteAddress)));
    SText_Post.SetHint(Wide(sveltra::MailHint(MailAddress)));
}

void TForm2::SText_SiteClick() { OpenAddressWithShell(Handle(), Wide(sveltra::SiteLink(SiteAddress))); }

void TForm2::SText_PostClick()
{
    OpenAddressWithShell(Handle(), Wide(sveltra::MailLink(MailAddress, Utf8(ApplicationTitle()))));
}

void TForm2::FormKeyDown(WORD& Key)
{
    if (Key != VK_ESCAPE)
        return;
    Key = 0;
    Close();
}

void TForm2::Memo2Enter() { Memo1.SetFocus(); }

bool TForm2::PreviewKeyDown(WPARAM key)
{
    WORD code = static_cast<WORD>(key);
    FormKeyDown(code);
    return code == 0;
}
