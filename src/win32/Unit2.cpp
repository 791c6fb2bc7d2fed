#include "win32/Unit2.h"

#include "win32/Unit2Layout.h"

#include "win32/Boxes.h"
#include "win32/ShellOpen.h"
#include "win32/WideText.h"

TForm2* Form2 = nullptr;

using namespace sveltra::win32;

namespace {

const std::wstring SiteAddress = Wide(SVELTRA_SITE_ADDRESS);
const std::wstring MailAddress = Wide(SVELTRA_MAIL_ADDRESS);

// Only A to Z: an address is lower-cased for the shell byte by byte.
std::wstring AsciiLower(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c + 0x20);
    }
    return text;
}

// A mail program reads "%20" in an address as a space; a bare space would
// end the address for some of them.
std::wstring SpacesAsMailReadsThem(std::wstring_view text)
{
    std::wstring result;
    for (const wchar_t c : text) {
        if (c == L' ')
            result += L"%20";
        else
            result += c;
    }
    return result;
}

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
    FormCreate();
}

void TForm2::FormCreate()
{
    SText_Site.SetText(SiteAddress);
    SText_Site.SetHint(L"Посетить сайт:  " + SiteAddress);
    SText_Post.SetHint(L"Написать мне:  " + MailAddress);
}

void TForm2::SText_SiteClick() { OpenAddressWithShell(Handle(), L"http://" + AsciiLower(SiteAddress)); }

void TForm2::SText_PostClick()
{
    OpenAddressWithShell(Handle(), L"mailto:" + AsciiLower(MailAddress) + L"?subject=" +
                                       SpacesAsMailReadsThem(ApplicationTitle()));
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
