/*
 * Gathers one line per recovery note the round reports, skipping notes that carry a passed-over
 * entry, and shows all gathered lines together in a single box when the object is destroyed.
 */
#include "window/RecoveryNotesBox.h"

#include "files/PlatformErrors.h"

#include <utility>

namespace sveltra {

RecoveryNotesBox::RecoveryNotesBox(std::function<void(const std::string& text)> show)
    : show_(std::move(show)), round_([this](const RecoveryNote& note) {
          // What was passed over concerns no file of the user's.
          if (!note.passedOver.empty())
              return;
          if (!notes_.empty())
              notes_ += '\n';
          notes_ += RecoveryText(note.path, note.copy);
      })
{
}

RecoveryNotesBox::~RecoveryNotesBox()
{
    if (notes_.empty())
        return;
    // An exception leaving a destructor would end the program, so a failing box is ignored.
    try {
        show_(notes_);
    } catch (...) {
    }
}

} // namespace sveltra
