#pragma once

// What the gallery, thumbnail and start panel tests share: an options store kept in memory,
// puzzle packs with a one-colour PNG thumbnail, one-colour images and mouse events.

#include "core/ByteArray.h"
#include "core/Ref.h"
#include "core/String.h"
#include "host/BlockingCheck.h"
#include "sprite/User.h"
#include "tests/support/PixelCheck.h"
#include "tests/support/TempFolder.h"
#include "tools/makepack/PackWriter.h"
#include "window/Event.h"
#include "window/Image.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace gallery_testing {

// Options in memory: integers, strings and data, each in a map of its own.
class MemoryUser : public sprite::User {
public:
    int getIntOption(lang::String const& key, int def) override {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_ints.find(std::string(key));
        return it == m_ints.end() ? def : it->second;
    }
    // Writes keep the real store's rule: never under the canvas lock.
    void setIntOption(lang::String const& key, int value) override {
        TESS_ASSERT_BLOCKING_ALLOWED();
        std::lock_guard<std::mutex> hold(m_lock);
        m_ints[std::string(key)] = value;
    }
    lang::String getStringOption(lang::String const& key, lang::String const& def) override {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_strings.find(std::string(key));
        return it == m_strings.end() ? def : lang::String(it->second.c_str());
    }
    void setStringOption(lang::String const& key, lang::String const& value) override {
        TESS_ASSERT_BLOCKING_ALLOWED();
        std::lock_guard<std::mutex> hold(m_lock);
        m_strings[std::string(key)] = std::string(value);
    }
    bool hasInt(std::string const& key) {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_ints.count(key) != 0;
    }
    // Data reads keep the real store's rule too: they read the disk.
    bool getDataOption(lang::String const& key, lang::ByteArray& data) override {
        TESS_ASSERT_BLOCKING_ALLOWED();
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_data.find(std::string(key));
        if (it == m_data.end())
            return false;
        data.setSize(int(it->second.size()));
        for (size_t i = 0; i < it->second.size(); ++i)
            data[int(i)] = uint8_t(it->second[i]);
        return true;
    }
    bool getLargeDataOption(lang::String const& key, lang::ByteArray& data) override {
        return getDataOption(key, data);
    }
    void setData(std::string const& key, std::string const& bytes) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_data[key] = bytes;
    }
    // Forgets every option, as a store made afresh.
    void clear() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ints.clear();
        m_strings.clear();
        m_data.clear();
    }

private:
    std::mutex m_lock;
    std::map<std::string, int> m_ints;
    std::map<std::string, std::string> m_strings;
    std::map<std::string, std::string> m_data;
};

// A one-colour opaque image.
inline lang::Ref<window::Image> solid(int width, int height, uint32_t argb) {
    auto image = lang::adoptRef(new window::Image(width, height, 1, 1));
    for (int i = 0; i < width * height; ++i)
        image->getImageBuffer()[i] = argb;
    return image;
}

inline uint32_t pixel(window::Image& image, int x, int y) {
    return image.getImageBuffer()[size_t(y) * size_t(image.getImageBufferWidth() / 4) + size_t(x)];
}

// The bytes of a one-colour PNG.
inline std::vector<uint8_t> pngBytes(TempFolder const& folder, int width, int height,
                                     uint32_t argb) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), argb);
    std::string const path = folder.path("thumb.png");
    tess_test::writeArgbPng(path, pixels.data(), width, height, width);
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes a pack named `display` to relative (below the folder) with a one-colour thumbnail.
inline std::filesystem::path writePack(TempFolder const& folder, std::string const& relative,
                                       std::string const& display, int thumbWidth = 100,
                                       int thumbHeight = 80, uint32_t colour = 0xFF3060C0u) {
    makepack::PackContents c;
    c.name = display;
    c.description = "About " + display;
    c.packID = "PK01";
    c.thumbnail = pngBytes(folder, thumbWidth, thumbHeight, colour);
    c.picture = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> bytes = makepack::PackWriter::bytes(c);
    return folder.write(relative, std::string(bytes.begin(), bytes.end()));
}

// A mouse event at (x, y); the caller owns it.
inline lang::Ref<window::Event> mouse(int id, int x, int y) {
    auto e = lang::adoptRef(new window::Event(nullptr, id, nullptr));
    e->x = x;
    e->y = y;
    return e;
}

} // namespace gallery_testing
