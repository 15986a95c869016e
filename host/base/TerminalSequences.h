#pragma once

// What gives a terminal back after a program took it (raw, on its alternate screen with the
// cursor hidden and its title saved): colours reset, cursor shown, main screen, title back.
inline constexpr char terminalLeaveSequence[] = "\x1b[0m\x1b[?25h\x1b[?1049l\x1b[23;0t";
// Cancels an escape sequence or image broken off midway, so that what follows is read afresh.
inline constexpr char terminalCancelSequence[] = "\x18";
