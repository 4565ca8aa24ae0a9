#pragma once
// The utility library's owned, mutable 8-bit text, handled byte by byte. The system encoding is
// UTF-8. A null string (no buffer) reads as "" everywhere except IsNull.
//
// Every change except ToUpper and ToLower builds the new text in a fresh buffer before it frees
// the old one, so a string may be assigned from a part of itself. A failed allocation throws
// kCommonErrNoMemory (as CommonResult) and leaves the old text. Not for use from two threads at
// once; GetAt's spare byte and GetStr255's buffer are shared by all strings (main thread only).

#include "common/CommonResult.h"
#include "common/CommonUnknown.h"

#include <cstdint>

class ICommonString
{
public:
    static constexpr CommonInterfaceId kInterfaceId = IID_ICommonString;

    virtual const char* GetCString() const = 0;
    virtual int32_t GetLength() const = 0;
    virtual CommonResult Assign(const ICommonString& other) = 0;
    virtual CommonResult Assign(const char* text) = 0;
    // Reserved slot; CommonString answers 0.
    virtual CommonResult Reserved() = 0;
    virtual ~ICommonString() = default;
};

class CommonString : public ICommonString
{
public:
    // The null string.
    CommonString() = default;
    // A copy; a null pointer gives the empty (not null) string.
    CommonString(const char* text);
    // A copy of the other's text; a null pointer gives the null string.
    explicit CommonString(const ICommonString* other);
    CommonString(const CommonString& other);
    CommonString(CommonString&& other) noexcept;
    // first followed by second.
    CommonString(const ICommonString& first, const ICommonString& second);
    // From a length-prefixed string: a length byte, then that many characters; null gives the
    // null string.
    explicit CommonString(const unsigned char* str255);
    ~CommonString() override;

    const char* GetCString() const override;
    int32_t GetLength() const override;
    CommonResult Assign(const ICommonString& other) override;
    CommonResult Assign(const char* text) override;
    CommonResult Reserved() override { return 0; }

    CommonString& operator=(const char* text);
    CommonString& operator=(const CommonString& other);
    CommonString& operator=(CommonString&& other) noexcept;

    // The byte at index for 0 <= index <= length (the NUL included); otherwise a shared spare byte
    // that is set to 0 on each such call.
    char* GetAt(int32_t index);
    bool Equals(const ICommonString& other) const { return Compare(other) == 0; }
    // As strcmp.
    int32_t Compare(const ICommonString& other) const;
    bool IsNull() const { return m_buffer == nullptr; }
    // Index of the first occurrence, -1 when absent.
    int32_t Find(const ICommonString& other) const;
    int32_t FindChar(char character, bool fromBack) const;

    // At most 255 characters in one shared length-prefixed buffer, overwritten by the next call.
    const unsigned char* GetStr255() const;
    // buffer[0] = min(length, maxLength, 255), followed by that many characters; buffer holds
    // maxLength + 1 bytes.
    void ToStr255(unsigned char* buffer, int32_t maxLength) const;

    // Converts count UTF-16 units into the target (UTF-8). count <= 0 does nothing, 0. Text that
    // is not valid UTF-16 assigns "" and gives kCommonErrConversion. Null characters or target
    // throw kCommonErrInvalidArgument.
    static CommonResult FromUniChars(int32_t count, const uint16_t* characters, ICommonString* target);
    // Converts the source's text (UTF-8) into at most maxCount UTF-16 units (never half a
    // surrogate pair); *count receives the number delivered. Null arguments throw
    // kCommonErrInvalidArgument; text that is not valid UTF-8 throws kCommonErrSystemObject.
    static CommonResult ToUniChars(const ICommonString* source, uint16_t* characters, int32_t maxCount,
                                   int32_t* count);

    void Append(const ICommonString& other);
    void ToUpper();
    void ToLower();
    // position > length, or a negative position or count: nothing changes, -1. Otherwise removes
    // count bytes at position (cuts the text at position when fewer follow); returns position.
    int32_t Delete(int32_t position, int32_t count);
    // Inserts other before the byte at position (0 <= position < length) and returns position;
    // position >= length appends and returns the old length; a negative position changes
    // nothing and gives -1.
    int32_t Insert(const ICommonString& other, int32_t position);
    // 0 <= position <= source length and count > 0: the text becomes count bytes of source from
    // position (or up to its end) and the result is their number. Otherwise the text becomes a
    // copy of the whole source and the result is -1.
    int32_t Mid(const ICommonString& source, int32_t position, int32_t count);
    // The whole text equal to other: becomes "", 0. Otherwise deletes the first occurrence and
    // returns its index, -1 when absent.
    int32_t Remove(const ICommonString& other);
    // Equal old and new: nothing, -1. The whole text equal to old: becomes new, -1. Otherwise
    // replaces the first occurrence of old and returns its index, -1 when absent.
    int32_t Replace(const ICommonString& oldText, const ICommonString& newText);

    // Buffer size for a text of length bytes: length + 9 rounded down to a multiple of 8.
    static int32_t BufferSizeFor(int32_t length) { return (length + 9) & ~7; }

private:
    // Replaces the buffer with a fresh one holding the given pieces one after another.
    void Build(const char* a, int32_t aLength, const char* b = nullptr, int32_t bLength = 0,
               const char* c = nullptr, int32_t cLength = 0);
    static char* AllocateBuffer(int32_t length);

    char* m_buffer = nullptr;
};
