#pragma once
// The application title, set once at start-up: the taskbar's text, the
// caption of every message box and error box, and the subject of the help
// window's mail link. (The main window's caption and the help window's name
// line hold the same text in their window definitions.)

#include <string_view>

namespace sveltra {

inline constexpr std::string_view kApplicationTitle = "Sveltra  ver 1.1";

} // namespace sveltra
