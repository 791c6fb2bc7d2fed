#pragma once

namespace sveltra {

// The five clean-up actions, applied in this order when set.
// The defaults are the ticks of the main window's check boxes at start.
//
// The fields keep the names of the window's check boxes, which the window
// (TForm1::CheckedActions) and the tests use. Everywhere else in the
// optimizer, and on the command line (--actions), an action goes by its word:
//
//   field     check box        word
//   Probels   CBox_Probels     trim
//   Probels2  CBox_Probels2    spaces
//   Comments  CBox_Comments    comments
//   Empty     CBox_Empty       empty
//   Return    CBox_Return      join
struct ActionFlags {
    bool Probels = true;   // trim: leading and trailing bytes up to 0x20 of every line
    bool Probels2 = true;  // spaces: tabs to spaces, runs of spaces to one
    bool Comments = true;  // comments: delete <!-- --> comments
    bool Empty = true;     // empty: delete empty lines
    bool Return = false;   // join: all lines into one

    static ActionFlags none() { return {false, false, false, false, false}; }
    static ActionFlags all() { return {true, true, true, true, true}; }
    bool operator==(const ActionFlags&) const = default;
};

} // namespace sveltra
