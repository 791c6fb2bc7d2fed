#include "platform/CharsetConverter.h"

#include <iconv.h>

#include <bit>
#include <cerrno>

namespace sveltra {

std::size_t ConvertToUtf16(const std::string& encoding, std::string_view bytes, char16_t* out,
                           std::size_t capacity)
{
    const char* utf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
    const iconv_t converter = iconv_open(utf16, encoding.c_str());
    if (converter == iconv_t(-1))
        return std::string_view::npos;

    char* in = const_cast<char*>(bytes.data()); // iconv's signature; it does not write there
    std::size_t inLeft = bytes.size();
    char* to = reinterpret_cast<char*>(out);
    std::size_t toLeft = capacity * sizeof(char16_t);
    std::size_t written = std::string_view::npos;
    for (;;) {
        if (iconv(converter, &in, &inLeft, &to, &toLeft) != std::size_t(-1)) {
            // Flush what a stateful encoding may still hold back.
            if (iconv(converter, nullptr, nullptr, &to, &toLeft) != std::size_t(-1))
                written = capacity - toLeft / sizeof(char16_t);
            break;
        }
        if (errno == E2BIG || toLeft < sizeof(char16_t))
            break;
        // EILSEQ, or EINVAL for a sequence cut off by the end: show the byte as
        // a replacement character and go on after it.
        const char16_t replacement = u'\uFFFD';
        *reinterpret_cast<char16_t*>(to) = replacement;
        to += sizeof(char16_t);
        toLeft -= sizeof(char16_t);
        ++in;
        --inLeft;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return written;
}

} // namespace sveltra
