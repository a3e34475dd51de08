/*
 * Splits a byte stream into tokens by a 256-entry class table: words, numbers, quoted strings,
 * line ends and single ordinary bytes. nextToken keeps one byte of look-ahead in m_peek, -1 when
 * none is held, reading a fresh byte only when it is empty; each reader leaves the byte that ended
 * its token there for the next call. The table setters apply to the tokens read after them, and a
 * UTF-8 byte order mark is stripped from the first word.
 */
#include "core/StreamTokenizer.h"

#include "core/Exception.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace io {
namespace {

bool isHexLetter(int c) {
    return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int hexValue(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

} // namespace

StreamTokenizer::StreamTokenizer(InputStream* s) : m_stream(lang::retainRef(s)) {
    // Every byte starts as a word byte; 0 to 32 then become white space, and CR is set last so
    // that it ends lines instead of being a blank, while LF stays white space.
    std::memset(m_classes, kWord, sizeof m_classes);
    whiteSpaceChars(0, 32);
    m_classes[int('\r')] = kEndOfLine;
}

void StreamTokenizer::whiteSpaceChars(int first, int last) {
    // The range is clamped to 0 to 255, so bounds outside it are ignored.
    for (int c = std::max(first, 0); c <= std::min(last, 255); ++c)
        m_classes[c] = kWhiteSpace;
}

void StreamTokenizer::commentChar(int c) {
    if (c >= 0 && c <= 255)
        m_classes[c] = kComment;
}

void StreamTokenizer::quoteChar(int c) {
    if (c >= 0 && c <= 255)
        m_classes[c] = kQuote;
}

void StreamTokenizer::parseNumbers() {
    for (int c = '0'; c <= '9'; ++c)
        m_classes[c] = kNumeric;
    m_classes[int('.')] = kNumeric;
    m_classes[int('-')] = kNumeric;
}

int StreamTokenizer::characterType(int c) const {
    // Anything outside 0 to 255, such as the -1 at the end of input, counts as a word byte.
    return (c >= 0 && c <= 255) ? int(m_classes[c]) : int(kWord);
}

int StreamTokenizer::readByte() {
    return m_stream ? m_stream->read() : -1;
}

void StreamTokenizer::appendByte(int c) {
    // Grown by doubling here, so that a long word or quoted string costs linear time.
    int capacity = stringValue.capacity();
    if (stringValue.length() + 1 >= capacity && capacity < INT_MAX / 4)
        stringValue.resize(std::max(32, capacity * 2));
    stringValue.append(char(c));
}

void StreamTokenizer::skipComment() {
    // A comment also ends at LF, so that a file with LF line ends is not one long comment;
    // only CR counts as a line, as before.
    while (m_peek != -1 && characterType(m_peek) != kEndOfLine && m_peek != '\n')
        m_peek = readByte();
}

// Answers true with m_peek on the first byte of the next token, or false at the end of input.
bool StreamTokenizer::skipBlanks() {
    for (;;) {
        if (m_peek == -1)
            return false;
        int type = characterType(m_peek);
        if (type == kComment) {
            skipComment();
            continue;
        }
        if (type != kWhiteSpace && !(type == kEndOfLine && !m_eolSignificant))
            return true;
        if (type == kEndOfLine)
            ++lineNumber;
        m_peek = readByte();
    }
}

int StreamTokenizer::nextToken() {
    m_quoteLeftOpen = false;
    if (m_peek == -1)
        m_peek = readByte();
    if (!skipBlanks())
        return tokenType = TT_EOF;
    switch (characterType(m_peek)) {
    case kWord:
        readWord();
        break;
    case kNumeric:
        readNumber();
        break;
    case kOrdinary:
        tokenType = m_peek;
        m_peek = -1;
        break;
    case kEndOfLine:
        ++lineNumber;
        tokenType = TT_EOL;
        m_peek = -1;
        break;
    case kQuote:
        readQuoted();
        break;
    default:
        throw new lang::Exception("Invalid character type");
    }
    // Only the first word token is checked for the mark; stripByteOrderMark then sets
    // m_firstWordDone.
    if (tokenType == TT_WORD && !m_firstWordDone)
        stripByteOrderMark();
    return tokenType;
}

void StreamTokenizer::readWord() {
    tokenType = TT_WORD;
    stringValue = char(m_peek);
    for (;;) {
        m_peek = readByte();
        int type = characterType(m_peek);
        // Numeric bytes continue a word, so a1 is one word; the byte that stops it stays in
        // m_peek.
        if (m_peek == -1 || (type != kWord && type != kNumeric))
            return;
        appendByte(m_peek);
    }
}

void StreamTokenizer::readQuoted() {
    // No escapes; line ends inside belong to the text and are not counted. Any quote
    // character closes the string.
    tokenType = TT_WORD;
    stringValue = "";
    for (;;) {
        int c = readByte();
        // An unclosed string at the end of input still yields its text, with m_quoteLeftOpen set.
        if (c == -1) {
            m_peek = -1;
            m_quoteLeftOpen = true;
            return;
        }
        if (characterType(c) == kQuote) {
            m_peek = readByte();
            return;
        }
        appendByte(c);
    }
}

void StreamTokenizer::readNumber() {
    double value = 0;
    bool negative = false;
    bool hex = false;
    long long digits = 0;
    long long pointAt = -1;
    // E.g. 12.5: 1 and 2 give 12 with digits 2, the point sets pointAt 2, 5 gives 125 with digits
    // 3, and one division by 10 below gives 12.5. In 0x1F the x is accepted only while the value
    // is still 0, then 1 gives 1 and F gives 1 * 16 + 15 = 31.
    for (int c = m_peek;;) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            pointAt = digits; // a later point moves it
        } else if (c == 'x') {
            hex = true;
        } else {
            ++digits;
            value = hex ? value * 16 + hexValue(c) : value * 10 + (c - '0');
        }
        c = readByte();
        bool more = c != -1 && (characterType(c) == kNumeric || (c == 'x' && value == 0) ||
                                (hex && isHexLetter(c)));
        if (!more) {
            m_peek = c;
            break;
        }
    }
    // One division by 10 for each digit after the last point.
    if (pointAt >= 0)
        for (long long i = pointAt; i < digits; ++i)
            value /= 10;
    numberValue = negative ? -value : value;
    tokenType = TT_NUMBER;
}

void StreamTokenizer::stripByteOrderMark() {
    // The mark is made of word characters, so it always arrives glued to the first word.
    char const* text = stringValue;
    // EF BB BF is UTF-8's byte order mark; a word made of only the mark becomes empty.
    if (stringValue.length() > 2 && (unsigned char)text[0] == 0xEF &&
        (unsigned char)text[1] == 0xBB && (unsigned char)text[2] == 0xBF) {
        stringValue = stringValue.substring(3);
        m_bomSeen = true;
    }
    m_firstWordDone = true;
}

lang::String StreamTokenizer::toString() const {
    switch (tokenType) {
    case TT_EOL:
        return lang::String("EOL");
    case TT_EOF:
        return lang::String("EOF");
    case TT_WORD:
        return stringValue;
    case TT_NUMBER:
        return lang::String(numberValue);
    default:
        return lang::String(char(tokenType), 0);
    }
}

} // namespace io
