#pragma once
// Helpers for tests of the preferences store: a store made and initialised through its
// factory, memory streams from and to byte strings, and a comma-decimal locale.

#include "common/CommonMemStream.h"
#include "common/registry/KVRegistry.h"
#include "tests/platform/fs/FsTestSupport.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace zvb::test
{

// A store holding one reference, initialised.
class Store
{
public:
    Store()
    {
        void* face = nullptr;
        EXPECT_EQ(KVRegistry::CreateInstance(nullptr, IID_IKVRegistry, &face), kCommonOK);
        m_registry = static_cast<IKVRegistry*>(face);
        EXPECT_EQ(m_registry->QueryInterface(IID_IKVRegistryAccess, &face), kCommonOK);
        m_access = static_cast<IKVRegistryAccess*>(face);
        m_access->Release();
        EXPECT_EQ(m_access->Init(), kCommonOK);
    }
    ~Store() { m_registry->Release(); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    IKVRegistry* operator->() const { return m_registry; }
    IKVRegistry* Registry() const { return m_registry; }
    IKVRegistryAccess* Access() const { return m_access; }
    KVRegistry* Impl() const { return dynamic_cast<KVRegistry*>(m_registry); }

    // Creates each folder of a '/' path in turn, the last with type; its handle.
    REGHandle Make(const std::string& path, CommonFourCC type, REGHandle parent = kREGUserRoot)
    {
        REGHandle key = 0;
        size_t at = 0;
        for (;;)
        {
            size_t cut = path.find('/', at);
            bool last = cut == std::string::npos;
            std::string prefix = last ? path : path.substr(0, cut);
            EXPECT_EQ(m_registry->CreateKey(parent, prefix.c_str(), last ? type : kREGTypeDefault, &key), kCommonOK)
                << prefix;
            if (last)
                return key;
            at = cut + 1;
        }
    }
    REGHandle SetFloat(const std::string& path, float value)
    {
        REGHandle key = Make(path, kREGTypeFloat);
        EXPECT_EQ(m_registry->SetValue(key, &value, 4), kCommonOK);
        return key;
    }
    // The float at path, or NAN when it cannot be read.
    float Float(const std::string& path)
    {
        REGHandle key = 0;
        float value = 0.0f;
        if (m_registry->OpenKey(kREGUserRoot, path.c_str(), kREGTypeFloat, &key) != kCommonOK ||
            m_registry->GetValue(key, &value, 4) != kCommonOK)
            return __builtin_nanf("");
        return value;
    }
    int32_t Count(REGHandle key = kREGUserRoot)
    {
        int32_t count = -1;
        m_registry->GetSubKeyCount(key, &count);
        return count;
    }

private:
    IKVRegistry* m_registry = nullptr;
    IKVRegistryAccess* m_access = nullptr;
};

inline void Fill(CommonMemStreamWrapper& stream, const std::string& bytes)
{
    stream->SetPosition(0);
    stream->SetSize(0);
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->SetPosition(0);
}

inline std::string Contents(CommonMemStreamWrapper& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), static_cast<size_t>(stream->GetSize()));
}

// Switches the process to a locale whose decimal separator is a comma for the life of the
// object (made with localedef into a temporary folder when none is installed). Active()
// is false when no such locale can be had.
class CommaLocale
{
public:
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (Try(name))
                return;
        if (std::system(("localedef -i de_DE -f UTF-8 " + m_folder.Sub("de_DE.UTF-8") + " >/dev/null 2>&1").c_str()) ==
            0)
        {
            ::setenv("LOCPATH", m_folder.Path().c_str(), 1);
            Try("de_DE.UTF-8");
        }
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
    bool Active() const { return m_active; }

private:
    bool Try(const char* name)
    {
        if (std::setlocale(LC_ALL, name) == nullptr)
            return false;
        m_active = std::localeconv()->decimal_point[0] == ',';
        return m_active;
    }

    TempFolder m_folder;
    bool m_active = false;
};

} // namespace zvb::test
