/*
 * Builds a test's own copy of the example installation: both trees are copied first, then the
 * configuration that depends on where the copy lies is written into it.
 */
#include "support/sample_install.h"

#include <filesystem>

#include "support/test_dir.h"

namespace cordalis::test {

SampleInstallation CopySampleInstallation(const std::string& into, const std::string& linkDevice)
{
    namespace fs = std::filesystem;
    const std::string examples = std::string(CORDALIS_SOURCE_DIR) + "/examples/";
    SampleInstallation install{into + "root/", into + "programs/"};
    fs::copy(examples + "root", install.root, fs::copy_options::recursive);
    fs::copy(examples + "programs", install.programs, fs::copy_options::recursive);
    std::string control = ReadBytes(install.root + "Control.cfg.in");
    // A root may be named more than once, so the search starts again until no placeholder is left.
    // With `into` as "/t/", @ROOT@ becomes "/t/root/".
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"@ROOT@", install.root},
                                   {"@PROGRAMS@", install.programs}})
        for (size_t at; (at = control.find(from)) != std::string::npos;) control.replace(at, from.size(), to);
    WriteBytes(install.root + "Control.cfg", control);
    WriteBytes(install.root + "Ports.cfg", "COM1 : " + linkDevice + "\r\nCOM2 : /dev/ttyS1\r\n");
    fs::remove(install.root + "Control.cfg.in");
    fs::remove(install.root + "Ports.cfg.in");
    return install;
}

} // namespace cordalis::test
