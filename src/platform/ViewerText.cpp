#include "ViewerText.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <array>
#include <span>

namespace sveltra {

namespace {

constexpr char16_t kNulPicture = 0x2400; // SYMBOL FOR NULL
constexpr char16_t kReplacement = 0xFFFD;

// Windows-1251 bytes 0x80..0xFF. 0x98 has no character in the code page; it
// keeps its own code, as the system's conversion does.
constexpr std::array<char16_t, 128> kWindows1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

QString DecodeWindows1251(std::string_view bytes)
{
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80)
            *out++ = kWindows1251High[byte - 0x80];
        else
            *out++ = byte == 0 ? kNulPicture : char16_t(byte);
    }
    return text;
}

} // namespace

std::string NormaliseLineBreaks(std::string bytes)
{
    // Count first: the common file needs no change and is handed back as is.
    std::size_t added = 0;
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 < size && bytes[i + 1] == '\n')
                ++i;
            else
                ++added;
        } else if (bytes[i] == '\n') {
            ++added;
        }
    }
    if (added == 0)
        return bytes;

    std::string held(size + added, '\0');
    char* out = held.data();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            *out++ = '\r';
            *out++ = '\n';
            if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
                ++i;
        } else {
            *out++ = c;
        }
    }
    return held;
}

QString DecodeViewerText(std::string_view bytes)
{
    // Checking first costs far less than decoding a file that turns out not
    // to be UTF-8.
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!view.isValidUtf8())
        return DecodeWindows1251(bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(view);
    if (utf8.hasError())
        return DecodeWindows1251(bytes);

    // The text area starts a line of its own at U+2028, U+2029, U+FDD0 and
    // U+FDD1; shown as they stand they would split the file's lines.
    const std::span chars(reinterpret_cast<char16_t*>(text.data()), static_cast<std::size_t>(text.size()));
    for (char16_t& c : chars) {
        if (c == 0)
            c = kNulPicture;
        else if ((c & 0xFFFE) == 0x2028 || (c & 0xFFFE) == 0xFDD0)
            c = kReplacement;
    }
    return text;
}

} // namespace sveltra
