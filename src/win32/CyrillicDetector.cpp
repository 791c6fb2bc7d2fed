#include "win32/CyrillicDetector.h"

#include "win32/WindowsCodePages.h"

#include <windows.h>

#include <mlang.h>
#include <objbase.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>

namespace sveltra::win32 {

namespace {

// The service's interface id; no import library of the toolchain defines it.
constexpr IID kMultiLanguage2 = {0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};

constexpr std::array<unsigned, 7> kCyrillicCodePages = {1251, 20866, 21866, 866, 855, 28595, 10007};

// COM for the calling thread for as long as the object lives, if it was not
// there already in a way we can share.
class ComScope {
public:
    ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope()
    {
        if (initialised_)
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialised_;
};

} // namespace

std::string DetectCyrillicCodePage(std::string_view sample)
{
    if (sample.empty())
        return {};
    const ComScope com;
    IMultiLanguage2* service = nullptr;
    if (FAILED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, kMultiLanguage2,
                                reinterpret_cast<void**>(&service))))
        return {};

    std::string bytes(sample.substr(0, std::size_t(INT_MAX)));
    INT size = INT(bytes.size());
    std::array<DetectEncodingInfo, 8> found{};
    INT count = INT(found.size());
    // Cyrillic is asked for as the preferred family, so that of two code
    // pages equally likely the Windows one wins, as it does for a Russian reader.
    const HRESULT answer =
        service->DetectInputCodepage(MLDETECTCP_8BIT, 1251, bytes.data(), &size, found.data(), &count);
    service->Release();
    if (answer != S_OK || count <= 0)
        return {};

    const auto first = found.begin();
    const auto last = first + std::min<INT>(count, INT(found.size()));
    // The answers come most confident first.
    std::stable_sort(first, last, [](const DetectEncodingInfo& a, const DetectEncodingInfo& b) {
        return a.nConfidence > b.nConfidence;
    });
    for (auto info = first; info != last; ++info) {
        if (std::find(kCyrillicCodePages.begin(), kCyrillicCodePages.end(), info->nCodePage) !=
            kCyrillicCodePages.end())
            return EncodingOfCodePage(info->nCodePage);
    }
    return {};
}

} // namespace sveltra::win32
