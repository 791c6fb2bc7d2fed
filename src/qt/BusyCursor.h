#pragma once
// The busy pointer over every window of the program for as long as an
// object of this class lives, however the scope is left.

namespace sveltra {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace sveltra
