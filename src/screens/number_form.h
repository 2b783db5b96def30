#pragma once
// The number pad: the on-screen entry of a number. OK hands back the value of the typed
// text evaluated as an arithmetic expression; CANCEL hands back the value passed in.
#include <array>
#include <cstdint>
#include <string>

#include "screens/pad_form.h"

namespace cordalis::screens {

class NumberForm : public PadForm {
    Q_OBJECT
public:
    NumberForm();

    std::array<platform::Panel3D*, 2> NumberPanel{};
    platform::TextBox* NumberBox = nullptr;
    // 0 to 9 the digits, 10 ".", 11 "+", 12 "-", 13 "*", 14 "/", 15 "(", 16 ")".
    std::array<platform::CommandButton*, 17> NumberButton{};

protected:
    void SetColours() override;
    std::string OkText(const std::string& boxText) override;
};

// Shows the number pad over the calling screen with the trimmed initial text and a key-filter
// mode, and returns the number of PadText afterwards: the value of the expression after OK
// (0 for an empty or invalid one), the number of the initial text after CANCEL.
double AskNumber(const std::string& initialText, int16_t mode);

} // namespace cordalis::screens
