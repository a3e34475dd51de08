/*
 * Implements the program's byte string: building it from C text, other strings, numbers and
 * resources, comparing and searching it, and editing it in place. Every change of contents goes
 * through assign, appendBytes or resize, the only places that allocate a new buffer and free the
 * old one, and they do that swap under gMutex. A buffer with capacity 0 is borrowed, so these
 * paths copy it into an owned buffer before writing, and the destructor frees only owned buffers.
 * The string, C-text and char overloads of operator+ size their result once through the
 * minimum-capacity constructor, so the append that follows does not allocate again.
 */
#include "core/String.h"

#include "core/Lock.h"
#include "core/ResourceFile.h"
#include "core/ResourceItem.h"
#include "core/TRelease.h"
#include "host/Windows1252.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lang {
namespace {

// The smallest multiple of 16 above `length`, or minCapacity rounded up to 16 when larger.
int capacityFor(int length, int minCapacity = 0) {
    // Always leaves room for the NUL: length 0 gives 16, 15 gives 16, 16 gives 32; with
    // minCapacity 40 the result is 48.
    int capacity = (length + 16) & ~15;
    if (minCapacity > capacity)
        capacity = (minCapacity + 15) & ~15;
    return capacity;
}

int foldAscii(char c) {
    // Going through signed char makes bytes 128 to 255 negative, so strcmpi orders them before
    // every ASCII byte and never folds them.
    int b = static_cast<signed char>(c);
    return (b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b;
}

// Decimal text of n into out (at least 12 bytes); answers its length.
int decimal(int n, char* out) {
    // Twelve bytes hold the longest int, "-2147483648" (11 characters), plus the NUL written just
    // after it.
    auto result = std::to_chars(out, out + 12, n);
    *result.ptr = 0;
    return int(result.ptr - out);
}

int cLength(char const* s) {
    return s ? int(std::strlen(s)) : 0;
}

} // namespace

Object& String::gMutex() {
    static Object* mutex = new Object; // lives until exit
    return *mutex;
}

String::String(String const& s) : Object() {
    assign(s.m_buffer, s.m_length);
}

String::String(char const* s, unsigned char borrow) {
    if (s == nullptr)
        return;
    // A borrowed text keeps capacity 0, so the destructor never frees it, and the next assign must
    // reallocate because its check m_capacity < n + 1 always holds.
    if (borrow) {
        m_buffer = const_cast<char*>(s);
        m_length = cLength(s);
    } else {
        assign(s, cLength(s));
    }
}

String::String(String const* s, int minCapacity) {
    int length = s ? s->m_length : 0;
    // Example as operator+ uses it: a string of length 5 with minCapacity 9 gets 16, since 9
    // rounds to 16, which is not larger.
    m_capacity = capacityFor(length, minCapacity);
    m_buffer = new char[m_capacity];
    if (length > 0)
        std::memcpy(m_buffer, s->m_buffer, length);
    m_buffer[length] = 0;
    m_length = length;
}

String::String(String const& s, int minCapacity) : String(&s, minCapacity) {}

String::String(char const* s, int from, int to) {
    if (s == nullptr)
        return;
    // strnlen reads at most `to` bytes, so the text is never scanned past the range; a `to` of 0
    // or less gives end 0 and an empty string.
    int end = to > 0 ? int(strnlen(s, size_t(to))) : 0;
    assignRange(s, end, from, to);
}

String::String(String const& s, int from, int to) : Object() {
    assignRange(s, s.m_length, from, to);
}

String::String(char c, int minCapacity) {
    // Never less than 16 bytes, which leaves room for the character and its NUL.
    m_capacity = minCapacity > 16 ? capacityFor(0, minCapacity) : 16;
    m_buffer = new char[m_capacity];
    m_buffer[0] = c;
    m_buffer[1] = 0;
    m_length = 1;
}

String::String(int n) {
    *this = n;
}

String::String(double x) {
    char text[40];
    // Precision 8 in scientific form gives one digit before the point and eight after, 9
    // significant digits; the buffer's last byte is kept for the NUL.
    auto result = std::to_chars(text, text + sizeof text - 1, x, std::chars_format::scientific, 8);
    *result.ptr = 0;
    assign(text, int(result.ptr - text));
}

String::~String() {
    if (m_capacity > 0)
        delete[] m_buffer;
}

char String::charAt(int i) const {
    return (i >= 0 && i < m_length) ? m_buffer[i] : char(0);
}

bool String::equals(String const& s) const {
    // Different lengths reject at once without reading the text.
    return m_length == s.m_length && std::strcmp(*this, s) == 0;
}

bool String::equals(char const* s) const {
    return std::strcmp(*this, s ? s : "") == 0;
}

bool String::equals(Object& other) const {
    // The type test comes before the static_cast, so the cast only ever sees a String.
    if (!other.typeof(type()))
        return false;
    return equals(static_cast<String const&>(other));
}

bool String::equalsIgnoreCase(char const* s) const {
    return strcmpi(*this, s) == 0;
}

int String::compareTo(String const& s) const {
    return strcmpi(*this, s);
}

bool String::startsWith(char const* p) const {
    int n = cLength(p);
    return n <= m_length && (n == 0 || std::memcmp(m_buffer, p, n) == 0);
}

bool String::endsWith(char const* p) const {
    int n = cLength(p);
    return n <= m_length && (n == 0 || std::memcmp(m_buffer + m_length - n, p, n) == 0);
}

int String::indexOf(char c, int from) const {
    if (from < 0)
        from = 0;
    for (int i = from; i < m_length; ++i)
        if (m_buffer[i] == c)
            return i;
    return -1;
}

int String::indexOf(char const* p, int from) const {
    int n = cLength(p);
    // An empty pattern is found at 0 whatever `from` is; a pattern longer than the text makes the
    // loop bound negative, giving -1.
    if (n == 0)
        return 0;
    if (from < 0)
        from = 0;
    for (int i = from; i <= m_length - n; ++i)
        if (std::memcmp(m_buffer + i, p, n) == 0)
            return i;
    return -1;
}

int String::lastIndexOf(char c) const {
    for (int i = m_length - 1; i >= 0; --i)
        if (m_buffer[i] == c)
            return i;
    return -1;
}

String String::substring(int begin) const {
    return String(*this, begin, m_length);
}

String String::substring(int begin, int end) const {
    return String(*this, begin, end);
}

String String::trim() const {
    // Bytes below 33 are blank, and so are 128 to 255 (negative as signed bytes).
    auto blank = [](char c) { return static_cast<signed char>(c) < 33; };
    int begin = 0;
    int end = m_length;
    while (begin < end && blank(m_buffer[begin]))
        ++begin;
    while (end > begin && blank(m_buffer[end - 1]))
        --end;
    return String(*this, begin, end);
}

int String::hashValue() const {
    uint32_t h = 0;
    int shift = 0;
    for (int i = 0; i < m_length; ++i) {
        // Each byte is sign-extended, then ORed in at bit 0, 8, 16 or 24; the fifth byte wraps
        // back to bit 0. Example: "ab" gives 0x61 | 0x62 << 8 = 0x6261.
        h |= uint32_t(int32_t(static_cast<signed char>(m_buffer[i]))) << shift;
        shift = (shift + 8) & 31;
    }
    return int32_t(h);
}

bool String::okForHighScore(int c, int) {
    // Example: the byte 0xE9 arrives as -23, becomes 233 and is allowed by the 192 to 255 range.
    // The second parameter is not used.
    if (c < 0 && c >= -128)
        c &= 0xFF; // a signed char of 128 to 255
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '.' || (c >= 192 && c <= 255);
}

String String::getResourceString(unsigned int id) {
    ResourceFile* store = getResourceFile();
    return store ? store->getString(id) : String();
}

String String::getResourceString(String const& name) {
    ResourceFile* store = getResourceFile();
    if (store == nullptr)
        return String();
    // TRelease adopts the item's reference and releases it on every return below.
    TRelease<ResourceItem> item(store->getResource(name, 1));
    if (!item)
        return String();
    auto const* data = reinterpret_cast<char const*>(item->getData());
    int size = item->getSize();
    if (size > 0 && data[size - 1] == 0)
        --size; // the stored NUL is not part of the text
    bool ascii = true;
    // The scan stops at the first byte of 128 or above.
    for (int i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(data[i]) < 0x80;
    if (ascii)
        return String(data, 0, size);
    std::string text;
    if (!host::Windows1252::fromUtf8(std::string_view(data, size_t(size)), text))
        return String();
    return String(text.c_str(), 0, int(text.size()));
}

void String::assignRange(char const* s, int length, int from, int to) {
    // Example with length 5: from -3, to 100 becomes 0 to 5; from 4, to 2 becomes 4 to 4, an empty
    // string.
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    assign(s + from, to - from);
}

void String::assign(char const* s, int n) {
    if (m_buffer == nullptr || m_capacity < n + 1) {
        // Copy before freeing: s may point into the buffer being replaced.
        int capacity = capacityFor(n);
        char* fresh = new char[capacity];
        if (n > 0)
            std::memcpy(fresh, s, n);
        fresh[n] = 0;
        // Only the free and the pointer swap are under the lock; the copy into the new buffer is
        // done before it.
        Lock lock(gMutex());
        if (m_capacity > 0)
            delete[] m_buffer;
        m_buffer = fresh;
        m_capacity = capacity;
    } else {
        // memmove, because s may overlap this buffer, as when a string is assigned part of itself.
        if (n > 0)
            std::memmove(m_buffer, s, n);
        m_buffer[n] = 0;
    }
    m_length = n;
}

String& String::operator=(String const& s) {
    if (this != &s)
        assign(s.m_buffer, s.m_length);
    return *this;
}

String& String::operator=(char const* s) {
    if (s == nullptr) {
        // An owned buffer is kept and emptied, so its capacity can be reused.
        if (m_capacity > 0)
            m_buffer[0] = 0;
        else
            m_buffer = nullptr; // a borrowed text is let go, never written
        m_length = 0;
        return *this;
    }
    assign(s, cLength(s));
    return *this;
}

String& String::operator=(char c) {
    char text[2] = {c, 0};
    assign(text, 1);
    return *this;
}

String& String::operator=(int n) {
    char text[12];
    assign(text, decimal(n, text));
    return *this;
}

void String::resize(int n) {
    if (n < m_length + 1)
        n = m_length + 1;
    // Rounds up to a multiple of 16, so resize(16) gives 16 and resize(17) gives 32.
    int capacity = (n + 15) & ~15;
    char* fresh = new char[capacity];
    // Copies the NUL too; a borrowed text is copied like any other, so afterwards the string owns
    // its bytes.
    if (m_buffer != nullptr)
        std::memcpy(fresh, m_buffer, m_length + 1);
    else
        fresh[0] = 0;
    Lock lock(gMutex());
    if (m_capacity > 0)
        delete[] m_buffer;
    m_buffer = fresh;
    m_capacity = capacity;
}

void String::appendBytes(char const* s, int n) {
    if (n <= 0)
        return;
    // s may point into this string's own buffer, which resize replaces.
    bool inside = m_buffer != nullptr && s >= m_buffer && s < m_buffer + m_length + 1;
    // The offset is taken before resize frees the old buffer. Example: appending a string to
    // itself reads from offset 0 of the new buffer.
    int offset = inside ? int(s - m_buffer) : 0;
    // Example: length 14, capacity 16 and n 2 give 16 >= 16, so resize(17) grows the buffer to 32.
    if (m_length + n >= m_capacity)
        resize(m_length + n + 1);
    if (inside)
        s = m_buffer + offset;
    std::memmove(m_buffer + m_length, s, n);
    m_length += n;
    m_buffer[m_length] = 0;
}

void String::append(char c) {
    if (m_length + 1 >= m_capacity)
        resize(m_length + 2);
    m_buffer[m_length++] = c;
    m_buffer[m_length] = 0;
}

void String::append(String const& s) {
    appendBytes(s.m_buffer, s.m_length);
}

void String::append(char const* s) {
    appendBytes(s, cLength(s));
}

String& String::operator+=(char const* s) {
    append(s);
    return *this;
}

String& String::operator+=(String const& s) {
    append(s);
    return *this;
}

String& String::operator+=(int n) {
    char text[12];
    appendBytes(text, decimal(n, text));
    return *this;
}

String& String::operator+=(char c) {
    append(c);
    return *this;
}

void String::setCharAt(int i, char c) {
    if (i < 0 || i >= m_length)
        return;
    if (m_capacity == 0)
        resize(m_length + 1); // never write into borrowed text
    m_buffer[i] = c;
}

void String::truncate(int n) {
    if (n < 0 || n >= m_length)
        return;
    if (m_capacity == 0)
        resize(m_length + 1); // never write into borrowed text
    m_length = n;
    m_buffer[n] = 0;
}

String operator+(String const& a, String const& b) {
    // minCapacity a + b + 1 makes the capacity exceed the joined length, so append does not
    // reallocate.
    String result(a, a.length() + b.length() + 1);
    result.append(b);
    return result;
}

String operator+(String const& a, char const* b) {
    String result(a, a.length() + cLength(b) + 1);
    result.append(b);
    return result;
}

String operator+(String const& a, int n) {
    String result(a, a.length() + 10);
    result += n;
    return result;
}

String operator+(String const& a, char c) {
    String result(a, a.length() + 2);
    result.append(c);
    return result;
}

} // namespace lang

int strcmpi(char const* a, char const* b) {
    if (a == nullptr)
        a = "";
    if (b == nullptr)
        b = "";
    // Null counts as empty. The loop stops at the first differing folded byte or at a shared NUL:
    // "Abc" against "abd" gives -1 at 'c' and 'd', and a leading 0xE9 sorts before 'a'.
    for (;; ++a, ++b) {
        int ca = lang::foldAscii(*a);
        int cb = lang::foldAscii(*b);
        if (ca < cb)
            return -1;
        if (ca > cb)
            return 1;
        if (ca == 0)
            return 0;
    }
}
