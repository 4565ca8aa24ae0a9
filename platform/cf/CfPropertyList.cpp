/*
 * Converts between XML property lists and the cf value types, with libplist's node tree as the
 * step between. Reading first scans the raw text for its nesting depth, then lets libplist parse
 * it, and FromNode copies the tree into values of our own, so nothing returned points into
 * libplist's memory. Writing runs the other way: ToNode builds a tree and libplist prints it. Both
 * directions are all or nothing, as one value that cannot be converted fails the whole list.
 * NodeHolder frees the trees on the way out, early returns included.
 */
#include "platform/cf/CfPropertyList.h"

#include "platform/cf/CfString.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <plist/plist.h>
#include <utility>

namespace platform::cf
{

namespace
{

// Frees a libplist node and everything under it at the end of a scope.
struct NodeHolder
{
    plist_t node = nullptr;
    ~NodeHolder()
    {
        if (node)
            plist_free(node);
    }
};

bool StartsWith(const char* p, const char* end, const char* text)
{
    // The text need not end in a NUL, so the bytes left are counted before any are compared.
    const size_t length = std::strlen(text);
    return static_cast<size_t>(end - p) >= length && std::memcmp(p, text, length) == 0;
}

// An upper bound of the nesting of <dict> and <array> elements, skipping comments and
// CDATA sections (where a closing tag would not count) before libplist sees the text.
bool NestingWithinLimit(const char* p, const char* end)
{
    int depth = 0;
    while (p < end)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        const char* skipTo = nullptr;
        if (StartsWith(p, end, "<!--"))
            skipTo = "-->";
        else if (StartsWith(p, end, "<![CDATA["))
            skipTo = "]]>";
        if (skipTo)
        {
            const size_t length = std::strlen(skipTo);
            // Both openers have at least four characters, so this cannot pass the end. For a
            // comment it steps over the whole opener, so its own dashes cannot serve as part of
            // the closing mark.
            p += 4;
            while (p < end && !StartsWith(p, end, skipTo))
                ++p;
            // An unterminated section leaves p at the end, which finishes the scan; judging such
            // text is left to the parser.
            p += p < end ? length : 0;
            continue;
        }
        if (StartsWith(p, end, "<dict") || StartsWith(p, end, "<array"))
        {
            const char* close = p;
            while (close < end && *close != '>')
                ++close;
            // A self-closed element such as <array/> has no closing tag to lower the depth again,
            // so it must not raise it. Without this, a long row of empty arrays side by side would
            // look like deep nesting.
            const bool empty = close > p && close < end && close[-1] == '/';
            // The 64th open element passes and the 65th is refused.
            if (!empty && ++depth > kMaxPropertyListDepth)
                return false;
        }
        else if ((StartsWith(p, end, "</dict") || StartsWith(p, end, "</array")) && depth > 0)
        {
            // Reached only with a depth above 0, so stray closing tags cannot push the count below
            // zero and make room for extra nesting later.
            --depth;
        }
        ++p;
    }
    return true;
}

// Takes ownership of a malloc'ed C string, null allowed, and frees it once its sanitized copy is
// made.
std::string TakeText(char* text)
{
    std::string value = text ? SanitizeUtf8(text) : std::string();
    std::free(text);
    return value;
}

// Copies a node, which stays owned by its tree, into a new value. The root has depth 0, so 64
// nested arrays put the innermost at depth 63 and its items at 64, the last depth accepted; this
// agrees with the scan of the text. Null means failure and is passed up by each container, so a
// list is not returned with items silently dropped.
Ref<Object> FromNode(plist_t node, int depth)
{
    if (!node || depth > kMaxPropertyListDepth)
        return nullptr;
    switch (plist_get_node_type(node))
    {
    case PLIST_BOOLEAN:
    {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return Boolean::Create(value != 0);
    }
    case PLIST_UINT:
    {
        // libplist keeps every integer in 64 bits, negative ones in two's complement.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The cast brings the sign back: a stored 0xFFFFFFFFFFFFFFFF becomes -1.
        return Number::Create(static_cast<int64_t>(value));
    }
    case PLIST_REAL:
    {
        double value = 0.0;
        plist_get_real_val(node, &value);
        return Number::Create(value);
    }
    case PLIST_STRING:
    {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return String::Create(text ? SanitizeUtf8(std::string_view(text, static_cast<size_t>(length))) : "");
    }
    case PLIST_DATA:
    {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return Data::Create(bytes, bytes ? static_cast<size_t>(length) : 0);
    }
    case PLIST_ARRAY:
    {
        Ref<Array> array = Array::Create();
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i)
        {
            const Ref<Object> item = FromNode(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return nullptr;
            // The array takes a reference of its own; the one held by item ends with this pass of
            // the loop.
            array->Append(item.Get());
        }
        return array;
    }
    case PLIST_DICT:
    {
        Ref<Dictionary> dictionary = Dictionary::Create();
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        Ref<Object> failed;
        for (;;)
        {
            char* key = nullptr;
            plist_t value = nullptr;
            // The key is a copy that we must free, which TakeText does; the value still belongs to
            // the tree. A null value marks the end of the dictionary.
            plist_dict_next_item(node, iter, &key, &value);
            if (!value)
            {
                std::free(key);
                break;
            }
            const std::string name = TakeText(key);
            const Ref<Object> item = FromNode(value, depth + 1);
            if (!item)
            {
                // The iterator has no holder, so each way out of the loop has to free it.
                std::free(iter);
                return nullptr;
            }
            // Keys that become the same text once sanitized share one entry, and the later value
            // wins.
            dictionary->Set(name, item.Get());
        }
        std::free(iter);
        return dictionary;
    }
    default:
        return nullptr; // dates, UIDs, bare keys
    }
}

// Builds a new node that the caller owns, or answers null when the value nests too deeply or a
// node cannot be made. The depth counts as in FromNode, so a list that can be written is not too
// deep to be read again.
plist_t ToNode(const Object& value, int depth)
{
    if (depth > kMaxPropertyListDepth)
        return nullptr;
    switch (value.Type())
    {
    case TypeId::Boolean:
        return plist_new_bool(As<Boolean>(&value)->Value() ? 1 : 0);
    case TypeId::Number:
    {
        const Number* number = As<Number>(&value);
        if (number->IsFloatType())
        {
            double real = 0.0;
            number->GetValue(real);
            return plist_new_real(real);
        }
        int64_t integer = 0;
        number->GetValue(integer);
        return plist_new_uint(static_cast<uint64_t>(integer));
    }
    case TypeId::String:
        // libplist takes NUL-terminated text: a string with an embedded NUL is cut there.
        return plist_new_string(As<String>(&value)->Utf8().c_str());
    case TypeId::Data:
    {
        const Data* data = As<Data>(&value);
        return plist_new_data(reinterpret_cast<const char*>(data->Bytes()), data->Size());
    }
    case TypeId::Array:
    {
        const Array* array = As<Array>(&value);
        // Holds the half-filled array, so that a failing item frees it together with the items
        // already appended.
        NodeHolder node{plist_new_array()};
        for (size_t i = 0; i < array->Count(); ++i)
        {
            plist_t item = ToNode(*array->At(i), depth + 1);
            if (!item)
                return nullptr;
            // The array takes over the item, which is therefore not freed here.
            plist_array_append_item(node.node, item);
        }
        // Empties the holder, so its destructor does not free the node being returned.
        return std::exchange(node.node, nullptr);
    }
    case TypeId::Dictionary:
    {
        NodeHolder node{plist_new_dict()};
        for (const auto& [key, item] : As<Dictionary>(&value)->GetItems())
        {
            plist_t child = ToNode(*item, depth + 1);
            if (!child)
                return nullptr;
            plist_dict_set_item(node.node, key.c_str(), child);
        }
        return std::exchange(node.node, nullptr);
    }
    }
    return nullptr;
}

} // namespace

Ref<Object> CreatePropertyListFromXml(const void* bytes, size_t size)
{
    // libplist takes a 32-bit length; a larger size would be cut by the cast below and only part
    // of the text parsed.
    if (!bytes || size == 0 || size > std::numeric_limits<uint32_t>::max())
        return nullptr;
    const char* text = static_cast<const char*>(bytes);
    // XML holds no NUL bytes; libplist would take one into a string and then assert on it.
    if (std::memchr(text, 0, size) || !NestingWithinLimit(text, text + size))
        return nullptr;
    try
    {
        // The holder lives inside the try block, so the tree is freed also when an allocation
        // throws while values are being copied. If the parse leaves no node, FromNode turns the
        // null into a null answer.
        NodeHolder root;
        plist_from_xml(text, static_cast<uint32_t>(size), &root.node);
        return FromNode(root.node, 0);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool WritePropertyListXml(const Object& value, std::string& xml)
{
    NodeHolder root{ToNode(value, 0)};
    if (!root.node)
        return false;
    char* text = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.node, &text, &length);
    if (!text)
        return false;
    // The first write to the caller's string, after each step that can answer false; the text is
    // libplist's and goes back through its own free function.
    xml.assign(text, length);
    plist_to_xml_free(text);
    return true;
}

} // namespace platform::cf
