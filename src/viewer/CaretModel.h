#pragma once
// The caret and the selection in a text, and the steps that need only the
// text to know where they lead: by character, by word, to a word's ends.
// Steps by display line need the layout; the view works those out and puts
// the caret where they lead. Plain C++.

#include "viewer/TextLines.h"

#include <algorithm>
#include <string>
#include <utility>

namespace sveltra {

class TextMeasure;

class CaretModel {
public:
    // `lines` outlives the model.
    explicit CaretModel(TextLines& lines) : lines_(lines) {}

    // Positions count characters of the text, from 0 to its length.
    TextPosition position() const { return position_; }
    TextPosition anchor() const { return anchor_; }
    bool hasSelection() const { return anchor_ != position_; }
    TextPosition selectionStart() const { return std::min(anchor_, position_); }
    TextPosition selectionEnd() const { return std::max(anchor_, position_); }
    // The text between anchor and caret, line breaks as LF.
    std::u16string selectedText() const;

    // Puts the caret at `position`, within the text; the anchor goes with it
    // unless `keepAnchor`.
    void moveTo(TextPosition position, bool keepAnchor);
    void selectAll();

    // Where one step left or right leads: over a surrogate pair at once, and
    // without `keepAnchor` from a selection to its end on that side.
    TextPosition charStep(bool forward, bool keepAnchor) const;
    // Where a step to the previous or next word start leads; a line break is
    // a step of its own. `measure` is that of the font the text is laid out in.
    TextPosition wordStep(bool forward, TextMeasure& measure);
    // The word around `position`, or the character after it when it is in
    // none, as a double click selects it.
    std::pair<TextPosition, TextPosition> wordAround(TextPosition position) const;

    // The x the caret keeps while moving up and down through shorter lines;
    // negative when none is kept, and forgotten by any other move.
    double keptX() const { return keptX_; }
    void keepX(double x) { keptX_ = x; }
    void forgetX() { keptX_ = -1; }

private:
    TextLines& lines_;
    TextPosition position_ = 0;
    TextPosition anchor_ = 0;
    double keptX_ = -1;
};

} // namespace sveltra
