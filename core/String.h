#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"

namespace lang {

// The program's text: a mutable, NUL-terminated string of 8-bit bytes (Windows-1252) with an
// explicit length. Bytes compare and hash as signed values.
//
// Storage: an owned buffer is always allocated at the smallest multiple of 16 above the length
// it must hold (a requested minimum, rounded up to 16, when larger); there is no geometric
// growth. A borrowed buffer (constant text) has capacity 0 and is never freed or written.
//
// Threads: a string is not guarded; one thread changes it at a time. Buffer replacement is
// serialised across strings by gMutex().
class String : public Object {
public:
    TESS_CLASS(String, Object);

    String() = default;
    String(String const& s);
    String(char const* s, unsigned char borrow = 0);
    String(String const* s, int minCapacity);
    String(String const& s, int minCapacity);
    // The bytes s[from] to s[to - 1]; only the part of that range that exists in s (negative
    // `from` counts as 0; reversed or out-of-range bounds give what exists, or ""). A C text
    // ends at its first zero byte, so the range stops there.
    String(char const* s, int from, int to);
    // The same range of a string's own text, which ends at its length: zero bytes that were
    // appended inside it are part of it.
    String(String const& s, int from, int to);
    String(char c, int minCapacity);
    explicit String(int n);
    // Scientific notation with 9 significant digits.
    explicit String(double x);
    ~String() override;

    int length() const { return m_length; }
    int capacity() const { return m_capacity; }
    // The byte at i, or 0 outside 0 to length - 1.
    char charAt(int i) const;
    operator char const*() const { return m_buffer ? m_buffer : ""; }

    bool equals(String const& s) const;
    bool equals(char const* s) const;
    bool equals(Object& other) const override;
    bool equalsIgnoreCase(char const* s) const;
    // -1, 0 or 1: ASCII letters compared as lower case, bytes 128 to 255 before all others.
    int compareTo(String const& s) const;
    bool startsWith(char const* p) const;
    bool endsWith(char const* p) const;
    int indexOf(char c, int from = 0) const;
    int indexOf(char const* p, int from = 0) const;
    int lastIndexOf(char c) const;
    String substring(int begin) const;
    String substring(int begin, int end) const;
    String trim() const;
    int hashValue() const override;
    String toString() const override { return String(*this); }

    // Characters allowed in a name typed into a high-score entry.
    static bool okForHighScore(int c, int);

    // The numbered string id of the resource store; "" when it has none or no store is
    // registered.
    static String getResourceString(unsigned int id);
    // The named text item of the resource store, without its stored NUL. ASCII text stands as
    // it is; other text is UTF-8 and is converted to Windows-1252, and "" when it is not UTF-8
    // or has a character that Windows-1252 cannot store. "" when there is no such item.
    static String getResourceString(String const& name);

    String& operator=(String const& s);
    String& operator=(char const* s);
    String& operator=(char c);
    String& operator=(int n);
    void resize(int n);
    void append(char c);
    void append(String const& s);
    void append(char const* s);
    String& operator+=(char const* s);
    String& operator+=(String const& s);
    String& operator+=(int n);
    String& operator+=(char c);
    void setCharAt(int i, char c);
    void truncate(int n);

    // Serialises the freeing and allocating of string buffers.
    static Object& gMutex();

private:
    // Copies n bytes of s in, reallocating by the capacity rule when the buffer is absent,
    // borrowed or too small; s may point into this string's own buffer.
    void assign(char const* s, int n);
    // assign of the bytes s[from] to s[to - 1], the range first clamped to 0 to length.
    void assignRange(char const* s, int length, int from, int to);
    void appendBytes(char const* s, int n);

    char* m_buffer = nullptr;
    int m_capacity = 0;
    int m_length = 0;
};

String operator+(String const& a, String const& b);
String operator+(String const& a, char const* b);
String operator+(String const& a, int n);
String operator+(String const& a, char c);

} // namespace lang

// Byte comparison after folding A to Z to lower case: -1, 0 or 1. Bytes 128 to 255 count as
// negative and are not folded.
int strcmpi(char const* a, char const* b);
