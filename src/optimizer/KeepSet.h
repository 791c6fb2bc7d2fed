#pragma once
// Which kinds of region the line rules must leave as they are.

namespace sveltra {

enum class KeptKind : unsigned {
    Pre,          // <pre> ... </pre>
    Textarea,     // <textarea> ... </textarea>
    Script,       // <script> ... </script>
    Style,        // <style> ... </style>
    Conditional,  // <!--[if ...]> ... <![endif]--> and <!--<![endif]-->
    Ssi,          // <!--#include ...--> and every other <!--# directive
    Noindex,      // the comments <!--noindex--> and <!--/noindex-->
    Spacing,      // no region: the space between two inline neighbours that joining would take
};

class KeepSet {
public:
    constexpr KeepSet() = default;
    // Every kind that is a region of the page, and every kind at all.
    static constexpr KeepSet Regions() { return KeepSet((1u << 7) - 1); }
    static constexpr KeepSet All() { return KeepSet((1u << 8) - 1); }

    constexpr KeepSet With(KeptKind kind) const { return KeepSet(bits_ | Bit(kind)); }
    constexpr KeepSet With(KeepSet other) const { return KeepSet(bits_ | other.bits_); }
    constexpr bool Has(KeptKind kind) const { return (bits_ & Bit(kind)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool operator==(const KeepSet&) const = default;

private:
    constexpr explicit KeepSet(unsigned bits) : bits_(bits) {}
    static constexpr unsigned Bit(KeptKind kind) { return 1u << static_cast<unsigned>(kind); }
    unsigned bits_ = 0;
};

} // namespace sveltra
