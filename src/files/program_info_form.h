#pragma once
// PROGRAM INFORMATION (SetupForm): material, sheet size, job statistics and run time of the
// program in the active slot. BATCH (BatchForm): the slot's batch counters, viewed (the poll
// keeps them current) or edited and then stored with the slot and sent to the controller.
#include <array>

#include "screens/screen.h"
#include "system/program_slots.h"

namespace cordalis::files {

class SetupForm : public screens::Screen {
    Q_OBJECT
public:
    SetupForm();

    std::array<platform::Panel3D*, 2> SetupPanel{};
    platform::Frame3D* SheetFrame = nullptr;
    platform::Frame3D* StatsFrame = nullptr;
    platform::Frame3D* TimeFrame = nullptr;
    std::array<platform::Label*, 3> SheetLabel{};   // 1 and 2
    platform::Readout* MaterialDescription = nullptr;
    std::array<platform::Label*, 3> SizeLabel{};    // 1 and 2
    std::array<platform::Readout*, 3> SheetSize{};  // 1 and 2
    std::array<platform::Label*, 3> StatsLabel{};   // 1 and 2
    platform::Label* TimeLabel = nullptr;
    platform::Readout* TimeBox = nullptr;
    platform::CommandButton* ExitButton = nullptr;

protected:
    void Open() override;
    bool ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers) override;
};

class BatchForm : public screens::Screen {
    Q_OBJECT
public:
    BatchForm();

    std::array<platform::Panel3D*, 2> BatchPanel{};
    std::array<platform::Label*, 6> BatchLabel{};     // 1 to 5
    std::array<platform::Readout*, 6> BatchBox{};     // 1 to 5
    platform::CommandButton* SetButton = nullptr;
    platform::CommandButton* ClearButton = nullptr;
    platform::CommandButton* ExitButton = nullptr;

    bool Editing() const;

protected:
    void Open() override;
    bool FormKeyDown(int16_t keyCode, Qt::KeyboardModifiers modifiers, const QString& text) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetButton_Click();
    void ClearButton_Click();
    void BatchBox_Click(int index);
    void ViewMode();
    void Show(const sys::BatchCounters& counters);
};

// Registers SetupForm and BatchForm with the screen registry.
void RegisterProgramInfoScreens();

} // namespace cordalis::files
