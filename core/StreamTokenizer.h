#pragma once

#include "core/ClassDecl.h"
#include "core/InputStream.h"
#include "core/Ref.h"
#include "core/String.h"

namespace io {

// Splits a byte stream into words, numbers, quoted strings and, when asked, line ends, driven
// by a table that gives every byte a character class. Its user sets the classes, calls
// nextToken and reads the public fields tokenType, numberValue and stringValue.
//
// Holds one reference to the stream. Used by one thread at a time.
class StreamTokenizer : public lang::Object {
public:
    TESS_CLASS(StreamTokenizer, Object);

    // Character classes.
    enum : unsigned char {
        kWord = 0,       // the default of every byte
        kWhiteSpace = 1, // bytes 0 to 32
        kNumeric = 2,    // starts a number, continues a number or a word
        kComment = 3,    // the rest of the line is skipped
        kOrdinary = 4,   // a token by itself
        kEndOfLine = 5,  // CR; LF stays white space
        kQuote = 6,
    };
    // Token types; any other value is an ordinary character.
    static constexpr int TT_EOF = -1;
    static constexpr int TT_EOL = -2;
    static constexpr int TT_NUMBER = -3;
    static constexpr int TT_WORD = -4;

    // A null stream reads as empty input.
    explicit StreamTokenizer(InputStream* s);
    StreamTokenizer(StreamTokenizer const&) = delete;
    StreamTokenizer& operator=(StreamTokenizer const&) = delete;

    // White space for the bytes first to last (inclusive, within 0 to 255).
    void whiteSpaceChars(int first, int last);
    void commentChar(int c);
    void quoteChar(int c);
    // "0" to "9", "." and "-" start and continue numbers.
    void parseNumbers();
    void eolIsSignificant(unsigned char on) { m_eolSignificant = on; }
    // The class of c; 0 for anything outside 0 to 255.
    int characterType(int c) const;

    // Reads the next token into the public fields and answers tokenType.
    int nextToken();
    lang::String toString() const override;
    // The first word began with the UTF-8 byte-order mark, which was removed from it.
    bool bomSeen() const { return m_bomSeen; }
    // The last token was a quoted string that the input ended before its closing quote: a
    // text cut short.
    bool quoteLeftOpen() const { return m_quoteLeftOpen; }

    // +1 for every end-of-line character (CR) passed or returned; starts at 1.
    int lineNumber = 1;
    lang::String stringValue;
    double numberValue = 0;
    int tokenType = 0;

private:
    int readByte();
    // Drops the rest of a comment; the CR or LF that ends it stays as the peek character.
    void skipComment();
    // Passes white space, comments and (unless significant) line ends; false at the end.
    bool skipBlanks();
    void readWord();
    void readNumber();
    void readQuoted();
    void appendByte(int c);
    void stripByteOrderMark();

    bool m_eolSignificant = false;
    unsigned char m_classes[256];
    int m_peek = -1;
    lang::Ref<InputStream> m_stream;
    bool m_bomSeen = false;
    bool m_quoteLeftOpen = false;
    bool m_firstWordDone = false;
};

} // namespace io
