#pragma once

// What the panel tests share: the shipped resources loaded as the game loads them, a clock
// that moves only when told, an options store kept in memory, and presses.

#include "core/ByteArray.h"
#include "core/IntArray.h"
#include "core/ObjectArray.h"
#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "core/Region.h"
#include "core/ResourceFile.h"
#include "game/JigsawCanvas.h"
#include "host/BlockingCheck.h"
#include "sprite/FrameClock.h"
#include "sprite/User.h"
#include "tests/support/DataFileImages.h"
#include "tests/support/ManualFrameClock.h"
#include "tests/support/ScopedResourceStore.h"
#include "window/AudioClip.h"
#include "window/Event.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace panel_testing {

using ManualClock = tess_test::ManualFrameClock;

// Options kept in memory; every write is counted.
class MemoryUser : public sprite::User {
public:
    int getIntOption(lang::String const& key, int def) override {
        auto it = ints.find(std::string(static_cast<char const*>(key)));
        return it == ints.end() ? def : it->second;
    }
    // Writes keep the real store's rule: never under the canvas lock.
    void setIntOption(lang::String const& key, int value) override {
        TESS_ASSERT_BLOCKING_ALLOWED();
        ints[std::string(static_cast<char const*>(key))] = value;
        ++writes[std::string(static_cast<char const*>(key))];
    }
    // Data options (saved puzzles): one map for both kinds; any thread. With failWrites set a
    // write is refused and keeps the stored value.
    bool setDataOption(lang::String const& key, lang::ByteArray& value) override {
        TESS_ASSERT_BLOCKING_ALLOWED();
        std::lock_guard<std::mutex> hold(dataLock);
        ++dataWrites;
        if (failWrites)
            return false;
        unsigned char const* p = value;
        data[std::string(static_cast<char const*>(key))].assign(p, p + value.length());
        return true;
    }
    bool setLargeDataOption(lang::String const& key, lang::ByteArray& value) override {
        return setDataOption(key, value);
    }
    // Data reads keep the real store's rule too: they read the disk.
    bool getDataOption(lang::String const& key, lang::ByteArray& value) override {
        TESS_ASSERT_BLOCKING_ALLOWED();
        std::lock_guard<std::mutex> hold(dataLock);
        auto it = data.find(std::string(static_cast<char const*>(key)));
        if (it == data.end())
            return false;
        value.setSize(int(it->second.size()));
        std::copy(it->second.begin(), it->second.end(), static_cast<unsigned char*>(value));
        return true;
    }
    bool getLargeDataOption(lang::String const& key, lang::ByteArray& value) override {
        return getDataOption(key, value);
    }
    std::vector<uint8_t> storedData(std::string const& key) {
        std::lock_guard<std::mutex> hold(dataLock);
        auto it = data.find(key);
        return it == data.end() ? std::vector<uint8_t>{} : it->second;
    }
    void storeData(std::string const& key, std::vector<uint8_t> const& bytes) {
        std::lock_guard<std::mutex> hold(dataLock);
        data[key] = bytes;
    }
    int dataWriteCount() {
        std::lock_guard<std::mutex> hold(dataLock);
        return dataWrites;
    }
    void setFailWrites(bool on) {
        std::lock_guard<std::mutex> hold(dataLock);
        failWrites = on;
    }
    // A store read from a file that cannot be written: every data write fails, and the player
    // was told so when the game started.
    void setReadOnly(bool on) {
        std::lock_guard<std::mutex> hold(dataLock);
        failWrites = on;
        readOnly = on;
    }
    bool isReadOnly() const override {
        std::lock_guard<std::mutex> hold(dataLock);
        return readOnly;
    }
    // A failed write gives the reason of a full disk, or of a read-only store.
    lang::String getWriteFailure() override {
        std::lock_guard<std::mutex> hold(dataLock);
        if (!failWrites)
            return "";
        return readOnly ? "The file that keeps your saved puzzles cannot be written: it, its "
                          "folder or its disk is read-only."
                        : "The disk that keeps your saved puzzles is full.";
    }

    lang::String getStringOption(lang::String const& key, lang::String const& def) override {
        auto it = strings.find(std::string(static_cast<char const*>(key)));
        return it == strings.end() ? def : lang::String(it->second.c_str());
    }
    void setStringOption(lang::String const& key, lang::String const& value) override {
        TESS_ASSERT_BLOCKING_ALLOWED();
        strings[std::string(static_cast<char const*>(key))] = static_cast<char const*>(value);
        ++writes[std::string(static_cast<char const*>(key))];
    }
    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
    std::map<std::string, int> writes;

private:
    mutable std::mutex dataLock;
    std::map<std::string, std::vector<uint8_t>> data;
    int dataWrites = 0;
    bool failWrites = false;
    bool readOnly = false;
};

// A sound that counts its play requests instead of playing.
class CountingClip : public window::AudioClip {
public:
    void play() override { ++plays; }
    void postPlay() override { ++plays; }
    std::atomic<int> plays{0};
};

// The shipped resources folder as the store, and the data file's images and integers read as
// the loader reads them.
class ShippedData {
public:
    ShippedData() : store(TESS_RESOURCES_DIR) {
        lang::setResourceDLL("Jigsaw.dll");
        canvas = lang::adoptRef(new Canvas);
        canvas->InitCanvas(lang::String(TESS_RESOURCES_DIR), nullptr, lang::String("+datfile"), -1);
        canvas->loadDataFile(lang::String(TESS_RESOURCES_DIR));
        loaded = std::make_unique<tess_test::DataFileImages>(lang::String(TESS_RESOURCES_DIR),
                                                             canvas->getImageList());
        images = &loaded->array();
        lang::IntArray& list = canvas->integers();
        ints = std::make_unique<lang::IntArray>(list.length());
        for (int i = 0; i < list.length(); ++i)
            (*ints)[i] = list[i];
    }
    // The first n images only (the array holds no references).
    std::unique_ptr<window::ImageArray> firstImages(int n) {
        auto out = std::make_unique<window::ImageArray>(n);
        for (int i = 0; i < n; ++i)
            (*out)[i] = loaded->at(i);
        return out;
    }
    std::unique_ptr<lang::IntArray> firstInts(int n) {
        auto out = std::make_unique<lang::IntArray>(n);
        for (int i = 0; i < n; ++i)
            (*out)[i] = (*ints)[i];
        return out;
    }
    // Gives the canvas eight counting sounds (sound 7 is the click) and a size.
    void giveSounds(int w, int h) {
        window::ImageArray none(0);
        lang::ObjectArray sounds(8);
        for (int i = 0; i < 8; ++i) {
            clips[i] = lang::adoptRef(new CountingClip);
            sounds[i] = lang::retainRef(clips[i].get()).detach();
        }
        canvas->sprite::GameCanvas::setImages(none, sounds);
        canvas->width = w;
        canvas->height = h;
    }
    int clicks() const { return clips[7] ? clips[7]->plays.load() : 0; }

    class Canvas : public jigsaw::JigsawCanvas {
    public:
        lang::IntArray& integers() { return ints; }
        int getCanvasWidth() override { return width; }
        int getCanvasHeight() override { return height; }
        jigsaw::GameTips* getGameTips() override { return tips; }
        int getPercent() override { return percent.load(); }
        void savingDone() override { ++savingDoneCalls; }
        bool getDesktopPictureAllowed() override { return pictureAllowed; }
        int width = 1024;
        int height = 768;
        jigsaw::GameTips* tips = nullptr;
        std::atomic<int> percent{0};
        int savingDoneCalls = 0;
        bool pictureAllowed = false;
    };

    ScopedResourceStore store;
    lang::Ref<Canvas> canvas;
    std::unique_ptr<tess_test::DataFileImages> loaded;
    window::ImageArray* images = nullptr; // loaded's
    std::unique_ptr<lang::IntArray> ints;
    lang::Ref<CountingClip> clips[8];
};

inline lang::Ref<window::Event> press(int x, int y, int id = 1) {
    auto e = lang::adoptRef(new window::Event(nullptr, id, nullptr));
    e->x = x;
    e->y = y;
    return e;
}

// One frame of a sprite, as its holder steps it.
inline bool step(sprite::SpriteBase& s) {
    util::RectangleNM rect;
    util::Region region;
    return s.nextFrame(1, rect, region);
}

} // namespace panel_testing
