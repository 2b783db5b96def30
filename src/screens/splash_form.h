#pragma once
// The splash screen: it covers the screen area while start-up reads its settings and opens the
// controller link. Start-up's splash timer (interval 4000 ms) keeps it up at least that long:
// each tick sets SplashTimeUp, on which start-up waits before it shows the main window, whose
// opening step unloads the splash. The screen takes no keys and cannot be moved.
#include "screens/screen.h"

namespace cordalis::platform {
class IntervalTimer;
}

namespace cordalis::screens {

inline constexpr const char* SplashCaption = "D.V.K.";
inline constexpr const char* SplashVersion = "RX710 - TRIO";

class SplashForm : public Screen {
    Q_OBJECT
public:
    SplashForm();

    platform::Panel3D* SplashPanel = nullptr;
    platform::Panel3D* TitlePanel = nullptr;
    platform::Panel3D* VersionPanel = nullptr;

    // The splash timer. Start-up owns it (start-up runs without widgets in tests) and sets its
    // interval and starts it before the splash is shown; nullptr before that.
    platform::IntervalTimer* Timer() const;

protected:
    void SetColours() override;
    bool FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text) override;
};

// Shows the splash screen (registered as "SplashForm") without waiting for it.
void ShowSplashScreen();

} // namespace cordalis::screens
