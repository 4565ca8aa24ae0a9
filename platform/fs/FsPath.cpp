/*
 * Converts between colon paths and POSIX paths by splitting at one separator and swapping ':' and
 * '/' inside the names. ColonToPosix checks each component through ColonNameToPosix and refuses
 * the whole path if one fails, while PosixToColon normalizes instead of refusing.
 */
#include "platform/fs/FsPath.h"

#include <vector>

namespace zvb::fs
{

bool ColonNameToPosix(std::string_view name, std::string& posixName)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    posixName.assign(name);
    for (char& c : posixName)
        if (c == '/')
            c = ':';
    return true;
}

bool ColonToPosix(std::string_view colonPath, std::string& posix)
{
    if (colonPath.empty())
        return false;
    std::string out;
    out.reserve(colonPath.size() + 1);
    std::string name;
    std::size_t start = 0;
    // The test is <= so that the empty component after a final ':' is seen: "a:" splits into "a"
    // and "", and is refused.
    while (start <= colonPath.size())
    {
        std::size_t end = colonPath.find(':', start);
        if (end == std::string_view::npos)
            end = colonPath.size();
        if (!ColonNameToPosix(colonPath.substr(start, end - start), name))
            return false;
        out += '/';
        out += name;
        start = end + 1;
    }
    // Assigned only after all components have passed, which keeps posix unchanged on failure.
    posix = std::move(out);
    return true;
}

std::string PosixToColon(std::string_view posixPath)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= posixPath.size())
    {
        std::size_t end = posixPath.find('/', start);
        if (end == std::string_view::npos)
            end = posixPath.size();
        std::string_view part = posixPath.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            // At the root there is nothing to remove, so "/../a" gives "a". As a fuller example,
            // "/a/./b/../c:d" gives "a:c/d".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        std::string name(part);
        for (char& c : name)
            if (c == ':')
                c = '/';
        parts.push_back(std::move(name));
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (i != 0)
            out += ':';
        out += parts[i];
    }
    return out;
}

} // namespace zvb::fs
