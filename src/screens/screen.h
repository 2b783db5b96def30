#pragma once
// The skeleton every screen follows: it paints itself from the colour scheme when it loads,
// shows its title and body panels and names itself the working screen in its opening step,
// gives up that name when it closes, moves by its title panel, and routes its keys: the
// system-wide keys of its hand-off set to GlobalKeyDown first, then its own keys, then the
// underlined letters of its buttons, then Enter and Escape through its default and cancel
// buttons.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/qt/controls.h"
#include "platform/qt/form.h"

namespace cordalis::screens {

// Which keys a screen hands to GlobalKeyDown unchanged.
enum class HandOff {
    None,            // the message box, the pads, the shut-down dialog, the splash
    AllKeys,         // the main window
    KF1ToF12,        // K and F1 to F12
    KF1ToF9F12,      // K, F1 to F9 and F12
    KF2ToF9F12,      // K, F2 to F9 and F12
    KProgramScreens, // K, F2, F3, F4, F6, F7, F9 and F12
    F2F9,            // F2 and F9
    F1ToF12,         // F1 to F12 (K is the screen's own key)
};
bool HandsOver(HandOff set, int16_t keyCode);

struct ScreenTraits {
    HandOff handOff = HandOff::KF1ToF12;
    bool draggable = true;           // the title panel moves the screen
    bool namesItself = true;         // the opening step sets ActiveFormName to the screen's name
    bool givesUpName = true;         // closing clears ActiveFormName when it names this screen
    bool hotLetters = true;          // a button's underlined letter clicks it
    bool discardTypedCharacters = false;
};

// The traits of a screen of the system by its name, as the screen conventions give them: its
// hand-off set, whether it can be dragged, names itself when it opens and gives the name up
// when it closes, whether its letters are hot keys and whether it discards typed characters.
// A name the conventions do not list gets the defaults of ScreenTraits.
ScreenTraits StandardTraits(const std::string& name);

class Screen : public platform::Form {
    Q_OBJECT
public:
    // A screen of the system, with the traits the conventions give its name.
    explicit Screen(const std::string& name);
    Screen(const std::string& name, const ScreenTraits& traits);

    const ScreenTraits& Traits() const { return traits_; }

protected:
    // Makes the two-element panel array of the screen (element 0 the title, element 1 the
    // body), named "<arrayName>(0)" and "<arrayName>(1)", both hidden until the opening step.
    std::array<platform::Panel3D*, 2> MakePanels(const std::string& arrayName, const std::string& title,
                                                 const QRect& titleRect, const QRect& bodyRect);
    // A command button named "<name>" at a place of the screen's body (or any parent).
    platform::CommandButton* MakeButton(QWidget* parent, const std::string& name, const std::string& caption,
                                        const QRect& rect);
    // A read-out never keeps the focus: when `readout` receives it, `before` runs (it may
    // clear a list's selection) and the focus goes on to `target` when that is enabled and
    // showing (it, every container it sits in and the screen are visible).
    void HandFocusOn(QWidget* readout, QWidget* target, std::function<void()> before = {});

    // The load handler: the colour set-up.
    void FormLoad() override;
    // The colour set-up; a screen paints the controls whose roles differ after the common one.
    virtual void SetColours();

    // The opening step: names the screen, shows its panels (unless the screen shows them
    // itself), then Open().
    void OpeningStep() override;
    // False for a screen that may refuse in its opening: it shows its panels itself, with
    // ShowPanels(), once it goes on, so a refusal never flashes them up.
    virtual bool PanelsAtOpening() const { return true; }
    void ShowPanels();
    // What the screen does beyond that when it opens (fill values, give a control the focus).
    virtual void Open() {}
    // The closing handler: gives up ActiveFormName, then Closing().
    void FormUnload() override;
    virtual void Closing() {}

    bool FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text) override;
    // The screen's own keys (arrows, digits of numbered buttons, ...), tested after the
    // hand-off keys and before the underlined letters. True when handled.
    virtual bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers);

private:
    bool ClickHotLetter(int16_t keyCode);

    ScreenTraits traits_;
};

} // namespace cordalis::screens
