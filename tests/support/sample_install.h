#pragma once
// The sample installation of examples/ copied for a test.
#include <string>

namespace cordalis::test {

struct SampleInstallation {
    std::string root;       // the installation root, ending in "/"
    std::string programs;   // the programs root, ending in "/"
};

// Copies examples/root and examples/programs to root/ and programs/ under `into` (ending in
// "/"), writes Control.cfg from its template with the two roots and Ports.cfg with COM1 on
// `linkDevice`, and removes the templates.
SampleInstallation CopySampleInstallation(const std::string& into, const std::string& linkDevice);

} // namespace cordalis::test
