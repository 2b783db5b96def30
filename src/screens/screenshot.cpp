/*
 * Reads the environment, waits on a single-shot timer, then saves the window as a PNG and ends the
 * system, even when saving failed.
 */
#include "screens/screenshot.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "platform/qt/controls.h"
#include "system/qt/shutdown.h"

namespace cordalis::screens {

bool SaveScreenshot(QWidget* window, const std::string& path)
{
    if (!window || path.empty()) return false;
    return window->grab().toImage().save(QString::fromLocal8Bit(path.c_str()), "PNG");
}

void ArmScreenshot(QWidget* window)
{
    const char* path = std::getenv(ScreenshotVariable);
    if (!path || !*path) return;
    int32_t delay = ScreenshotDefaultDelay;
    if (const char* text = std::getenv(ScreenshotDelayVariable)) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        // The whole text must be a number from 0 to 600000: "1500" is accepted, while "1500ms",
        // "-5" and an empty text keep the default.
        if (end != text && *end == '\0' && value >= 0 && value <= 600000) delay = static_cast<int32_t>(value);
    }
    const std::string file = path;
    QPointer<QWidget> target(window);
    // The window is the timer's context, so Qt drops the callback if the window is destroyed
    // first.
    QTimer::singleShot(delay, window, [target, file] {
        if (!target) return;
        if (!SaveScreenshot(target, file)) std::fprintf(stderr, "cordalis: screenshot %s not written\n", file.c_str());
        sys::ShutdownSystem(false);
    });
}

} // namespace cordalis::screens
