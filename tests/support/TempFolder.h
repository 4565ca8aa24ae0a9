// Test helpers for code that touches the file system: a temporary folder removed at the end
// of the test, environment variables set for a scope, and a sandbox that points HOME and
// every XDG variable the file layer reads into one temporary folder.
#pragma once

#include <optional>
#include <string>

namespace zvb::test
{

// A new, empty folder under the system's temporary folder, removed with all it holds.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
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
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Every folder the file layer can hand out points into one temporary folder:
// <tmp>/home, <tmp>/config, <tmp>/xdg-config, <tmp>/data, <tmp>/xdg-data, <tmp>/docs.
class XdgSandbox
{
public:
    XdgSandbox();

    const TempFolder& Root() const { return m_root; }
    std::string UserPrefs() const { return m_root.Sub("config"); }
    std::string LocalPrefs() const { return m_root.Sub("xdg-config"); }

private:
    TempFolder m_root;
    ScopedEnv m_home, m_config, m_configDirs, m_data, m_dataDirs, m_docs;
};

void WriteBytes(const std::string& path, const std::string& bytes);
// The whole file, or "" when it cannot be read.
std::string ReadBytes(const std::string& path);

} // namespace zvb::test
