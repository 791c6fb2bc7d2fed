#pragma once

namespace sveltra {

// The five clean-up actions, applied in this order when set.
// The defaults are the ticks of the main window's check boxes at start.
struct ActionFlags {
    bool Probels = true;   // trim every line
    bool Probels2 = true;  // tabs to spaces, runs of spaces to one
    bool Comments = true;  // delete <!-- --> comments
    bool Empty = true;     // delete empty lines
    bool Return = false;   // join all lines into one

    static ActionFlags none() { return {false, false, false, false, false}; }
    static ActionFlags all() { return {true, true, true, true, true}; }
    bool operator==(const ActionFlags&) const = default;
};

} // namespace sveltra
