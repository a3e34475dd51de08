// tess_puzzlegen: paints the sample puzzles (preview build).
#include "tools/puzzlegen/landscape/Landscape.h"
#include "tools/resgen/Png.h"

#include <chrono>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    using namespace puzzlegen::landscape;
    std::string dir = argc > 1 ? argv[1] : "/tmp/pg";
    Scene scenes[] = {mountainLakeAtDawn(), summerMeadow(), sunsetBay(),
                      moonlitFjord(),      autumnValley(), winterEvening()};
    int n = 0;
    for (Scene const& s : scenes) {
        auto t0 = std::chrono::steady_clock::now();
        resgen::Picture p = paint(s, 1024, 768);
        auto png = resgen::encodePng(p, 1);
        std::ofstream(dir + "/land" + std::to_string(n++) + ".png", std::ios::binary)
            .write(reinterpret_cast<char const*>(png.data()), std::streamsize(png.size()));
        std::cout << std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()
                  << "s\n";
    }
}
