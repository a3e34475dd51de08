#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// The command line of a resource tool: "--name VALUE" options, "--help" (or "-h") for the usage
// text, nothing else. The tool names each option and the string it fills, then parses:
//
//     tools::CommandLine line("tess_resgen", kUsage);
//     line.required("--out", options.out);
//     line.optional("--contact-sheet", options.contactSheet);
//     if (std::optional<int> status = line.parse(argc, argv))
//         return *status;
//
// An option given twice keeps its last value.
class CommandLine {
public:
    CommandLine(std::string program, std::string usage);

    // An option that must end up with a value that is not empty.
    void required(std::string name, std::string& value);
    // An option that may be left out; value stays empty then.
    void optional(std::string name, std::string& value);
    void optional(std::string name, std::optional<std::string>& value);

    // Fills the named values from the arguments (argv[0] is the program). Answers no value when
    // the tool should run; 0 after printing the usage to out for --help; 2 after printing why
    // the arguments do not do, and the usage, to errors.
    std::optional<int> parse(int argc, char const* const* argv, std::ostream& out,
                             std::ostream& errors) const;
    // parse with standard output and standard error.
    std::optional<int> parse(int argc, char const* const* argv) const;

private:
    struct Option {
        std::string name;
        std::string* text = nullptr;
        std::optional<std::string>* maybe = nullptr;
        bool required = false;
    };

    Option const* find(std::string const& name) const;
    std::optional<int> refuse(std::ostream& errors, std::string const& why) const;

    std::string m_program;
    std::string m_usage;
    std::vector<Option> m_options;
};

} // namespace tools
