#include "qt/SystemCharsets.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <bit>
#include <cerrno>
#include <memory>
#include <type_traits>

namespace sveltra {

namespace {

std::u16string DecodeWithQt(QStringConverter::Encoding encoding, std::string_view text)
{
    // Straight into the string handed on: a large page is not copied again.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QByteArrayView bytes(text.data(), qsizetype(text.size()));
    std::u16string decoded(std::size_t(decoder.requiredSpace(bytes.size())), u'\0');
    QChar* start = reinterpret_cast<QChar*>(decoded.data());
    const QChar* end = decoder.appendToBuffer(start, bytes);
    decoded.resize(std::size_t(end - start));
    return decoded;
}

// Decodes into `out`, which has room for `capacity` code units. Returns the
// code units written, or npos when they would not fit or iconv does not
// know `encoding`.
std::size_t ConvertWithIconv(const std::string& encoding, std::string_view bytes, char16_t* out,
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

std::optional<std::u16string> DecodeWithIconv(const std::string& encoding, std::string_view text)
{
    // Each byte gives at most one code unit in the code pages a page is
    // usually in; a multi-byte encoding may need more room, but never twice.
    for (std::size_t room = text.size() + 16;; room *= 2) {
        std::u16string decoded(room, u'\0');
        const std::size_t written = ConvertWithIconv(encoding, text, decoded.data(), room);
        if (written != std::string_view::npos) {
            decoded.resize(written);
            return decoded;
        }
        if (room > 4 * text.size() + 64) // iconv does not know it after all
            return std::nullopt;
    }
}

} // namespace

bool SystemCharsets::Knows(const std::string& encoding) const
{
    if (encoding.empty())
        return false;
    const iconv_t probe = iconv_open("UTF-16LE", encoding.c_str());
    if (probe == iconv_t(-1))
        return false;
    iconv_close(probe);
    return true;
}

std::string SystemCharsets::Guess(std::span<const std::string_view> slices) const
{
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(),
                                                                                        uchardet_delete);
    for (const std::string_view slice : slices)
        uchardet_handle_data(detector.get(), slice.data(), slice.size());
    uchardet_data_end(detector.get());
    return uchardet_get_charset(detector.get());
}

std::optional<std::u16string> SystemCharsets::Decode(const std::string& encoding, std::string_view bytes) const
{
    if (encoding == "UTF-8")
        return DecodeWithQt(QStringConverter::Utf8, bytes);
    if (encoding == "UTF-16LE")
        return DecodeWithQt(QStringConverter::Utf16LE, bytes);
    if (encoding == "UTF-16BE")
        return DecodeWithQt(QStringConverter::Utf16BE, bytes);
    if (encoding == "UTF-32LE")
        return DecodeWithQt(QStringConverter::Utf32LE, bytes);
    if (encoding == "UTF-32BE")
        return DecodeWithQt(QStringConverter::Utf32BE, bytes);
    return DecodeWithIconv(encoding, bytes);
}

} // namespace sveltra
