// The tool's parts that have rules of their own: the data file (with its text conversion) and
// strings writers, the WAV writer, the sample scaling and the picture's pixel hand-over.
#include "ToolSupport.h"

#include "host/Windows1252.h"
#include "tools/resgen/DataFile.h"
#include "tools/resgen/Picture.h"
#include "tools/resgen/StringsFile.h"
#include "tools/resgen/Synth.h"
#include "tools/resgen/Wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

using namespace resgen;

namespace {

GameDataFile smallFile() {
    GameDataFile f;
    f.images = {{"img/a.png", "first"}, {"", "unused"}};
    f.sounds = {{"click.wav", ""}};
    f.ints = {{-24, "from the bottom"}, {0x3C2814, "colour", true}};
    f.strings = {{"caf\xC3\xA9 %d", "label"}};
    return f;
}

} // namespace

// The data file stores its texts with the host's converter, so the game reads back every
// character that the tool accepts, the five controls that Windows-1252 leaves undefined too.
TEST(DataFileWriter, StoresTextsInWindows1252AndRefusesTheRest) {
    struct Case {
        char const* what;
        std::string utf8;
        std::optional<std::string> stored;
    } const cases[] = {
        {"ASCII", "Page %d of %d", std::string("Page %d of %d")},
        {"empty", "", std::string()},
        {"Latin-1 letter", "caf\xC3\xA9", std::string("caf\xE9")},
        {"euro sign", "\xE2\x82\xAC", std::string("\x80")},
        {"curly quotes", "\xE2\x80\x9Cx\xE2\x80\x9D", std::string("\x93x\x94")},
        {"dash", "\xE2\x80\x93", std::string("\x96")},
        {"no-break space", "\xC2\xA0", std::string("\xA0")},
        {"undefined in the code page", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D",
         std::string("\x81\x8D\x8F\x90\x9D")},
        {"Greek letter", "\xCE\xB1", std::nullopt},
        {"emoji", "\xF0\x9F\x98\x80", std::nullopt},
        {"C1 control whose byte is the euro sign", "\xC2\x80", std::nullopt},
        {"lone continuation byte", "\x80", std::nullopt},
        {"truncated sequence", "caf\xC3", std::nullopt},
        {"overlong slash", "\xC0\xAF", std::nullopt},
        {"surrogate", "\xED\xA0\x80", std::nullopt},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
    };
    for (Case const& c : cases) {
        GameDataFile f = smallFile();
        f.strings[0].text = c.utf8;
        if (!c.stored) {
            EXPECT_THROW(formatDataFile(f), std::invalid_argument) << c.what;
            continue;
        }
        toolsupport::DataLists lists = toolsupport::readDataLists(formatDataFile(f));
        ASSERT_EQ(lists.strings.size(), 1u) << c.what;
        EXPECT_EQ(lists.strings[0].text, *c.stored) << c.what;
        EXPECT_EQ(
            host::Windows1252::toUtf8(lists.strings[0].text.data(), lists.strings[0].text.size()),
            c.utf8)
            << c.what << ": the game reads back what the tool was given";
    }
}

TEST(DataFileWriter, WritesCountedQuotedListsWithCrLf) {
    std::string text = formatDataFile(smallFile());
    toolsupport::DataLists lists = toolsupport::readDataLists(text);
    ASSERT_EQ(lists.images.size(), 2u);
    EXPECT_EQ(lists.images[0].text, "img/a.png");
    EXPECT_EQ(lists.images[1].text, "");
    EXPECT_TRUE(lists.images[1].quoted) << "an empty entry is a quoted empty string";
    ASSERT_EQ(lists.sounds.size(), 1u);
    EXPECT_EQ(lists.ints, (std::vector<long>{-24, 0x3C2814}));
    ASSERT_EQ(lists.strings.size(), 1u);
    EXPECT_EQ(lists.strings[0].text, "caf\xE9 %d") << "stored in Windows-1252";
    EXPECT_NE(text.find("0x3C2814"), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        EXPECT_EQ(text[i - 1], '\r');
}

TEST(DataFileWriter, RefusesTextsTheFormatCannotHold) {
    struct Case {
        char const* what;
        void (*spoil)(GameDataFile&);
    } const cases[] = {
        {"double quote in a name", [](GameDataFile& f) { f.images[0].text = "a\"b.png"; }},
        {"double quote in a string", [](GameDataFile& f) { f.strings[0].text = "say \"hi\""; }},
        {"character outside Windows-1252", [](GameDataFile& f) { f.strings[0].text = "\xCE\xB1"; }},
        {"line break in a note", [](GameDataFile& f) { f.ints[0].note = "two\nlines"; }},
    };
    for (Case const& c : cases) {
        GameDataFile f = smallFile();
        c.spoil(f);
        EXPECT_THROW(formatDataFile(f), std::invalid_argument) << c.what;
    }
}

TEST(StringsWriter, WritesOneTabSeparatedLineEach) {
    EXPECT_EQ(formatStringsFile({{102, "`l"}, {1009, "pieces"}}), "102\t`l\n1009\tpieces\n");
}

TEST(StringsWriter, RefusesWhatTheGameCannotRead) {
    std::vector<std::vector<NumberedString>> const bad = {
        {{1, "a"}, {1, "b"}},                          // an id twice
        {{1, "tab\there"}},                            // a tab ends the id's text early
        {{1, "two\nlines"}},                           // one line per string
        {{1, "\xE2\x82\xAC ok"}, {2, "\xE2\x88\x9E"}}, // infinity is not in Windows-1252
    };
    for (auto const& strings : bad)
        EXPECT_THROW(formatStringsFile(strings), std::invalid_argument) << strings.back().text;
}

TEST(WavWriter, WritesAPlainPcmHeaderAndLittleEndianSamples) {
    std::vector<std::uint8_t> wav = encodeWav({0, 1, -2, 32767}, 22050);
    ASSERT_EQ(wav.size(), 44u + 8u);
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(wav[at]) | std::uint32_t(wav[at + 1]) << 8 |
               std::uint32_t(wav[at + 2]) << 16 | std::uint32_t(wav[at + 3]) << 24;
    };
    auto u16 = [&](std::size_t at) { return std::uint16_t(wav[at] | wav[at + 1] << 8); };
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(u32(4), 36u + 8u);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u16(20), 1) << "PCM";
    EXPECT_EQ(u16(22), 1) << "mono";
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(u32(28), 44100u) << "bytes per second";
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32(40), 8u);
    EXPECT_EQ(u16(46), 1);
    EXPECT_EQ(u16(48), 0xFFFE) << "-2";
    EXPECT_EQ(u16(50), 0x7FFF);
}

TEST(SampleScaling, PeaksAtTheAskedLevelAndKeepsSilenceSilent) {
    synth::Buffer b = {0.0, 0.25, -0.5, 0.1};
    std::vector<std::int16_t> pcm = synth::toPcm16(b, -6.0);
    EXPECT_EQ(pcm[2], -16422) << "-0.5 becomes the peak at -6 dBFS: 10^(-6/20) x 32767";
    EXPECT_EQ(pcm[1], 8211);
    EXPECT_EQ(pcm[0], 0);
    EXPECT_EQ(synth::toPcm16(synth::Buffer(5, 0.0), -3.0), std::vector<std::int16_t>(5, 0));
}

TEST(SoundEnvelope, ToneStartsAndEndsAtRest) {
    synth::Buffer b = synth::silence(0.1);
    synth::addTone(b, 0, 0.1, 1000, 1000, 1.0, {0.005, 0, 0.01});
    ASSERT_EQ(b.size(), 2205u);
    EXPECT_NEAR(b.front(), 0.0, 1e-9);
    EXPECT_NEAR(b.back(), 0.0, 1e-3);
    double peak = 0;
    for (double v : b)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.95);
}

// Cairo keeps premultiplied pixels; the PNG files need straight alpha, and colour under
// transparent pixels must not leak out as noise.
TEST(PictureHandOver, UndoesPremultiplication) {
    Picture p(3, 1);
    p.setPixel(0, 0, Rgba::hex(0xFF8000, 1.0));
    p.setPixel(1, 0, Rgba::hex(0xFF8000, 0.5));
    p.setPixel(2, 0, Rgba::hex(0xFF8000, 0.0));
    std::vector<std::uint8_t> rgba = p.straightRgba();
    EXPECT_EQ(rgba, (std::vector<std::uint8_t>{255, 128, 0, 255, 255, 128, 0, 128, 0, 0, 0, 0}));
}

TEST(PictureHandOver, SheetCellsAreClippedToTheirFrame) {
    Picture sheet = drawSheet(2, 2, 1, 2, [](cairo_t* cr, int cell) {
        if (cell == 0) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr); // paints only the first cell
        }
    });
    std::vector<std::uint8_t> rgba = sheet.straightRgba();
    ASSERT_EQ(rgba.size(), 2u * 4u * 4u);
    for (std::size_t px = 0; px < 8; ++px)
        EXPECT_EQ(rgba[px * 4 + 3], px < 4 ? 255 : 0) << "pixel " << px;
}
