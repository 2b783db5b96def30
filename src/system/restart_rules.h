#pragma once
// When the machine state refuses a restart, for the block restart and the visual restart alike.
#include <cstdint>

namespace cordalis::sys {

inline constexpr const char* RestartMachineBusyText = "\nCan Not Restart\n\nWhile Machine Is Running or In Error !";

// Running, in error or with the warning bit set refuses a restart; feed hold alone does not.
inline bool RestartRefusedByMachine(bool running, bool error, int16_t warningBit)
{
    return running || error || warningBit != 0;
}

} // namespace cordalis::sys
