#pragma once
// An installation root in a temporary directory, with the working directories that the
// settings and slot readers use, and the module state of those readers reset around each
// test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_dir.h"
#include "system/machine_messages.h"
#include "system/machine_settings.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/screen_services.h"
#include "system/library.h"

namespace cordalis::test {

class InstallRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAll();
        sys::SetInstallRoot(dir.path());
        sys::Paths().DataRoot = dir.path() + "Programs/";
        for (const char* sub : {"Data", "Messages", "Messages/Help", "Service", "Settings", "Programs"})
            std::filesystem::create_directories(dir.path() + sub);
    }

    void TearDown() override { ResetAll(); }

    static void ResetAll()
    {
        sys::SetScreens(nullptr);
        sys::ResetBaseLibrary();
    }

    // Writes a file under the root: the lines joined by CR LF, with a final CR LF unless
    // `finalLineEnd` is false.
    void WriteLines(const std::string& relative, const std::vector<std::string>& lines, bool finalLineEnd = true)
    {
        std::string bytes;
        for (size_t i = 0; i < lines.size(); ++i) {
            bytes += lines[i];
            if (i + 1 < lines.size() || finalLineEnd) bytes += "\r\n";
        }
        WriteBytes(dir.file(relative), bytes);
    }

    std::string Read(const std::string& relative) const { return ReadBytes(dir.file(relative)); }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(dir.file(relative)); }

    TempDir dir;
};

} // namespace cordalis::test
