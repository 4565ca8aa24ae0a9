/*
 * Store covers the whole life of a registry: the constructor creates it, asks for its second
 * interface and calls Init, and the destructor gives up the reference. Make and SetFloat wrap the
 * raw calls in EXPECT checks, so a failing setup step is reported without stopping the test. Fill
 * replaces what a stream holds and rewinds it, and Contents copies the whole buffer whatever the
 * position.
 */
#pragma once
// Helpers for tests of the preferences store: a store made and initialised through its
// factory, and memory streams from and to byte strings.

#include "common/CommonMemStream.h"
#include "common/registry/KVRegistry.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/TempFolder.h"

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
        // The reference added by QueryInterface is given back at once. m_access stays valid
        // because the same object is kept alive through m_registry.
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
            // For A/B/C this creates A, then A/B, then A/B/C, each counted from parent and not
            // from the key made before. CreateKey must also succeed for a folder that exists, or a
            // second path through it would fail.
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
        // NAN equals nothing, so a failed read cannot pass an equality check by chance.
        if (m_registry->OpenKey(kREGUserRoot, path.c_str(), kREGTypeFloat, &key) != kCommonOK ||
            m_registry->GetValue(key, &value, 4) != kCommonOK)
            return __builtin_nanf("");
        return value;
    }
    int32_t Count(REGHandle key = kREGUserRoot)
    {
        // Stays -1, which no real count can be, if the call stores nothing.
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
    // Without this, a shorter text would leave the tail of the old one behind it.
    stream->SetSize(0);
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->SetPosition(0);
}

inline std::string Contents(CommonMemStreamWrapper& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), static_cast<size_t>(stream->GetSize()));
}

} // namespace zvb::test
