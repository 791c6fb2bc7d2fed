#include "platform/ViewerText.h"

#include "platform/CharsetConverter.h"
#include "platform/EncodingDecision.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <span>

namespace sveltra {

namespace {

constexpr char16_t kNulPicture = 0x2400; // SYMBOL FOR NULL
constexpr char16_t kReplacement = 0xFFFD;

// Line breaks that holding the text as CR LF widens by one code unit.
template <typename Unit>
std::size_t LoneBreaks(std::span<const Unit> units)
{
    std::size_t lone = 0;
    const std::size_t size = units.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (units[i] == Unit('\r')) {
            if (i + 1 < size && units[i + 1] == Unit('\n'))
                ++i;
            else
                ++lone;
        } else if (units[i] == Unit('\n')) {
            ++lone;
        }
    }
    return lone;
}

std::span<const char16_t> UnitsOf(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size())};
}

QString DecodeWithQt(QStringConverter::Encoding encoding, std::string_view text)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

QString DecodeWithConverter(const std::string& encoding, std::string_view text)
{
    // Each byte gives at most one code unit in the code pages a page is
    // usually in; a multi-byte encoding may need more room, but never twice.
    for (std::size_t room = text.size() + 16;; room *= 2) {
        QString decoded(qsizetype(room), Qt::Uninitialized);
        const std::size_t written =
            ConvertToUtf16(encoding, text, reinterpret_cast<char16_t*>(decoded.data()), room);
        if (written != std::string_view::npos) {
            decoded.truncate(qsizetype(written));
            return decoded;
        }
        if (room > 4 * text.size() + 64) // the converter does not know it after all
            return DecodeWithConverter("WINDOWS-1251", text);
    }
}

void ShowControlsAsText(QString& text)
{
    // The text area starts a line of its own at U+2028, U+2029, U+FDD0 and
    // U+FDD1; shown as they stand they would split the file's lines.
    for (char16_t& c : std::span(reinterpret_cast<char16_t*>(text.data()), std::size_t(text.size()))) {
        if (c == 0)
            c = kNulPicture;
        else if ((c & 0xFFFE) == 0x2028 || (c & 0xFFFE) == 0xFDD0)
            c = kReplacement;
    }
}

} // namespace

ViewerText DecodeViewerText(std::string_view bytes)
{
    const TextEncoding encoding = DecideEncoding(bytes);
    const std::string_view text = bytes.substr(encoding.markSize);
    ViewerText result;
    bool breaksCounted = false;
    if (encoding.name == "UTF-8") {
        result.characters = DecodeWithQt(QStringConverter::Utf8, text);
    } else if (encoding.name.starts_with("UTF-16") || encoding.name.starts_with("UTF-32")) {
        const bool little = encoding.name.ends_with("LE");
        const bool wide = encoding.name.starts_with("UTF-32");
        result.characters = DecodeWithQt(wide ? (little ? QStringConverter::Utf32LE : QStringConverter::Utf32BE)
                                              : (little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE),
                                         text);
        // CR and LF are whole code units here, never parts of others.
        const std::size_t unitSize = wide ? 4 : 2;
        result.heldSize = bytes.size() + unitSize * LoneBreaks(UnitsOf(result.characters));
        breaksCounted = true;
    } else {
        result.characters = DecodeWithConverter(encoding.name, text);
    }
    if (!breaksCounted) {
        // In UTF-8 and the code pages a CR or LF byte is always that character.
        result.heldSize = bytes.size() + LoneBreaks(std::span(bytes.data(), bytes.size()));
    }
    ShowControlsAsText(result.characters);
    return result;
}

} // namespace sveltra
