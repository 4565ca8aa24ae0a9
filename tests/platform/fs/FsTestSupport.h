#pragma once
// Test helpers for code that touches the file system: a temporary folder removed at
// the end of the test, and the XDG variables pointed at temporary folders.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zvb::test
{

class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zvbtest-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr)
            m_path = name.data();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Sub(const std::string& relative) const { return m_path + "/" + relative; }

private:
    std::string m_path;
};

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Every folder the layer can hand out points into one temporary folder:
// <tmp>/home, <tmp>/config, <tmp>/xdg-config, <tmp>/data, <tmp>/xdg-data, <tmp>/docs.
class XdgSandbox
{
public:
    XdgSandbox()
        : m_home("HOME", m_root.Sub("home")), m_config("XDG_CONFIG_HOME", m_root.Sub("config")),
          m_configDirs("XDG_CONFIG_DIRS", m_root.Sub("xdg-config") + ":/etc/xdg"),
          m_data("XDG_DATA_HOME", m_root.Sub("data")),
          m_dataDirs("XDG_DATA_DIRS", m_root.Sub("xdg-data") + ":/usr/share"),
          m_docs("XDG_DOCUMENTS_DIR", m_root.Sub("docs"))
    {
        std::filesystem::create_directories(m_root.Sub("home"));
    }

    const TempFolder& Root() const { return m_root; }
    std::string UserPrefs() const { return m_root.Sub("config"); }
    std::string LocalPrefs() const { return m_root.Sub("xdg-config"); }

private:
    TempFolder m_root;
    ScopedEnv m_home, m_config, m_configDirs, m_data, m_dataDirs, m_docs;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zvb::test
