#pragma once

#include "core/IntArray.h"
#include "core/String.h"
#include "core/StringArray.h"
#include "core/TRelease.h"

namespace io {
class InputStream;
class StreamTokenizer;
} // namespace io

namespace sprite {

// Reads the game data file: a token text of four counted lists, the image names, the sound
// names, the integers and the strings, each a count followed by that many entries. ";" starts
// a comment, '"' quotes a name, and line ends separate tokens like blanks.
//
// A reader lives for one read, on one thread; the lists it fills belong to the caller.
class DataFileReader {
public:
    // Most entries a list may announce; a larger count is refused.
    static constexpr int kMaxListEntries = 100000;

    // The file named name: "+item" is an item of the resource store, anything else a file of
    // folder. Reads it into the four lists as readLists does; answers "" or the player's notice
    // of what is wrong with it (notice), a file that cannot be opened or read included.
    static lang::String read(lang::String const& name, lang::String const& folder,
                             lang::StringArray& images, lang::StringArray& sounds,
                             lang::IntArray& ints, lang::StringArray& strings);
    // Reads the four lists from in, emptying the arrays first and releasing their old entries.
    // A list that the input ends inside, or whose quoted entry it cuts short, keeps only the
    // entries before the cut. Answers "" or what is wrong, worded to follow the file's name
    // ("ends inside its list of integers, after 18 of 167 entries"); an input that ends before
    // a count, or a count above kMaxListEntries, is wrong too. Lesser problems go to standard
    // error. Throws what the stream throws.
    static lang::String readLists(io::InputStream* in, lang::StringArray& images,
                                  lang::StringArray& sounds, lang::IntArray& ints,
                                  lang::StringArray& strings);
    // The player's notice that the data file at path is damaged (what: worded as readLists
    // words it), with the way to mend it.
    static lang::String notice(lang::String const& path, lang::String const& what);
    // Empties the four lists, releasing the names and strings.
    static void clearLists(lang::StringArray& images, lang::StringArray& sounds,
                           lang::IntArray& ints, lang::StringArray& strings);
    // Where the file named name is, as the player finds it in folder: a store item is a file
    // of the store's named/FILE folder.
    static lang::String pathOf(lang::String const& name, lang::String const& folder);

    // The next token as an integer: a number truncated toward zero (2^31 to 2^32 - 1 keep their
    // 32-bit pattern, anything further out is clamped), anything else 0.
    static int readNumber(io::StreamTokenizer& t);
    // The text of the next token (the last word or quoted string for a number), as a new
    // string that the caller owns.
    static lang::String* readString(io::StreamTokenizer& t);

private:
    explicit DataFileReader(io::InputStream* in);
    ~DataFileReader();
    DataFileReader(DataFileReader const&) = delete;
    DataFileReader& operator=(DataFileReader const&) = delete;

    // Reads one count; false when the list cannot be read (the reading stops).
    bool count(int list, int& n);
    // Fills names entry by entry; false when the input ended inside the list.
    bool names(int list, lang::StringArray& out, int n);
    bool numbers(lang::IntArray& out, int n);
    bool endedInside(int list, int i, int n);

    lang::TRelease<io::StreamTokenizer> m_tokens;
    lang::String m_problem; // the first problem worth a message box
};

} // namespace sprite
