#pragma once
// When a restart is refused, for the block restart and the visual restart alike.
#include <cstdint>

namespace cordalis::sys {

inline constexpr const char* RestartMachineBusyText = "\nCan Not Restart\n\nWhile Machine Is Running or In Error !";
// No block of the program for the controller to go on from: the block files cannot be read or
// do not agree.
inline constexpr const char* RestartNoBlockText = "\nCan Not Restart\n\nNo Block To Go On From !";

// Running, in error or with the warning bit set refuses a restart; feed hold alone does not.
inline bool RestartRefusedByMachine(bool running, bool error, int16_t warningBit)
{
    return running || error || warningBit != 0;
}

} // namespace cordalis::sys
