/*
 * Reads a game data file made of four counted lists, in this order: image names, sound names,
 * integers and strings, with ';' comments and double-quoted entries. read empties the caller's
 * lists, then opens a "+" name through ByteArrayInputStream and any other name as a file in the
 * folder. It hands the stream to readLists, whose temporary reader reads each count and then its
 * entries, stopping at the first failure. The reason is kept in m_problem and comes back as a
 * sentence naming the file; an empty string means the whole file was read. Lists completed before
 * a failure keep their entries.
 */
#include "sprite/DataFileReader.h"

#include "core/ByteArrayInputStream.h"
#include "core/Exception.h"
#include "core/FileInputStream.h"
#include "core/Ref.h"
#include "core/StreamTokenizer.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace sprite {

namespace {

// Which list an entry belongs to, for messages.
char const* const kListNames[] = {"image names", "sound names", "integers", "strings"};

io::StreamTokenizer* adoptTokenizer(io::InputStream* in) {
    auto* t = new io::StreamTokenizer(in);
    // Line ends are not tokens, so entries may be spread over lines in any layout.
    t->eolIsSignificant(0);
    t->commentChar(';');
    t->quoteChar('"');
    t->parseNumbers();
    return t;
}

} // namespace

DataFileReader::DataFileReader(io::InputStream* in) : m_tokens(adoptTokenizer(in)) {}

DataFileReader::~DataFileReader() = default;

lang::String DataFileReader::read(lang::String const& name, lang::String const& folder,
                                  lang::StringArray& images, lang::StringArray& sounds,
                                  lang::IntArray& ints, lang::StringArray& strings) {
    // A file that cannot be opened leaves no list of an earlier one behind.
    clearLists(images, sounds, ints, strings);
    lang::String problem;
    try {
        lang::Ref<io::InputStream> in;
        if (name.startsWith("+"))
            in = lang::adoptRef(new io::ByteArrayInputStream(name));
        else
            in = lang::adoptRef(new io::FileInputStream(name, folder));
        problem = readLists(in.get(), images, sounds, ints, strings);
        in->close();
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
        problem = lang::String("could not be read (") + e->toString() + ")";
    }
    // When name x.txt in folder data cannot be opened, the message starts "The game data file
    // data/x.txt could not be read" and ends with the reinstall advice.
    return problem.length() > 0 ? notice(pathOf(name, folder), problem) : problem;
}

lang::String DataFileReader::notice(lang::String const& path, lang::String const& what) {
    return lang::String("The game data file ") + path + " " + what +
           ". Installing the game again mends it.";
}

lang::String DataFileReader::readLists(io::InputStream* in, lang::StringArray& images,
                                       lang::StringArray& sounds, lang::IntArray& ints,
                                       lang::StringArray& strings) {
    // The lists are cleared here as well, so a direct call also starts from empty lists.
    clearLists(images, sounds, ints, strings);
    DataFileReader reader(in);
    int n = 0;
    // The && chain stops at the first list that fails, leaving later lists empty; success or
    // failure is read from m_problem, not from complete.
    bool const complete = reader.count(0, n) && reader.names(0, images, n) && reader.count(1, n) &&
                          reader.names(1, sounds, n) && reader.count(2, n) &&
                          reader.numbers(ints, n) && reader.count(3, n) &&
                          reader.names(3, strings, n);
    (void)complete;
    return reader.m_problem;
}

void DataFileReader::clearLists(lang::StringArray& images, lang::StringArray& sounds,
                                lang::IntArray& ints, lang::StringArray& strings) {
    for (lang::StringArray* list : {&images, &sounds, &strings}) {
        // Each string entry is released before the size drops to zero; empty slots are skipped.
        for (int i = 0; i < list->length(); ++i)
            if (lang::String* s = list->at(i))
                s->release();
        list->setSize(0);
    }
    ints.setSize(0);
}

lang::String DataFileReader::pathOf(lang::String const& name, lang::String const& folder) {
    // A "+" name is an item of the resource store, which keeps its own files in named/FILE.
    lang::String const file =
        name.startsWith("+") ? lang::String("named/FILE/") + name.substring(1) : name;
    if (folder.length() == 0 || folder.endsWith("/"))
        return folder + file;
    return folder + "/" + file;
}

int DataFileReader::readNumber(io::StreamTokenizer& t) {
    // Any other token, or NaN, reads as 0, and the token is still consumed.
    if (t.nextToken() != io::StreamTokenizer::TT_NUMBER || std::isnan(t.numberValue))
        return 0;
    double const v = std::trunc(t.numberValue);
    // Hexadecimal colours are written as unsigned 32-bit values: they keep their bits.
    if (v >= 2147483648.0 && v <= 4294967295.0)
        return int(uint32_t(v));
    if (v > double(INT_MAX))
        return INT_MAX;
    if (v < double(INT_MIN))
        return INT_MIN;
    return int(v);
}

lang::String* DataFileReader::readString(io::StreamTokenizer& t) {
    // Takes the next token whatever its type; the caller owns the new string.
    t.nextToken();
    return new lang::String(t.stringValue);
}

bool DataFileReader::count(int list, int& n) {
    n = readNumber(*m_tokens);
    // readNumber has already consumed the count token, so the tokenizer's type tells whether the
    // input has ended.
    if (m_tokens->tokenType == io::StreamTokenizer::TT_EOF) {
        // The input ends before this list: it and the ones after it stay empty.
        m_problem = list == 0 ? lang::String("is empty or missing")
                              : lang::String("ends before its list of ") + kListNames[list];
        n = 0;
        return false;
    }
    if (n > kMaxListEntries) {
        m_problem = lang::String("announces ") + n + " entries in its list of " + kListNames[list] +
                    ", more than " + kMaxListEntries;
        n = 0;
        return false;
    }
    // A negative count, or a non-number read as 0, gives an empty list, and reading goes on.
    if (n < 0)
        n = 0;
    return true;
}

bool DataFileReader::names(int list, lang::StringArray& out, int n) {
    // The list is sized to the count first, then shrunk to the entries actually read if the input
    // ends, so no unfilled slot remains.
    out.setSize(n);
    for (int i = 0; i < n; ++i) {
        lang::String* entry = readString(*m_tokens);
        if (endedInside(list, i, n)) {
            entry->release();
            out.setSize(i);
            return false;
        }
        // A number where a name belongs is reported on stderr but still kept.
        if (m_tokens->tokenType == io::StreamTokenizer::TT_NUMBER)
            std::fprintf(stderr,
                         "Tessaloon: the game data file has a number where entry %d of "
                         "its %s should be a name\n",
                         i, kListNames[list]);
        out[i] = entry;
    }
    return true;
}

bool DataFileReader::numbers(lang::IntArray& out, int n) {
    out.setSize(n);
    for (int i = 0; i < n; ++i) {
        int const value = readNumber(*m_tokens);
        if (endedInside(2, i, n)) {
            out.setSize(i);
            return false;
        }
        out[i] = value;
    }
    return true;
}

bool DataFileReader::endedInside(int list, int i, int n) {
    // A quoted entry that the end cut short is no entry: what it names is not what was meant.
    if (m_tokens->quoteLeftOpen()) {
        // The message reads, for example, "ends inside entry 3 of its list of strings, after 2 of
        // 5 entries".
        m_problem = lang::String("ends inside entry ") + (i + 1) + " of its list of " +
                    kListNames[list] + ", after " + i + " of " + n + " entries";
        return true;
    }
    // Any token other than the end of input means the entry was read whole.
    if (m_tokens->tokenType != io::StreamTokenizer::TT_EOF)
        return false;
    m_problem = lang::String("ends inside its list of ") + kListNames[list] + ", after " + i +
                " of " + n + " entries";
    return true;
}

} // namespace sprite
