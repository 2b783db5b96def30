/*
 * Connects the graphics layer and the main window in both directions. Calls from the graphics
 * arrive at FrontEndGraphics, whose window methods look up the loaded main window each time and do
 * nothing when there is none. Calls towards the graphics arrive at one GraphicsHooks object that
 * serves four roles and forwards to the plot functions or the shared plot::Graphics() state.
 * InstallGraphics must register both objects before either direction works.
 */
#include "screens/graphics_window.h"

#include "platform/qt/controls.h"
#include "plot/plot_mouse.h"
#include "plot/visual_restart.h"
#include "screens/front_end.h"
#include "screens/global_keys.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/warning_form.h"
#include "system/hooks.h"

namespace cordalis::screens {

namespace {

// The graphics operations behind the keys, the main window's plot presses, the program
// screen's VISUAL RESTART and the plot settings' reset.
class GraphicsHooks : public GraphicsKeyHooks,
                      public FrontEndHooks,
                      public ProgramScreenHooks,
                      public plot::PlotGraphicsHooks {
public:
    // The state is read afresh at each call, so GlobalKeyDown sees a mode change at the very next
    // key.
    bool GraphicsActive() const override { return plot::Graphics().GraphicsActive; }
    int16_t GraphicsMode() const override { return plot::Graphics().GraphicsMode; }
    // The plot:: qualifier is needed in these forwarders: a plain ShowGraphicsMenu(clear) would
    // find this member and call itself without end.
    void ShowGraphicsMenu(bool clear) override { plot::ShowGraphicsMenu(clear); }
    void GraphicsCommand(int16_t command) override { plot::GraphicsCommand(command); }
    void GraphicsCursor(int16_t action) override { plot::GraphicsCursor(action); }
    void RestartNavigate(int16_t action) override { plot::RestartNavigate(action); }
    void ShowMainMenu() override { plot::ShowMainMenu(); }
    void ClearVisualRestart() override { plot::ClearVisualRestart(); }

    void PlotBoxMouseDown(int16_t box, int16_t button, int16_t shift, float x, float y) override
    {
        plot::PlotBoxMouseDown(box, button, shift, x, y);
    }

    // Only the mode number is written; GraphicsActive and the menu panels are left as they are.
    void SetGraphicsMode(int16_t mode) override { plot::Graphics().GraphicsMode = mode; }
    void BeginGraphicsSelect(int16_t mode) override { plot::BeginGraphicsSelect(mode); }
    void BeginVisualRestart() override { plot::BeginVisualRestart(); }

    // Both fields go back together. Once GraphicsActive is false, GlobalKeyDown treats keys as
    // screen keys whatever the mode says. The panels of the window are not changed here.
    void ResetGraphicsState() override
    {
        plot::Graphics().GraphicsActive = false;
        plot::Graphics().GraphicsMode = plot::ModeMenu;
    }
};

// Both objects have static lifetime, so the addresses given to the hooks stay valid until the
// program ends.
FrontEndGraphics g_window;
GraphicsHooks g_hooks;

} // namespace

void FrontEndGraphics::ShowMenu(Menu menu)
{
    FrontEnd* main = MainWindow();
    if (!main) return;
    // The graphics are worked on the main window. When they are entered (F7 on any screen, the
    // program screen's VISUAL RESTART), or a graphics panel goes up while another screen holds
    // the keyboard, the window comes in front of the open screens, which would cover its menu
    // column, and takes the keyboard: without a window manager nobody else would move it, and
    // the keys would stay with the screen that was working before.
    const bool entering = menu != Menu::Main && (!main->MainButtonPanel->isHidden() || !main->isActiveWindow());
    platform::Panel3D* shown = menu == Menu::Main       ? main->MainButtonPanel
                               : menu == Menu::Graphics ? main->GraphicsButtonPanel
                                                        : main->PathButtonPanel;
    // One pass sets all three panels, so exactly one is left showing whatever was up before.
    for (platform::Panel3D* panel : {main->MainButtonPanel, main->GraphicsButtonPanel, main->PathButtonPanel})
        panel->setVisible(panel == shown);
    // On entering, the keyboard goes to the active slot's plot; otherwise the panel just shown
    // takes the focus.
    if (entering) main->TakeKeyboard();
    else shown->setFocus();
}

void FrontEndGraphics::SetTitle(const std::string& caption)
{
    if (FrontEnd* main = MainWindow()) main->TextPanel->SetCaption(caption);
}

void FrontEndGraphics::ShowTitle(bool visible)
{
    if (FrontEnd* main = MainWindow()) main->TextPanel->setVisible(visible);
}

void FrontEndGraphics::SetPrompt(const std::string& text)
{
    if (FrontEnd* main = MainWindow()) main->StatusPanel->SetCaption(text);
}

void FrontEndGraphics::SetPathButton(int16_t index, const std::string& caption, bool visible)
{
    FrontEnd* main = MainWindow();
    // Element 0 of PathButton is an unused null pointer and the array ends at 6, so an index
    // outside 1 to 6 must be turned away before it is dereferenced.
    if (!main || index < 1 || index > 6) return;
    main->PathButton[static_cast<size_t>(index)]->SetCaption(caption);
    main->PathButton[static_cast<size_t>(index)]->setVisible(visible);
}

void FrontEndGraphics::EnablePathButton(int16_t index, bool enabled)
{
    FrontEnd* main = MainWindow();
    if (main && index >= 1 && index <= 6) main->PathButton[static_cast<size_t>(index)]->setEnabled(enabled);
}

void FrontEndGraphics::SetSelectDefault(bool on)
{
    // Turning it off passes nullptr, so path button 6 does not remain the default after the select
    // mode.
    if (FrontEnd* main = MainWindow()) main->SetDefaultButton(on ? main->PathButton[6] : nullptr);
}

void FrontEndGraphics::EnableGraphicsButtons(bool enabled)
{
    FrontEnd* main = MainWindow();
    if (!main) return;
    for (size_t i = 1; i <= 4; ++i) main->GraphicsButton[i]->setEnabled(enabled);
    // The two check boxes are members of their own, outside the GraphicsButton array, so the loop
    // does not reach them.
    main->KerfButton->setEnabled(enabled);
    main->LimitsButton->setEnabled(enabled);
}

void FrontEndGraphics::SetShutdownButton(const std::string& caption, bool cancel)
{
    FrontEnd* main = MainWindow();
    if (!main) return;
    main->ShutdownButton->SetCaption(caption);
    // The caption and the cancel role change in one call; with cancel false the window is given no
    // cancel button.
    main->SetCancelButton(cancel ? main->ShutdownButton : nullptr);
}

void FrontEndGraphics::ShowProgramButtons(bool visible)
{
    if (FrontEnd* main = MainWindow())
        for (size_t n = 1; n <= 2; ++n) main->ProgramButton[n]->setVisible(visible);
}

void FrontEndGraphics::ShowPositionBox(bool visible)
{
    if (FrontEnd* main = MainWindow()) main->PositionBox->setVisible(visible);
}

void FrontEndGraphics::Refresh()
{
    // repaint() draws at once, where update() would wait for the event loop, so changed prompts
    // and panels appear even if the caller carries on working.
    if (FrontEnd* main = MainWindow()) main->repaint();
}

void FrontEndGraphics::SetFormsLocked(bool locked)
{
    // Here and in the next two methods screens:: selects the namespace function, since the plain
    // name would mean the member itself.
    screens::SetFormsLocked(locked);
}

void FrontEndGraphics::ReshowOpenForms()
{
    screens::ReshowOpenForms();
}

void FrontEndGraphics::ShowWarning(const std::string& text)
{
    // The interface returns nothing, so the operator's answer is left in Warning().WarningAnswer
    // for whoever needs it afterwards.
    Warning().WarningAnswer = screens::ShowWarning(text, 1, 1);
}

bool FrontEndGraphics::ShowRestartScreen()
{
    // The active form name changes only once the screen is up; on failure the former name stays
    // and the caller gets false.
    if (!ShowScreen("RestartForm")) return false;
    Conventions().ActiveFormName = "RestartForm";
    return true;
}

void InstallGraphics()
{
    // Each role is registered separately, although four of them share g_hooks. A role added here
    // also needs its line in UninstallGraphics.
    sys::InstallHook<plot::GraphicsWindow>(&g_window);
    sys::InstallHook<GraphicsKeyHooks>(&g_hooks);
    sys::InstallHook<FrontEndHooks>(&g_hooks);
    sys::InstallHook<ProgramScreenHooks>(&g_hooks);
    sys::InstallHook<plot::PlotGraphicsHooks>(&g_hooks);
}

void UninstallGraphics()
{
    sys::UninstallHook<plot::GraphicsWindow>(&g_window);
    sys::UninstallHook<GraphicsKeyHooks>(&g_hooks);
    sys::UninstallHook<FrontEndHooks>(&g_hooks);
    sys::UninstallHook<ProgramScreenHooks>(&g_hooks);
    sys::UninstallHook<plot::PlotGraphicsHooks>(&g_hooks);
}

} // namespace cordalis::screens
