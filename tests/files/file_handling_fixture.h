#pragma once
// The file handling screens and operations on a temporary installation: an installation root
// and a programs root with program directories, a message box that answers from a script and
// records what it was shown, and every module state reset around each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/file_handle_form.h"
#include "files/file_operations.h"
#include "files/base/program_handover.h"
#include "files/base/program_lists.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "support/test_dir.h"
#include "system/paths.h"
#include "system/program_slots.h"
#include "system/screen_services.h"
#include "files/base/library.h"
#include "files/library.h"
#include "platform/library.h"
#include "system/library.h"

namespace cordalis::test {

// A message box that answers each question from a script, CANCEL once the script has run
// out (so that a test never confirms by accident), and records every text it shows.
class ScriptedScreens : public sys::MessageBoxService {
public:
    std::vector<std::string> texts;
    std::vector<int16_t> sets;
    std::deque<bool> answers;
    std::function<void()> whileShowing;

    bool ShowWarning(const std::string& text, int16_t buttons, int16_t icon) override
    {
        texts.push_back(text);
        sets.push_back(buttons);
        EXPECT_EQ(icon, sys::IconWarning);
        if (whileShowing) whileShowing();
        if (buttons == sys::ButtonsOk) return true;
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class FileHandlingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Reset();
        sys::InstallHook<sys::MessageBoxService>(&box);
        root = dir.path() + "root/";
        programs = dir.path() + "programs/";
        std::filesystem::create_directories(root + "Service");
        for (const char* sub : {"JOBS", "PROGS", "TEST"}) std::filesystem::create_directories(programs + sub);
        sys::SetInstallRoot(root);
        sys::PathState& paths = sys::Paths();
        paths.DataRoot = programs;
        paths.DataSubDir = "PROGS";
        paths.DataDir = programs + "PROGS/";
    }

    void TearDown() override
    {
        sys::UninstallHook<sys::MessageBoxService>(&box);
        Reset();
    }

    static void Reset()
    {
        files::ResetLibrary();
        files::ResetBaseLibrary();
        sys::ResetBaseLibrary();
        platform::ResetBaseLibrary();
    }

    // Writes a file under the programs root ("JOBS/A.prg").
    void Put(const std::string& relative, const std::string& bytes) const { WriteBytes(programs + relative, bytes); }
    std::string Get(const std::string& relative) const { return ReadBytes(programs + relative); }
    bool Has(const std::string& relative) const
    {
        return std::filesystem::exists(std::filesystem::symlink_status(programs + relative));
    }
    // Every entry of a directory under the programs root, hidden ones included, sorted.
    std::vector<std::string> Listing(const std::string& relative) const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(programs + relative))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Answers for the questions to come, in order: true OK, false CANCEL.
    void Answer(std::initializer_list<bool> answers) { box.answers.assign(answers.begin(), answers.end()); }

    TempDir dir;
    ScriptedScreens box;
    std::string root, programs;
};

} // namespace cordalis::test
