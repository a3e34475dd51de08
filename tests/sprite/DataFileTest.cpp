// The game data file: its four counted lists read through the canvas, the problems that end
// the reading, and the shipped file.
#include "sprite/DataFileReader.h"
#include "sprite/GameCanvas.h"

#include "core/ByteArrayInputStream.h"
#include "core/ResourceFile.h"
#include "core/TRelease.h"
#include "host/Alert.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/ScopedResourceStore.h"
#include "tests/support/TempFolder.h"
#include "window/AudioClip.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::optional<std::string>>;

// Copies each entry with the String's own length, so bytes after an embedded zero are kept. A null
// slot becomes nullopt, so an expectation can tell a missing entry from an empty name.
Names namesOf(lang::StringArray const& a) {
    Names out;
    for (int i = 0; i < a.length(); ++i) {
        if (lang::String* s = a.at(i))
            out.emplace_back(std::string(static_cast<char const*>(*s), size_t(s->length())));
        else
            out.emplace_back(std::nullopt);
    }
    return out;
}

// Treats the array's elements as contiguous storage from index 0, giving a vector that gtest can
// compare and print.
std::vector<int> intsOf(lang::IntArray const& a) {
    return std::vector<int>(&a[0], &a[0] + a.length());
}

// The four lists, read through the data file reader and released afterwards.
struct Lists {
    // Filled by readLists. The destructor releases every non-null String entry they hold.
    lang::StringArray images, sounds, strings;
    lang::IntArray ints;
    // The text readLists returns. The table expects it to be empty when the whole input was read.
    std::string problem;

    explicit Lists(std::string const& bytes) {
        // The stream is given the string's bytes and its exact size, so an input may hold any
        // bytes. TRelease holds the stream only for the constructor.
        lang::TRelease<io::ByteArrayInputStream> in(new io::ByteArrayInputStream(
            reinterpret_cast<unsigned char const*>(bytes.data()), int(bytes.size())));
        // Reading stops at the first problem. The lists keep the entries read up to then, which is
        // what the table's cases compare.
        lang::String p = sprite::DataFileReader::readLists(in, images, sounds, ints, strings);
        problem = static_cast<char const*>(p);
    }
    // Only the three name lists hold Strings to release; the integer list needs nothing.
    ~Lists() {
        for (lang::StringArray* list : {&images, &sounds, &strings})
            for (int i = 0; i < list->length(); ++i)
                if (lang::String* s = list->at(i))
                    s->release();
    }
};

// A 400-digit number, far beyond any integer type. The table expects it to be clamped to INT_MAX,
// not rejected.
std::string const kFourHundredDigits(400, '9');

// Problem and warning are matched as substrings, so a row need not repeat a whole message. The
// rows also pin down the number rules. A count of 2.9 reads as 2, and a count of -3 gives an empty
// list. 99999999999 becomes INT_MAX, 0xFFFFFFFF becomes -1, and 2147483648 becomes INT_MIN. A
// number where a name is expected is only a warning on standard error, and the reading goes on.
TEST(DataFileLists, TableOfInputs) {
    struct Case {
        char const* what;
        std::string input;
        Names images, sounds;
        std::vector<int> ints;
        Names strings;
        char const* problem; // a part of the problem; "" for none
        char const* warning; // a part of standard error; "" for none
    } const cases[] = {
        {"the four lists",
         "2 a.png \"b c.png\" 1 +click.wav 3 10 -4 x 0",
         {"a.png", "b c.png"},
         {"+click.wav"},
         {10, -4, 0},
         {},
         "",
         ""},
        {"comments and line ends anywhere",
         "; heading\r\n2\ra.png ; after\n\"b\"\r\n1 ; x\r s 1\n7\r\n1 \"t\" ; end",
         {"a.png", "b"},
         {"s"},
         {7},
         {"t"},
         "",
         ""},
        {"a count is truncated", "2.9 a b 0 0 0", {"a", "b"}, {}, {}, {}, "", ""},
        {"a negative count is an empty list", "-3 0 1 5 0", {}, {}, {5}, {}, "", ""},
        {"a count above the limit stops the reading",
         "1 a 2000000000 s 1 1 0",
         {"a"},
         {},
         {},
         {},
         "more than 100000",
         ""},
        {"the input ends among the image names",
         "2 a",
         {"a"},
         {},
         {},
         {},
         "ends inside its list of image names",
         ""},
        {"the input ends among the sound names",
         "0 2 s",
         {},
         {"s"},
         {},
         {},
         "ends inside its list of sound names",
         ""},
        {"the input ends among the integers",
         "0 0 3 1 2",
         {},
         {},
         {1, 2},
         {},
         "ends inside its list of integers, after 2 of 3 entries",
         ""},
        {"the input ends among the strings",
         "0 0 0 2 \"x\"",
         {},
         {},
         {},
         {"x"},
         "ends inside its list of strings",
         ""},
        {"the input ends before a count",
         "1 a",
         {"a"},
         {},
         {},
         {},
         "ends before its list of sound names",
         ""},
        {"a quoted entry cut short",
         "2 \"a\" \"b",
         {"a"},
         {},
         {},
         {},
         "ends inside entry 2 of its list of image names",
         ""},
        {"the last string cut short",
         "0 0 0 2 \"x\" \"Puzz",
         {},
         {},
         {},
         {"x"},
         "ends inside entry 2 of its list of strings",
         ""},
        {"integers beyond the range",
         "0 0 5 99999999999 " + kFourHundredDigits + " 0xFFFFFFFF -99999999999 2147483648 0",
         {},
         {},
         {INT_MAX, INT_MAX, -1, INT_MIN, INT_MIN},
         {},
         "",
         ""},
        {"a number where a name is expected",
         "2 a 5 0 0 0",
         {"a", "a"},
         {},
         {},
         {},
         "",
         "entry 1 of its image names"},
        {"empty input", "", {}, {}, {}, {}, "is empty", ""},
        {"only a comment", "; nothing else", {}, {}, {}, {}, "is empty", ""},
    };
    for (auto const& c : cases) {
        // Labels every failure in this iteration with the row's description.
        SCOPED_TRACE(c.what);
        // Standard error is captured around the reading alone, so that a row with no warning can
        // demand that nothing at all was written.
        testing::internal::CaptureStderr();
        // Built and destroyed within one iteration, so each row's Strings are released before the
        // next row runs.
        Lists lists(c.input);
        std::string const err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(namesOf(lists.images), c.images);
        EXPECT_EQ(namesOf(lists.sounds), c.sounds);
        EXPECT_EQ(intsOf(lists.ints), c.ints);
        EXPECT_EQ(namesOf(lists.strings), c.strings);
        // An empty problem column means the reading must end with no problem text at all.
        if (*c.problem)
            EXPECT_NE(lists.problem.find(c.problem), std::string::npos) << lists.problem;
        else
            EXPECT_EQ(lists.problem, "");
        if (*c.warning)
            EXPECT_NE(err.find(c.warning), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
    }
}

// A canvas that shows its lists, reading its data file as the game's set-up does.
class DataCanvas : public sprite::GameCanvas {
public:
    // Runs the two calls in set-up order: InitCanvas is given the folder and the file name, then
    // loadDataFile reads that file. The same canvas may read again, which the missing-file test
    // relies on.
    void read(std::string const& folder, char const* name) {
        InitCanvas(folder.c_str(), nullptr, name, -1);
        loadDataFile(folder.c_str());
    }
    // These accessors hand out the canvas's lists by reference, so a test sees exactly what
    // loadDataFile left in them.
    lang::StringArray& images() { return imageNames; }
    lang::StringArray& soundList() { return soundNames; }
    lang::IntArray& integers() { return ints; }
    lang::StringArray& stringList() { return strings; }
};

// Each test gets a fresh temporary folder, an alert recorder and a canvas. The recorder lets a
// test check that a data file problem raises no alert while reading.
class DataFileTest : public testing::Test {
protected:
    void expectEmpty(DataCanvas& canvas) {
        EXPECT_EQ(canvas.images().length(), 0);
        EXPECT_EQ(canvas.soundList().length(), 0);
        EXPECT_EQ(canvas.integers().length(), 0);
        EXPECT_EQ(canvas.stringList().length(), 0);
    }

    TempFolder m_tmp;
    AlertRecorder m_alerts;
    // adoptRef takes the new canvas's reference, so the canvas is released with the fixture.
    lang::Ref<DataCanvas> m_canvas = lang::adoptRef(new DataCanvas);
};

// The canvas keeps what is wrong with its data file for the loader, which tells the player;
// reading it shows nothing.
TEST_F(DataFileTest, AMissingFileIsAProblemThatNamesItAndLeavesEmptyLists) {
    // A good file is read first, so the later read of a missing file must also empty the lists
    // this read filled.
    m_tmp.write("game.dat", "1 a.png 1 s.wav 1 4 1 \"t\"");
    m_canvas->read(m_tmp.path().string(), "game.dat");
    ASSERT_EQ(m_canvas->images().length(), 1);
    EXPECT_EQ(m_canvas->dataFileProblem().length(), 0);

    m_canvas->read(m_tmp.path().string(), "missing.dat");
    EXPECT_TRUE(m_alerts.alerts.empty());
    // rfind from position 0 acts as a starts-with test: the message must begin with the full path
    // and the opening error. The error's own wording after that is not pinned down.
    std::string const problem = static_cast<char const*>(m_canvas->dataFileProblem());
    EXPECT_EQ(problem.rfind("The game data file " + m_tmp.path("missing.dat") +
                                " could not be read (Error Opening ",
                            0),
              0u)
        << problem;
    EXPECT_NE(problem.find("Installing the game again mends it."), std::string::npos);
    // The lists filled by the first read are empty after the failed one.
    expectEmpty(*m_canvas);
}

TEST_F(DataFileTest, AMissingStoreItemReadsEmptyAndIsAProblem) {
    // With the resource store rooted at the temporary folder, the name starting with + is not
    // opened as a plain file. The expected message shows that the store looks for it under
    // named/FILE.
    ScopedResourceStore store(m_tmp.path().string());
    m_canvas->read(m_tmp.path().string(), "+nosuchitem");
    EXPECT_TRUE(m_alerts.alerts.empty());
    EXPECT_EQ(std::string(m_canvas->dataFileProblem()),
              "The game data file " + m_tmp.path("named/FILE/nosuchitem") +
                  " is empty or missing. Installing the game again mends it.");
    expectEmpty(*m_canvas);
}

TEST_F(DataFileTest, ABrokenFileIsAProblemAndKeepsOnlyWhatWasRead) {
    // Two image names, then a sound count of 3 with only one entry. The message reports it as
    // after 1 of 3 entries.
    m_tmp.write("short.dat", "2 \"a.png\" \"b.png\" 3 \"s\"");
    m_canvas->read(m_tmp.path().string(), "short.dat");
    EXPECT_TRUE(m_alerts.alerts.empty());
    EXPECT_EQ(std::string(m_canvas->dataFileProblem()),
              "The game data file " + m_tmp.path("short.dat") +
                  " ends inside its list of sound names, after 1 of 3 entries. Installing the "
                  "game again mends it.");
    // Lists read before the input ended keep their entries, and the list after the break stays
    // empty.
    EXPECT_EQ(namesOf(m_canvas->images()), (Names{"a.png", "b.png"}));
    EXPECT_EQ(namesOf(m_canvas->soundList()), (Names{"s"}));
    EXPECT_EQ(m_canvas->integers().length(), 0);
}

// The data file exists and is valid, but it lies one level above the folder the canvas is given.
// Reaching it needs .., and that alone must give a problem and empty lists.
TEST_F(DataFileTest, NamesThatLeaveTheFolderAreNotOpened) {
    m_tmp.write("outside.dat", "1 a 0 0 0");
    // An empty file is written only so that the in folder exists. The failure can then come only
    // from the name that leaves it.
    m_tmp.write("in/x", "");
    m_canvas->read(m_tmp.path("in"), "../outside.dat");
    EXPECT_GT(m_canvas->dataFileProblem().length(), 0);
    expectEmpty(*m_canvas);
}

// Reads the shipped data file from the build's resource folder. It checks that the four lists have
// their known lengths, that every image name decodes and that every sound name loads.
TEST_F(DataFileTest, ShippedDataFileNamesEveryImageAndSound) {
    std::string const resources = TESS_RESOURCES_DIR;
    ScopedResourceStore store(resources);
    lang::setResourceDLL("Jigsaw.dll");
    m_canvas->read(resources, "+datfile");
    EXPECT_EQ(m_canvas->dataFileProblem().length(), 0)
        << static_cast<char const*>(m_canvas->dataFileProblem());
    // ASSERT rather than EXPECT, so that the loops below never index past the end of a shorter
    // list.
    ASSERT_EQ(m_canvas->images().length(), 98);
    ASSERT_EQ(m_canvas->soundList().length(), 9);
    ASSERT_EQ(m_canvas->integers().length(), 167);
    ASSERT_EQ(m_canvas->stringList().length(), 10);
    // Each image name is taken relative to the resource folder. The failure message gives the
    // index and the name.
    for (int i = 0; i < 98; ++i) {
        lang::String const& name = *m_canvas->images().at(i);
        lang::TRelease<window::Image> image(
            new window::Image(lang::String(resources.c_str()) + "/" + name));
        EXPECT_TRUE(image->valid()) << i << " " << static_cast<char const*>(name);
    }
    // The audio system is started before any clip loads and is stopped with deinitialize after the
    // last one.
    ASSERT_TRUE(window::AudioClip::initialize(nullptr, -1, 0));
    for (int i = 0; i < 9; ++i) {
        lang::String const& name = *m_canvas->soundList().at(i);
        lang::TRelease<window::AudioClip> clip(new window::AudioClip);
        EXPECT_TRUE(
            clip->load(lang::String(resources.c_str()) + "/" + name, window::AudioClip::kSample))
            << i << " " << static_cast<char const*>(name);
    }
    window::AudioClip::deinitialize();
}

} // namespace
