#pragma once
// The main window's side of the graphics modes: the graphics layer sets the menu panels,
// titles, prompts and captions through it, and the key hooks, the main window's press on a
// plot box and the program screen's VISUAL RESTART reach the graphics operations through the
// hooks installed here.
#include "plot/graphics_modes.h"

namespace cordalis::screens {

class FrontEndGraphics : public plot::GraphicsWindow {
public:
    void ShowMenu(Menu menu) override;
    void SetTitle(const std::string& caption) override;
    void ShowTitle(bool visible) override;
    void SetPrompt(const std::string& text) override;
    void SetPathButton(int16_t index, const std::string& caption, bool visible) override;
    void EnablePathButton(int16_t index, bool enabled) override;
    void SetSelectDefault(bool on) override;
    void EnableGraphicsButtons(bool enabled) override;
    void SetShutdownButton(const std::string& caption, bool cancel) override;
    void ShowProgramButtons(bool visible) override;
    void ShowPositionBox(bool visible) override;
    void Refresh() override;
    void SetFormsLocked(bool locked) override;
    void ReshowOpenForms() override;
    void ShowWarning(const std::string& text) override;
    bool ShowRestartScreen() override;
};

// Installs the graphics window and the graphics hooks of the keys, the main window, the
// program screen and the plot settings; UninstallGraphics takes them back.
void InstallGraphics();
void UninstallGraphics();

} // namespace cordalis::screens
