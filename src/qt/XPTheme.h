#pragma once

namespace sveltra {

// Picks the visual style for every window; call once, after the application
// object exists and before the first window is created.
void InitVisualStyle();

} // namespace sveltra
