/*
 * Parses "--name VALUE" pairs into strings the caller registered through required and optional.
 * Each Option points at exactly one of text or maybe. parse writes through whichever one is set,
 * then checks the required ones. It answers an exit status when the tool should stop.
 */
#include "tools/common/CommandLine.h"

#include <iostream>

namespace tools {

CommandLine::CommandLine(std::string program, std::string usage)
    : m_program(std::move(program)), m_usage(std::move(usage)) {}

void CommandLine::required(std::string name, std::string& value) {
    m_options.push_back({std::move(name), &value, nullptr, true});
}

void CommandLine::optional(std::string name, std::string& value) {
    m_options.push_back({std::move(name), &value, nullptr, false});
}

void CommandLine::optional(std::string name, std::optional<std::string>& value) {
    m_options.push_back({std::move(name), nullptr, &value, false});
}

CommandLine::Option const* CommandLine::find(std::string const& name) const {
    for (Option const& option : m_options)
        if (option.name == name)
            return &option;
    return nullptr;
}

std::optional<int> CommandLine::refuse(std::ostream& errors, std::string const& why) const {
    errors << m_program << ": " << why << "\n" << m_usage;
    return 2;
}

std::optional<int> CommandLine::parse(int argc, char const* const* argv, std::ostream& out,
                                      std::ostream& errors) const {
    // Index 0 is the program name, so parsing starts at 1.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out << m_usage;
            return 0;
        }
        Option const* option = find(arg);
        // An unknown word is refused, and so is a known option with no word after it. Both give
        // the same message.
        if (!option || i + 1 >= argc)
            return refuse(errors, "unexpected argument '" + arg + "'");
        // Each argument consumes the next word as its value. An option given twice therefore keeps
        // the later value.
        if (option->text)
            *option->text = argv[++i];
        else
            *option->maybe = argv[++i];
    }
    // A required option always has text set, because required registers the std::string overload.
    // An empty value after "--out" counts as missing.
    for (Option const& option : m_options)
        if (option.required && option.text->empty())
            return refuse(errors, option.name + " is required");
    return std::nullopt;
}

std::optional<int> CommandLine::parse(int argc, char const* const* argv) const {
    return parse(argc, argv, std::cout, std::cerr);
}

} // namespace tools
