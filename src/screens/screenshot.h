#pragma once
// A picture of the running main window for the documentation and for maintainers: when the
// environment variable CORDALIS_SCREENSHOT names a file, the main window saves itself there as
// a PNG a while after it has opened (CORDALIS_SCREENSHOT_DELAY_MS, default 2000, so that the
// poll has filled the read-out), and the system then ends in its orderly way without powering
// anything off. Without the variable nothing happens.
#include <cstdint>
#include <string>

class QWidget;

namespace cordalis::screens {

inline constexpr const char* ScreenshotVariable = "CORDALIS_SCREENSHOT";
inline constexpr const char* ScreenshotDelayVariable = "CORDALIS_SCREENSHOT_DELAY_MS";
inline constexpr int32_t ScreenshotDefaultDelay = 2000;

// Saves the window as a PNG; false when the file cannot be written.
bool SaveScreenshot(QWidget* window, const std::string& path);

// Arms the screenshot of the window when CORDALIS_SCREENSHOT is set.
void ArmScreenshot(QWidget* window);

} // namespace cordalis::screens
