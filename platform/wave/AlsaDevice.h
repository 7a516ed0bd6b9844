#pragma once
// What capture and play-back share of ALSA: the device they open and where its messages go.
namespace platform::detail {

inline constexpr const char* AlsaDeviceName = "default";

// ALSA's own complaints (no card, no configuration) go to the debug output, not to stderr.
void QuietAlsa();

}  // namespace platform::detail
