#pragma once
// The key pad: the on-screen entry of a text (a program or directory name, a program line).
// OK hands back the edited text trimmed; CANCEL hands back the text passed in, trimmed.
#include <array>
#include <cstdint>
#include <string>

#include "screens/pad_form.h"

namespace cordalis::screens {

class KeyboardForm : public PadForm {
    Q_OBJECT
public:
    KeyboardForm();

    std::array<platform::Panel3D*, 2> KeyboardPanel{};
    platform::TextBox* KeyboardBox = nullptr;
    // 0 to 9 the digits, 10 to 35 "A" to "Z", 36 SPACE, 37 to 46 + - = % ( ) . ! & #.
    std::array<platform::CommandButton*, 47> KeyButton{};
    // CAPS LOCK: ticked, the letter keys give capitals.
    platform::CommandButton* ShiftButton = nullptr;

protected:
    void SetColours() override;
    void Open() override;
    std::string OkText(const std::string& boxText) override;

private:
    char KeyCharacter(int index) const;
};

// Shows the key pad with the trimmed initial text and a key-filter mode and returns the edited
// text, trimmed, after OK, or the initial text, trimmed, after CANCEL.
std::string AskText(const std::string& initialText, int16_t mode);

} // namespace cordalis::screens
