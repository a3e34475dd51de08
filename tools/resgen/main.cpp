// tess_resgen: writes the game's resources folder (data file, texts, pictures, sounds) and,
// on request, a contact sheet of every picture.
#include "tools/resgen/Fonts.h"
#include "tools/resgen/OutputFolder.h"
#include "tools/resgen/ResourceFolder.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr char kUsage[] =
    "usage: tess_resgen --out FOLDER [--contact-sheet FILE.png]\n"
    "Writes the resources folder of Tessaloon into FOLDER (made when missing) and, with\n"
    "--contact-sheet, one PNG that shows every picture with its index and frames.\n";

struct Options {
    std::string out;
    std::optional<std::string> contactSheet;
};

// Answers no value after printing why the arguments do not do.
std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue)
            options.out = argv[++i];
        else if (arg == "--contact-sheet" && hasValue)
            options.contactSheet = argv[++i];
        else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else {
            std::cerr << "tess_resgen: unexpected argument '" << arg << "'\n" << kUsage;
            return std::nullopt;
        }
    }
    if (options.out.empty()) {
        std::cerr << "tess_resgen: --out is required\n" << kUsage;
        return std::nullopt;
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = parse(argc, argv);
    if (!options)
        return 2;
    int status = 0;
    try {
        resgen::OutputFolder out(options->out);
        resgen::ResourceFolder resources;
        resources.write(out);
        if (options->contactSheet)
            resources.writeContactSheet(*options->contactSheet);
    } catch (std::exception const& e) {
        std::cerr << "tess_resgen: " << e.what() << "\n";
        status = 1;
    }
    resgen::Fonts::shutdown();
    return status;
}
