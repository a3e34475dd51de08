// The tools' shared command-line parser: values, the usage text, and what it refuses.
#include "tools/common/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one parse left behind. An empty status means parsing succeeded, and printed and errors hold
// the text written to the two streams.
struct Parsed {
    std::optional<int> status;
    std::string out, sheet, printed, errors;
    std::optional<std::string> contactSheet;
};

// Declares one required value, one plain optional value and one std::optional value. It then
// parses args with the program name prepended as argv[0].
Parsed parse(std::vector<char const*> args) {
    Parsed p;
    tools::CommandLine line("tool", "usage: tool --out FOLDER\n");
    line.required("--out", p.out);
    line.optional("--sheet", p.sheet);
    line.optional("--contact-sheet", p.contactSheet);
    args.insert(args.begin(), "tool");
    std::ostringstream printed, errors;
    p.status = line.parse(int(args.size()), args.data(), printed, errors);
    p.printed = printed.str();
    p.errors = errors.str();
    return p;
}

} // namespace

TEST(CommandLine, FillsTheNamedValues) {
    Parsed p = parse({"--sheet", "s.png", "--out", "res", "--contact-sheet", "c.png"});
    EXPECT_EQ(p.status, std::nullopt);
    EXPECT_EQ(p.out, "res");
    EXPECT_EQ(p.sheet, "s.png");
    EXPECT_EQ(p.contactSheet, "c.png");
    EXPECT_EQ(p.printed + p.errors, "");

    // Missing optionals keep their defaults: an empty string, and no value at all for the
    // std::optional.
    Parsed minimal = parse({"--out", "res"});
    EXPECT_EQ(minimal.status, std::nullopt);
    EXPECT_EQ(minimal.sheet, "");
    EXPECT_EQ(minimal.contactSheet, std::nullopt);
}

// The later --out wins. The word after an option is taken as its value even when it looks like an
// option.
TEST(CommandLine, KeepsTheLastValueAndTakesAnyWordAsAValue) {
    Parsed p = parse({"--out", "first", "--out", "--help"});
    EXPECT_EQ(p.status, std::nullopt);
    EXPECT_EQ(p.out, "--help");
}

// Help answers status 0 and puts the usage on the printed stream, even though an unknown option
// follows it.
TEST(CommandLine, PrintsTheUsageForHelp) {
    for (char const* help : {"--help", "-h"}) {
        Parsed p = parse({help, "--frobnicate"});
        EXPECT_EQ(p.status, 0) << help;
        EXPECT_EQ(p.printed, "usage: tool --out FOLDER\n") << help;
        EXPECT_EQ(p.errors, "") << help;
    }
}

// An empty value counts as missing, even when a later value empties an earlier one. --out=res is
// not split at the equals sign.
TEST(CommandLine, RefusesWhatItDoesNotKnowWithStatusTwo) {
    struct Case {
        char const* what;
        std::vector<char const*> args;
        char const* reason;
    } const cases[] = {
        {"nothing", {}, "tool: --out is required\n"},
        {"empty required value", {"--out", ""}, "tool: --out is required\n"},
        {"emptied by a later value", {"--out", "a", "--out", ""}, "tool: --out is required\n"},
        {"unknown option",
         {"--out", "a", "--frobnicate"},
         "tool: unexpected argument '--frobnicate'\n"},
        {"option without value", {"--out"}, "tool: unexpected argument '--out'\n"},
        {"stray word", {"res"}, "tool: unexpected argument 'res'\n"},
        {"value form with =", {"--out=res"}, "tool: unexpected argument '--out=res'\n"},
    };
    for (Case const& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_EQ(p.status, 2) << c.what;
        // Every refusal writes the program-prefixed reason and then the usage to errors, and
        // nothing to printed.
        EXPECT_EQ(p.errors, std::string(c.reason) + "usage: tool --out FOLDER\n") << c.what;
        EXPECT_EQ(p.printed, "") << c.what;
    }
}
