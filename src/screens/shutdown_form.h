#pragma once
// The shut-down dialog: "SHUT DOWN ?" with three ways out. OK ends the system and powers the
// machine off, SERVICE ends the system and starts the service program of Service.cfg, CANCEL
// returns to work. Modal and fixed in place; O, S, C, Enter (OK) and Escape (CANCEL) are its
// only keys.
#include <array>

#include "screens/screen.h"

class QLabel;

namespace cordalis::screens {

class WarningPicture;

inline constexpr const char* ShutdownQuestion = "SHUT DOWN ?";
inline constexpr const char* ShuttingDownText = "SHUTTING DOWN !";

class ShutdownForm : public Screen {
    Q_OBJECT
public:
    ShutdownForm();

    std::array<platform::Panel3D*, 2> ShutdownPanel{};
    std::array<WarningPicture*, 3> QuestionImage{};   // elements 1 and 2
    QLabel* ShutdownLabel = nullptr;
    platform::CommandButton* ShutdownButton = nullptr;   // OK
    platform::CommandButton* ServiceButton = nullptr;
    platform::CommandButton* CancelButton = nullptr;

protected:
    void SetColours() override;
    void Open() override;
    bool FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text) override;

private:
    // The label announces the end before the orderly end runs.
    void AnnounceEnd();
};

} // namespace cordalis::screens
