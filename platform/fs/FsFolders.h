#pragma once
// The per-user and machine-wide folders of the system, on the XDG base directories.
//
//   user Preferences              $XDG_CONFIG_HOME          (default ~/.config)
//   local Preferences             first of $XDG_CONFIG_DIRS (default /etc/xdg)
//   user Application Support      $XDG_DATA_HOME            (default ~/.local/share)
//   local Application Support     first of $XDG_DATA_DIRS   (default /usr/local/share)
//   user Documents                $XDG_DOCUMENTS_DIR        (default ~/Documents)
//
// Empty and relative values count as unset. ~ is $HOME (or the password entry's home
// folder). The local domain has no Documents folder. Call from the main thread (the
// environment is read at each call).

#include "platform/fs/FsError.h"

#include <string>

namespace zvb::fs
{

enum class FsDomain
{
    User,
    Local,
};

enum class FsFolderKind
{
    Preferences,
    ApplicationSupport,
    Documents,
};

// The folder's absolute POSIX path (without a trailing '/'). With create, a missing
// folder is made with its missing parents (0755). Gives the not-found code when the
// folder is missing (or the domain has none), a creation failure's code, or the
// not-a-folder code when a file stands there.
FsResult FindFolder(FsDomain domain, FsFolderKind kind, bool create, std::string& posixFolder);

// Makes the folder and every missing parent (0755); 0 when it exists already.
FsResult CreateFolderPath(const std::string& posixFolder);

} // namespace zvb::fs
