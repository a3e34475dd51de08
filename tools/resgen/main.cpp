// tess_resgen: writes the game's resources folder (data file, texts, pictures, sounds) and,
// on request, a contact sheet of every picture and the program's icons.
#include "tools/common/CommandLine.h"
#include "tools/resgen/AppIcon.h"
#include "tools/resgen/Fonts.h"
#include "tools/resgen/OutputFolder.h"
#include "tools/resgen/ResourceFolder.h"

#include <exception>
#include <iostream>
#include <optional>
#include <string>

namespace {

constexpr char kUsage[] =
    "usage: tess_resgen --out FOLDER [--contact-sheet FILE.png] [--icons FOLDER]\n"
    "Writes the resources folder of Tessaloon into FOLDER (made when missing); with\n"
    "--contact-sheet, one PNG that shows every picture with its index and frames; with --icons,\n"
    "the program's icon at each size as SIZExSIZE/apps/tessaloon.png in an icon theme's folder.\n";

struct Options {
    std::string out;
    std::optional<std::string> contactSheet;
    std::optional<std::string> icons;
};

// When line.parse gives a value, main returns it at once as the exit status and writes nothing.
std::optional<int> parse(int argc, char** argv, Options& options) {
    tools::CommandLine line("tess_resgen", kUsage);
    line.required("--out", options.out);
    line.optional("--contact-sheet", options.contactSheet);
    line.optional("--icons", options.icons);
    return line.parse(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (std::optional<int> status = parse(argc, argv, options))
        return *status;
    int status = 0;
    try {
        // The resources are written first. The contact sheet and the icons follow only if that
        // succeeded, since any exception skips the rest of the block.
        resgen::OutputFolder out(options.out);
        resgen::ResourceFolder resources;
        resources.write(out);
        if (options.contactSheet)
            resources.writeContactSheet(*options.contactSheet);
        if (options.icons) {
            // The icons go to their own folder, which does not depend on --out.
            resgen::OutputFolder icons(*options.icons);
            resgen::writeAppIcons(icons);
        }
    } catch (std::exception const& e) {
        // Any std::exception ends in one message and exit status 1.
        std::cerr << "tess_resgen: " << e.what() << "\n";
        status = 1;
    }
    // Runs after the try block on success and failure alike, before main returns.
    resgen::Fonts::shutdown();
    return status;
}
