/*
 * Creates and removes temporary folders, swaps environment variables for a scope and reads or
 * writes whole files as bytes. Each object undoes its change in its destructor, and XdgSandbox
 * combines them.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace zvb::test
{

TempFolder::TempFolder()
{
    const std::string pattern = (std::filesystem::temp_directory_path() / "zvbtest-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
    // copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    m_path = name.data();
}

TempFolder::~TempFolder()
{
    // The error_code overload reports a failed removal without throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name)
{
    // Copied before the variable changes, as that may invalidate the pointer. An empty m_old means
    // it was unset.
    if (const char* old = std::getenv(name))
        m_old = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

// m_root is declared first, so it exists before the variables use its path and is removed after
// they are restored.
XdgSandbox::XdgSandbox()
    : m_home("HOME", m_root.Sub("home")), m_config("XDG_CONFIG_HOME", m_root.Sub("config")),
      m_configDirs("XDG_CONFIG_DIRS", m_root.Sub("xdg-config") + ":/etc/xdg"),
      m_data("XDG_DATA_HOME", m_root.Sub("data")),
      m_dataDirs("XDG_DATA_DIRS", m_root.Sub("xdg-data") + ":/usr/share"),
      m_docs("XDG_DOCUMENTS_DIR", m_root.Sub("docs"))
{
    std::filesystem::create_directories(m_root.Sub("home"));
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zvb::test
