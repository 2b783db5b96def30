/*
 * Creates a uniquely named scratch directory that lasts as long as its object, and reads and
 * writes whole files as raw bytes.
 */
#include "support/test_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace cordalis::test {

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "cordalis-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so templ then holds the real name.
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("cannot create a temporary directory");
    path_ = templ + "/";
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace cordalis::test
