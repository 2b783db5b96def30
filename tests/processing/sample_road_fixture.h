#pragma once
// A copy of the sample installation of examples/ (installation root and programs root), started
// as far as the processing road needs: the paths, the working directories, the machine settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "processing/interpreter_state.h"
#include "support/sample_install.h"
#include "support/test_dir.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"

namespace cordalis::test {

class SampleRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        install_ = CopySampleInstallation(dir_.path(), "/dev/null");
        sys::SetInstallRoot(Root());
        sys::Paths().DataRoot = Programs();
        for (const char* dir : {"Service", "Subs", "Subs/One", "Subs/Two"})
            std::filesystem::create_directories(Root() + dir);
        ASSERT_TRUE(sys::LoadMachineSettings().ok());
    }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        processing::ResetInterpreter();
        sys::ResetProgramSlots();
        sys::ResetMachineState();
        sys::ResetPaths();
    }

    std::string Root() const { return install_.root; }
    std::string Programs() const { return install_.programs; }
    std::string Base(int slot) const { return Root() + "Actvprg" + std::to_string(slot) + "."; }

    TempDir dir_;
    SampleInstallation install_;
};

} // namespace cordalis::test
