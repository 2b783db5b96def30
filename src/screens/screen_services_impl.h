#pragma once
// The screens' side of the services that the GUI-free code calls: the message box, screen
// locking, screen visibility, the beep, the lock flag, the controls that the refreshers write,
// the main window's MESSAGES and slot buttons and plot boxes, the live trace and the busy
// pointer.
#include "system/screen_services.h"

class QWidget;

namespace cordalis::screens {

class ScreensServices : public sys::ScreenServices {
public:
    bool ShowWarning(const std::string& text, int16_t buttons, int16_t icon) override;
    void LockForms(bool lock, const std::string& keepName) override;
    bool IsFormVisible(const std::string& formName) const override;
    void Beep() override;
    bool FormsLocked() const override;

    void SetMessageLine(int16_t line, const std::string& text, const std::string& backColour,
                        const std::string& textColour) override;
    bool MessageButtonHasBackColour(const std::string& backColour) const override;
    void SetMessageButtonColours(const std::string& backColour, const std::string& textColour) override;

    void SetProgramButtonCaption(int16_t slot, const std::string& caption) override;
    void RedrawPlot(int16_t slot) override;
    void ReleaseBlockFiles(int16_t slot) override;
    void SetBusyPointer(bool busy) override;
    void ShowPlotBox(int16_t slot) override;
    void PressProgramButton(int16_t slot) override;
    bool GraphicsActive() const override;
    int16_t GraphicsMode() const override;

    void SetControlText(const std::string& form, const std::string& control, int16_t index,
                        const std::string& text) override;
    std::string ControlText(const std::string& form, const std::string& control, int16_t index) const override;
    void SetControlColours(const std::string& form, const std::string& control, int16_t index,
                           const std::string& backColour, const std::string& textColour) override;
    void SetControlVisible(const std::string& form, const std::string& control, int16_t index,
                           bool visible) override;
    void SetControlValue(const std::string& form, const std::string& control, int16_t index,
                         int16_t value) override;

    TrailSettings PlotTrailSettings() const override;
    bool HeadIconVisible(int16_t box) const override;
    void ShowHeadIcon(int16_t box, float x, float y, bool show) override;
    void SetHeadIconLook(int16_t box, int16_t figureKind, const std::string& colour) override;
    void DrawRealTimeLine(int16_t box, float x1, float y1, float x2, float y2, const std::string& colour,
                          int16_t style, int16_t width) override;

private:
    bool busy_ = false;
};

// Installs the screens' services for the GUI-free code (start-up does this once the
// application object exists); UninstallScreenServices puts the do-nothing default back.
void InstallScreenServices();
void UninstallScreenServices();

// The control that the services write, by screen, control name and index (0 for a control
// that is not an array): the child named "Control(index)" (or "Control", else "Control(0)",
// for index 0) of the loaded screen; nullptr when the screen is not loaded or has no such
// control.
QWidget* FindControl(const std::string& form, const std::string& control, int16_t index);

} // namespace cordalis::screens
