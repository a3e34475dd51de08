#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "core/String.h"
#include "game/JigInfo.h"
#include "sprite/AnimateSprite.h"
#include "window/Color.h"

#include <atomic>
#include <string>

namespace lang {
class ByteArray;
}

namespace window {
class Event;
class Font;
class FontMetrics;
class Image;
} // namespace window

namespace sprite {
class ButtonSprite;
class User;
} // namespace sprite

namespace jigsaw {

class PictureChecksums;

// One puzzle of the gallery: a pack's header read when it is made, the state of its saved
// puzzle (and whether it was made on the picture that the pack holds now), and a framed thumbnail
// picture with the puzzle's name, an info button and a badge for a puzzle in progress or completed.
// The picture is decoded later (readImage, then takeImage); until then the shared placeholder
// stands in its place.
//
// Ownership: the info button and the metrics; the class-wide images hold one reference each.
// Threads: made where the gallery scans (loader thread at start, the canvas's disk thread
// later); readImage reads only what the constructor set, so it runs on any thread without a lock
// (on a canvas, on its disk thread); everything else, takeImage and markReading included, runs
// under the canvas lock on a started canvas: drawing in the canvas redraw, presses on the input
// thread. The class-wide members are set before any gallery
// exists, and by the gallery's construction.
class ThumbnailSprite : public sprite::AnimateSprite {
public:
    TESS_CLASS(ThumbnailSprite, AnimateSprite);

    static constexpr int kWidth = 128;
    // The picture box: pictures are fitted into it, and presses on it count.
    static constexpr int kPictureWidth = 124;
    static constexpr int kPictureHeight = 92;

    // Reads the pack's header; throws lang::Exception "Error Reading JIG Info" when it does not
    // read, or the stream's "Error Opening " when the file does not open. The checksum of the
    // pack's picture, when a saved record asks for it, comes from checksums (null: read from the
    // pack).
    ThumbnailSprite(lang::String const& folder, lang::String const& category,
                    lang::String const& fileName, sprite::User* user,
                    PictureChecksums* checksums = nullptr);
    ~ThumbnailSprite() override;
    ThumbnailSprite(ThumbnailSprite const&) = delete;
    ThumbnailSprite& operator=(ThumbnailSprite const&) = delete;

    void drawSprite(window::Graphics& g) override;
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;

    // The thumbnail picture as read from the pack: the decoded image, or null and the line that
    // says why not.
    struct Picture {
        lang::Ref<window::Image> image;
        std::string failure;
    };
    // Reads and decodes the thumbnail picture from the pack. A pack or picture that does not
    // read is a failure in the answer; only what is no fault of the pack (memory running out)
    // is thrown. It works on the disk and touches no sprite state: any thread, no lock, and
    // never under the canvas lock.
    Picture readImage() const;
    // Shows what readImage found. A picture that could not be read or decoded marks the
    // thumbnail failed (it keeps the placeholder, and the failure is printed once) so that it
    // is not tried again.
    void takeImage(Picture picture);
    // readImage and takeImage at once, for a thumbnail on no canvas.
    void loadImage();
    // A read has been started for it: it needs no other.
    void markReading() { reading = 1; }
    // Its read ended without a picture to show: with failed, it is not tried again (why is
    // printed); otherwise it needs its picture as before.
    void endReading(bool failed, std::string const& why);
    // Disk thread, as each thumbnail's picture is read: lets a test make a read throw, as a
    // decoder that runs out of memory does. Null (the default) does nothing.
    using ReadHook = void (*)(ThumbnailSprite const& thumbnail);
    static void setReadHook(ReadHook hook) { readHook.store(hook); }
    unsigned char isImageLoaded() const { return imageLoaded; }
    bool hasFailed() const { return failed != 0; }
    // Neither decoded nor failed, nor being read.
    bool needsImage() const { return !imageLoaded && !failed && !reading; }

    // The point of the event is taken relative to the thumbnail's holder. True when the
    // thumbnail takes it; onInfo is 1 on the info button, 0 on the picture area.
    bool mouseDown(window::Event* event, int& onInfo);
    bool mouseMove(window::Event* event, int& onInfo);
    void setSelected(unsigned char on);
    unsigned char isSelected() const { return selected; }

    lang::String& getName() { return header.name; }
    lang::String& getDescription() { return header.description; }
    lang::String& getPackName() { return header.packName; }
    lang::String& getFileName() { return fileName; }
    lang::String const& getPath() const { return path; }
    // The key of its saved puzzle: the category folder it was read from, ":" and its file name.
    lang::String const& getKey() const { return key; }
    unsigned char getDesktopPictureAllowed() const { return header.desktopPicture; }
    int getState() const { return state; }
    // The saved record was made on another picture than the pack holds now (the pack was
    // remade): it earns no badge, and its game is not resumed.
    bool isPackChanged() const { return packChanged; }
    int getTextHeight() const { return textHeight; }
    sprite::ButtonSprite* getInfoButton() const { return infoButton.get(); }

    // Each keeps one reference to its image and releases the one it replaces.
    static void setBadges(window::Image* done, window::Image* inProgress, window::Image* info);
    static void setPlaceholder(window::Image* placeholder);
    static void setColors(int text, int normalFrame, int selectedFrame, int shadow);
    // The name as the thumbnails' font fits it into `width` pixels: whole, or its head cut at
    // the end with an ellipsis (as "Mountains at Da" and the ellipsis); the ellipsis alone when no
    // byte fits with it, and nothing when even that is too wide.
    static lang::String fitName(lang::String const& name, int width);

    static window::Color s_textColor;
    static window::Color s_normalFrameColor;
    static window::Color s_selectedFrameColor;
    static window::Color s_textShadowColor;
    static unsigned char s_textShadows;

private:
    // The user-interface font, plain, size 12, made on first use.
    static window::Font* font();
    void readState(sprite::User* user, PictureChecksums* checksums);
    // Reads the pack's picture (through checksums when given) when the record keeps the checksum
    // of its own.
    bool earnedOnAnotherPicture(lang::ByteArray const& record, PictureChecksums* checksums);
    void drawName(window::Graphics& g);
    void drawPicture(window::Graphics& g, window::Image& p, int frameX, int frameY);

    jighandler::JigInfo header;
    lang::String fileName;
    lang::String path;
    lang::String key;
    unsigned char imageLoaded = 0;
    unsigned char failed = 0;
    unsigned char reading = 0;
    lang::Ref<sprite::ButtonSprite> infoButton;
    lang::Ref<window::FontMetrics> metrics;
    unsigned char selected = 0;
    int state = 0;
    bool packChanged = false;
    int textHeight = 0;
    // The name as drawn, fitted to the room the row had (-1: not fitted yet).
    lang::String fittedName;
    int fittedWidth = -1;

    static lang::Ref<window::Image> s_placeholder;
    static lang::Ref<window::Image> s_done;
    static lang::Ref<window::Image> s_inProgress;
    static lang::Ref<window::Image> s_info;
    static inline std::atomic<ReadHook> readHook{nullptr};
};

} // namespace jigsaw
