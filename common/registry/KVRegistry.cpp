/*
 * Keeps two trees of typed keys and lets callers reach them by number instead of by pointer. Init
 * must come first: it fills the class table, from which the two roots and later keys are made. A
 * path call walks the tree from a parent key, then HandleOf gives the key found its number; the
 * value calls turn that number back into a key with KeyOf and pass the bytes on to it. Loading
 * builds a separate tree, and ReplaceRoot swaps it in and empties the table entries of the old
 * one.
 */
#include "common/registry/KVRegistry.h"

#include "common/registry/REGKeyFormats.h"

#include <cstring>
#include <new>
#include <string>

namespace
{

const char* const kUserRootName = "KVREGISTRY_USER";
const char* const kLocalRootName = "KVREGISTRY_LOCAL";

} // namespace

KVRegistry::KVRegistry(IUnknown* outer) : CommonUnknownAggregate(outer) {}

KVRegistry::~KVRegistry()
{
    // Each root's destructor deletes the keys below it, so the pointers left in m_handles are not
    // freed separately.
    delete m_userRoot;
    delete m_localRoot;
}

CommonResult KVRegistry::NonDelegatingQueryInterface(CommonInterfaceId iid, void** out)
{
    if (out == nullptr)
        return kCommonErrNoMemory;
    if (iid == IID_IKVRegistry)
    {
        // The cast comes before the conversion to void*: each interface base has its own address
        // inside the object, and the caller will use the pointer as exactly that interface.
        auto* face = static_cast<IKVRegistry*>(this);
        face->AddRef();
        *out = face;
        return kCommonOK;
    }
    if (iid == IID_IKVRegistryAccess)
    {
        auto* face = static_cast<IKVRegistryAccess*>(this);
        face->AddRef();
        *out = face;
        return kCommonOK;
    }
    return CommonUnknownAggregate::NonDelegatingQueryInterface(iid, out);
}

// ---------------------------------------------------------------------------------------
// Keys and handles

CommonResult KVRegistry::CreateKeyOfType(CommonFourCC type, REGKeyBase** out)
{
    if (out == nullptr)
        return kCommonErrNoMemory;
    *out = nullptr;
    CommonBaseObject* object = m_classTable.CreateObject(type);
    if (object == nullptr)
        return kREGErrCannotCreate;
    // The class table deals in CommonBaseObject, so the cast checks that the registered class
    // really is a key.
    auto* key = dynamic_cast<REGKeyBase*>(object);
    if (key == nullptr)
    {
        delete object;
        return kREGErrCannotCreate;
    }
    if (key->GetType().IsEmpty())
    {
        delete key;
        return kREGErrNoType;
    }
    // Brings the new key to its empty state before anyone sees it; until the end of this method
    // the key is owned here, so each failure deletes it.
    CommonResult result = key->Clear();
    if (CommonFailed(result))
    {
        delete key;
        return result;
    }
    *out = key;
    return kCommonOK;
}

REGKeyBase* KVRegistry::KeyOf(REGHandle handle) const
{
    if (handle == kREGUserRoot)
        return m_userRoot;
    if (handle == kREGLocalRoot)
        return m_localRoot;
    // The lower bound is tested first because handle - 2 is unsigned and would wrap for 0 or 1. A
    // retired handle passes this test and finds the null that ReplaceRoot left.
    if (handle < 2 || handle - 2 >= m_handles.size())
        return nullptr;
    return m_handles[handle - 2];
}

REGHandle KVRegistry::HandleOf(REGKeyBase* key)
{
    if (key == m_userRoot)
        return kREGUserRoot;
    if (key == m_localRoot)
        return kREGLocalRoot;
    // Zero means that no handle was given out yet. It cannot be mistaken for the user root's
    // handle, since both roots were answered above.
    if (key->m_handle == 0)
    {
        m_handles.push_back(key);
        // The size is taken after the push: the first key makes it 1 and gets handle 2, which
        // KeyOf maps back to entry 0. Later calls return the same handle.
        key->m_handle = static_cast<REGHandle>(m_handles.size() + 1);
    }
    return key->m_handle;
}

CommonResult KVRegistry::MakeRoot(REGHandle which, REGKeyBase** root)
{
    CommonResult result = CreateKeyOfType(kREGTypeDefault, root);
    if (CommonFailed(result))
        return result;
    (*root)->SetName(which == kREGUserRoot ? kUserRootName : kLocalRootName);
    return kCommonOK;
}

void KVRegistry::ReplaceRoot(REGHandle which, REGKeyBase* root)
{
    REGKeyBase*& slot = RootSlot(which);
    if (slot != nullptr)
    {
        // Must run before the delete, as it reads the handle stored in each key. Entries are set
        // to null and not removed, so other handles keep their positions and an old number is not
        // given to a new key.
        slot->ForEachInSubtree(
            [this](REGKeyBase* key)
            {
                if (key->m_handle >= 2 && key->m_handle - 2 < m_handles.size())
                    m_handles[key->m_handle - 2] = nullptr;
            });
        delete slot;
    }
    slot = root;
}

CommonResult KVRegistry::ResetRoot(REGHandle which)
{
    for (REGHandle root : {kREGUserRoot, kREGLocalRoot})
    {
        if (which != root && which != kREGBothRoots)
            continue;
        REGKeyBase* fresh = nullptr;
        // The new root is made before the old one is dropped, so a failure keeps the old one. When
        // both are reset, a failure on the local root comes after the user root was replaced.
        CommonResult result = MakeRoot(root, &fresh);
        if (CommonFailed(result))
            return result;
        ReplaceRoot(root, fresh);
    }
    return kCommonOK;
}

REGKeyBase* KVRegistry::ResolvePath(REGHandle parent, const char* path, CommonFourCC type, Resolve mode)
{
    REGKeyBase* current = KeyOf(parent);
    if (current == nullptr)
        return nullptr;
    std::string rest = path;
    for (;;)
    {
        // An empty component ends the walk: "a//b" stops at a, and an empty path or one that
        // starts with the separator gives the parent itself.
        if (rest.empty() || rest[0] == m_separator)
            return current; // nothing left to split
        const size_t cut = rest.find(m_separator);
        const std::string component = rest.substr(0, cut);
        // With '/', "a/b" gives component "a" and rest "b", then "b" and an empty rest. A trailing
        // separator also leaves an empty rest, so "a/" means the same as "a".
        rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
        if (REGKeyBase* child = current->FindChild(component.c_str()))
        {
            current = child;
            continue;
        }
        // Only the last component may be made: creating "a/b" without an existing "a" fails here
        // and adds nothing.
        if (mode == Resolve::Open || !rest.empty())
            return nullptr;
        REGKeyBase* made = nullptr;
        if (CommonFailed(CreateKeyOfType(type, &made)))
            return nullptr;
        // The tree owns the key only once AddChild succeeds. It refuses a deleted parent, for
        // which FindChild above finds nothing.
        if (CommonFailed(current->AddChild(made)))
        {
            delete made;
            return nullptr;
        }
        // Named after being placed, so AddChild's duplicate test does not see this name; the
        // FindChild above has already shown that no live child has it.
        made->SetName(component.c_str());
        current = made;
    }
}

CommonResult KVRegistry::FindKey(REGHandle parent, const char* path, CommonFourCC type, Resolve mode,
                                 REGHandle* key)
{
    // Cleared even when the path turns out to be null. As 0 is also the user root's handle,
    // callers must go by the result and not by the handle.
    if (key != nullptr)
        *key = 0;
    if (path == nullptr || key == nullptr)
        return kCommonErrNoMemory;
    try
    {
        REGKeyBase* found = ResolvePath(parent, path, type, mode);
        // A bad parent handle also ends here, so it reads as "cannot create" or "not found" and
        // not as a deleted key.
        if (found == nullptr)
            return mode == Resolve::Create ? kREGErrCannotCreate : kREGErrNotFound;
        if (found->GetType() != type)
            return kREGErrWrongType;
        *key = HandleOf(found);
        return kCommonOK;
    }
    catch (CommonResult code)
    {
        return code;
    }
    catch (...)
    {
        return kCommonErrNoMemory;
    }
}

CommonResult KVRegistry::CreateKey(REGHandle parent, const char* path, CommonFourCC type, REGHandle* key)
{
    return FindKey(parent, path, type, Resolve::Create, key);
}

CommonResult KVRegistry::OpenKey(REGHandle parent, const char* path, CommonFourCC type, REGHandle* key)
{
    return FindKey(parent, path, type, Resolve::Open, key);
}

CommonResult KVRegistry::GetSubKey(REGHandle key, int32_t index, REGHandle* subKey)
{
    if (subKey == nullptr)
        return kCommonErrNoMemory;
    *subKey = 0;
    REGKeyBase* k = KeyOf(key);
    if (k == nullptr)
        return kREGErrDeleted;
    // The index counts live children only, so deleting one moves the later ones down by one. Below
    // a deleted key there are none, because deletion marks its children too.
    REGKeyBase* child = k->GetChildByIndex(index);
    if (child == nullptr)
        return kREGErrNotFound;
    try
    {
        *subKey = HandleOf(child);
        return kCommonOK;
    }
    catch (...)
    {
        return kCommonErrNoMemory;
    }
}

CommonResult KVRegistry::GetSubKeyCount(REGHandle key, int32_t* count)
{
    if (count == nullptr)
        return kCommonErrNoMemory;
    *count = 0;
    REGKeyBase* k = KeyOf(key);
    if (k == nullptr)
        return kREGErrDeleted;
    *count = k->CountChildren();
    return kCommonOK;
}

CommonResult KVRegistry::DeleteKey(REGHandle key)
{
    REGKeyBase* k = KeyOf(key);
    if (k == nullptr || k->IsDeleted())
        return kREGErrDeleted;
    // The object stays in its tree and in m_handles, which is why the handle can still be looked
    // up afterwards.
    return k->MarkDeleted();
}

CommonResult KVRegistry::GetValueSize(REGHandle key, uint32_t* size)
{
    if (size == nullptr)
        return kCommonErrNoMemory;
    *size = 0;
    REGKeyBase* k = KeyOf(key);
    if (k == nullptr || k->IsDeleted())
        return kREGErrDeleted;
    uint32_t n = 0;
    // Asks for the size alone. A key without a value fails here and *size stays 0.
    CommonResult result = k->GetData(nullptr, &n);
    if (CommonSucceeded(result))
        *size = n;
    return result;
}

CommonResult KVRegistry::GetValue(REGHandle key, void* buffer, uint32_t size)
{
    if (buffer == nullptr)
        return kCommonErrNoMemory;
    REGKeyBase* k = KeyOf(key);
    if (k == nullptr || k->IsDeleted())
        return kREGErrDeleted;
    const void* bytes = nullptr;
    uint32_t n = 0;
    CommonResult result = k->GetData(&bytes, &n);
    if (CommonFailed(result))
        return result;
    if (n != size)
        return kREGErrValueSize;
    // An empty block hands out a null pointer, which must not reach memcpy.
    if (n > 0)
        std::memcpy(buffer, bytes, n);
    return kCommonOK;
}

CommonResult KVRegistry::SetValue(REGHandle key, const void* buffer, uint32_t size)
{
    // Null with size 0 is let through: it empties a block key, while a fixed-size key refuses it
    // with kREGErrDataSize.
    if (buffer == nullptr && size != 0)
        return kCommonErrNoMemory;
    REGKeyBase* k = KeyOf(key);
    if (k == nullptr || k->IsDeleted())
        return kREGErrDeleted;
    return k->SetData(buffer, size);
}

// ---------------------------------------------------------------------------------------
// Access

CommonResult KVRegistry::Init()
{
    try
    {
        using namespace REGKeyCreators;
        const struct
        {
            CommonFourCC type;
            CommonBaseObject* (*creator)();
        } classes[] = {
            {kREGTypeDefault, CreateDefaultKey},   {kREGTypeBool, CreateBoolKey},
            {kREGTypeByte, CreateByteKey},         {kREGTypeLong, CreateLongKey},
            {kREGTypeInt32, CreateInt32Key},       {kREGTypeFloat, CreateFloatKey},
            {kREGTypeString, CreateStringKey},     {kREGTypeChunk, CreateChunkKey},
            {kREGTypeClassID, CreateClassIDKey},   {kREGTypeStream, CreateStreamKey},
            {kREGTypeFileSpec, CreateFileSpecKey},
        };
        for (const auto& c : classes)
            m_classTable.RegisterClass(c.type, c.creator);
    }
    catch (...)
    {
        return kCommonErrSystemObject;
    }
    // Has to follow the registration, since the roots are themselves made through the class table.
    return ResetRoot(kREGBothRoots);
}

CommonResult KVRegistry::LoadRoot(REGHandle root, ICommonStream* stream, bool text)
{
    if (stream == nullptr || (root != kREGUserRoot && root != kREGLocalRoot))
        return kCommonErrNoMemory;
    try
    {
        CommonStreamWrapper wrapper(stream);
        REGKeyBase* fresh = nullptr;
        CommonResult result = MakeRoot(root, &fresh);
        if (CommonFailed(result))
            return result;
        // The reader fills the detached tree and gets this store as the constructor for the keys
        // it meets.
        result = text ? REGKeyFormats::LoadText(fresh, wrapper, this)
                      : REGKeyFormats::LoadBinary(fresh, wrapper, this);
        if (CommonFailed(result))
        {
            delete fresh;
            return result;
        }
        // Only a completely read tree gets this far; until now the live root and its handles were
        // untouched.
        ReplaceRoot(root, fresh);
        return result;
    }
    catch (CommonResult code)
    {
        return code;
    }
    catch (...)
    {
        return kCommonErrNoMemory;
    }
}

CommonResult KVRegistry::SaveRoot(REGHandle root, ICommonStream* stream, bool text)
{
    // KeyOf alone would also accept the handle of a key inside a tree; only whole roots are saved.
    REGKeyBase* key = root == kREGUserRoot || root == kREGLocalRoot ? KeyOf(root) : nullptr;
    if (stream == nullptr || key == nullptr)
        return kCommonErrNoMemory;
    try
    {
        CommonStreamWrapper wrapper(stream);
        return text ? REGKeyFormats::SaveText(key, wrapper) : REGKeyFormats::SaveBinary(key, wrapper);
    }
    catch (CommonResult code)
    {
        return code;
    }
}

CommonResult KVRegistry::LoadBinary(ICommonStream* stream)
{
    return LoadRoot(kREGUserRoot, stream, false);
}

CommonResult KVRegistry::SaveBinary(ICommonStream* stream)
{
    return SaveRoot(kREGUserRoot, stream, false);
}

CommonResult KVRegistry::LoadText(ICommonStream* stream)
{
    return LoadRoot(kREGUserRoot, stream, true);
}

CommonResult KVRegistry::SaveText(ICommonStream* stream)
{
    return SaveRoot(kREGUserRoot, stream, true);
}

CommonResult KVRegistry::LoadFile(const char*, int32_t)
{
    return kREGErrRead;
}

CommonResult KVRegistry::SaveFile(const char*, int32_t)
{
    return kREGErrWrite;
}

CommonResult KVRegistry::SetPathSeparator(char separator)
{
    // Applies to later path walks; names already stored stay as they are. With 0 no path is ever
    // split, so the whole text is one key name.
    m_separator = separator;
    return kCommonOK;
}
