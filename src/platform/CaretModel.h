#pragma once
// The caret and the selection in a text, and the steps that need only the
// text to know where they lead: by character, by word, to a word's ends.
// Steps by display line need the layout; the view works those out and puts
// the caret where they lead.

#include "platform/TextLines.h"

#include <QString>

#include <algorithm>
#include <utility>

class QFont;

namespace sveltra {

class CaretModel {
public:
    // `lines` outlives the model.
    explicit CaretModel(TextLines& lines) : lines_(lines) {}

    // Positions count characters of the text, from 0 to its length.
    qsizetype position() const { return position_; }
    qsizetype anchor() const { return anchor_; }
    bool hasSelection() const { return anchor_ != position_; }
    qsizetype selectionStart() const { return std::min(anchor_, position_); }
    qsizetype selectionEnd() const { return std::max(anchor_, position_); }
    // The text between anchor and caret, line breaks as LF.
    QString selectedText() const;

    // Puts the caret at `position`, within the text; the anchor goes with it
    // unless `keepAnchor`.
    void moveTo(qsizetype position, bool keepAnchor);
    void selectAll();

    // Where one step left or right leads: over a surrogate pair at once, and
    // without `keepAnchor` from a selection to its end on that side.
    qsizetype charStep(bool forward, bool keepAnchor) const;
    // Where a step to the previous or next word start leads; a line break is
    // a step of its own. `font` is the one the text is laid out in.
    qsizetype wordStep(bool forward, const QFont& font);
    // The word around `position`, or the character after it when it is in
    // none, as a double click selects it.
    std::pair<qsizetype, qsizetype> wordAround(qsizetype position) const;

    // The x the caret keeps while moving up and down through shorter lines;
    // negative when none is kept, and forgotten by any other move.
    qreal keptX() const { return keptX_; }
    void keepX(qreal x) { keptX_ = x; }
    void forgetX() { keptX_ = -1; }

private:
    TextLines& lines_;
    qsizetype position_ = 0;
    qsizetype anchor_ = 0;
    qreal keptX_ = -1;
};

} // namespace sveltra
