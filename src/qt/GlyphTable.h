#pragma once
// The measures our line breaker needs of a font, taken once from Qt's own
// font metrics for every character the breaker knows.

#include "viewer/WrapBreaker.h"

#include <QFont>

#include <cstdint>
#include <vector>

namespace sveltra {

// Where Qt's layout puts the first tab stop for `font`, in pixels: a tab
// alone on a line reaches it.
qreal FirstTabStop(const QFont& font);

class GlyphTable {
public:
    // `font` as the text is laid out in: unkerned and unshaped, or the
    // layout's widths are not the sums of these advances.
    explicit GlyphTable(const QFont& font);
    GlyphTable(const GlyphTable&) = delete;
    GlyphTable& operator=(const GlyphTable&) = delete;

    const GlyphMeasures& measures() const { return measures_; }

private:
    std::vector<std::int32_t> advance_;
    std::vector<std::int32_t> overhang_;
    GlyphMeasures measures_;
};

} // namespace sveltra
