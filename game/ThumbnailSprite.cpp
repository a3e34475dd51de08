/*
 * Builds one gallery entry for a puzzle pack. The constructor reads the pack's header and the
 * user's saved record, and from that record state and packChanged choose a badge. The thumbnail
 * picture comes later, through readImage and takeImage or through loadImage, while markReading and
 * endReading track a read in flight. drawSprite draws the frame, then the name fitted by fitName
 * and cached per width, then the picture, the info button at the sprite's offset, and the badge.
 * The class-wide images and colours set by setBadges, setPlaceholder and setColors are shared by
 * every thumbnail, and the base sprite starts from whatever placeholder is set when it is made.
 */
#include "game/ThumbnailSprite.h"

#include "core/ByteArray.h"
#include "core/Exception.h"
#include "core/PlatformIndependent.h"
#include "core/RectangleNM.h"
#include "game/JigsawCanvas.h"
#include "game/PictureChecksums.h"
#include "game/SavedPuzzle.h"
#include "sprite/ButtonSprite.h"
#include "sprite/User.h"
#include "window/Event.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/OffsetScope.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace jigsaw {

// Defaults until setColors replaces them: white text and plain frame, an orange selected frame,
// and a shadow drawn in a dark purple.
window::Color ThumbnailSprite::s_textColor(255, 255, 255);
window::Color ThumbnailSprite::s_normalFrameColor(255, 255, 255);
window::Color ThumbnailSprite::s_selectedFrameColor(255, 187, 0);
window::Color ThumbnailSprite::s_textShadowColor(99, 33, 99);
unsigned char ThumbnailSprite::s_textShadows = 1;
// Null until setPlaceholder and setBadges fill them; drawName treats a null info image as zero
// width.
lang::Ref<window::Image> ThumbnailSprite::s_placeholder;
lang::Ref<window::Image> ThumbnailSprite::s_done;
lang::Ref<window::Image> ThumbnailSprite::s_inProgress;
lang::Ref<window::Image> ThumbnailSprite::s_info;

namespace {

// The first bytes of a saved puzzle's record that name a version with a state byte after them.
bool isSavedPuzzleVersion(int v) {
    return v == 4 || v == 5 || v == 6;
}

// Columns kept clear between the name, its shadow included, and the info button.
constexpr int kNameGap = 3;
// The ellipsis of Windows-1252.
constexpr char kEllipsis = '\x85';

} // namespace

window::Font* ThumbnailSprite::font() {
    // A function-local static, built once on first call and kept until exit, so every thumbnail
    // and fitName share one font.
    static lang::Ref<window::Font> const shared = lang::adoptRef(new window::Font(
        static_cast<char const*>(platform_independent::FontName()), 0, 12, 0, 0, 0));
    return shared.get();
}

ThumbnailSprite::ThumbnailSprite(lang::String const& folder, lang::String const& category,
                                 lang::String const& file, sprite::User* user,
                                 PictureChecksums* checksums)
    : AnimateSprite(s_placeholder.get(), 1, 1), fileName(file), key(category + ":" + file) {
    shownNow = 0;
    path = folder;
    // Adds the separator only when it is missing: folder "packs" or "packs/" with file "a.jig"
    // both give "packs/a.jig".
    if (!folder.endsWith("/"))
        path += "/";
    path += file;
    metrics = lang::adoptRef(font()->getFontMetrics());
    textHeight = metrics->getHeight();
    // The width is fixed at kWidth (128); the height is the text row plus a fixed 99 pixels above
    // it.
    setSize(kWidth, textHeight + 99);
    // The header must be read before readState, because earnedOnAnotherPicture passes it on to the
    // checksum lookup.
    if (!header.ReadInfo(path))
        throw new lang::Exception("Error Reading JIG Info");
    readState(user, checksums);
    infoButton = lang::adoptRef(new sprite::ButtonSprite(s_info.get(), 1, 2, 1, 0, -1, -1, -1));
    int const w = infoButton->getWidth(), h = infoButton->getHeight();
    // The button sits in the bottom-right corner, 2 pixels in from each edge, in coordinates
    // relative to the thumbnail; this is why drawSprite uses an OffsetScope and the mouse handlers
    // subtract x and y.
    infoButton->setPosition(kWidth - w - 2, height - h - 2);
    infoButton->enable(1);
    infoButton->show(1);
}

ThumbnailSprite::~ThumbnailSprite() = default;

void ThumbnailSprite::readState(sprite::User* user, PictureChecksums* checksums) {
    // No user, no record, an empty record or one of another version all leave state 0 and
    // packChanged false, so no badge is drawn.
    if (!user)
        return;
    lang::ByteArray record;
    // The large store is tried first, and the plain one only when the large one has nothing under
    // the key.
    if (!user->getLargeDataOption(key, record) && !user->getDataOption(key, record))
        return;
    if (record.length() < 1 || !isSavedPuzzleVersion(record[0]))
        return;
    // A version byte with no state byte after it gives -1, which matches neither badge.
    state = record.length() >= 2 ? int(record[1]) : -1;
    packChanged = earnedOnAnotherPicture(record, checksums);
}

// A record that keeps the checksum of the picture it was made on, when the pack's picture is
// now another: the pack was remade, and the record's badge was not earned on it.
bool ThumbnailSprite::earnedOnAnotherPicture(lang::ByteArray const& record,
                                             PictureChecksums* checksums) {
    std::optional<uint32_t> const earnedOn = SavedPuzzle::pictureChecksumOf(
        static_cast<unsigned char const*>(record), size_t(record.length()));
    // A record without a checksum cannot be compared, so its badge stands.
    if (!earnedOn)
        return false;
    // A thumbnail made alone reads the picture for itself.
    PictureChecksums own;
    std::optional<uint32_t> const now = (checksums ? *checksums : own).of(path, header);
    // A pack that no longer reads is told when it is chosen; the badge stays meanwhile.
    return now && *now != *earnedOn;
}

void ThumbnailSprite::setBadges(window::Image* done, window::Image* inProgress,
                                window::Image* info) {
    // Replaces the shared references for every thumbnail, including those already made, since
    // drawSprite and drawName read them at draw time.
    s_done = lang::retainRef(done);
    s_inProgress = lang::retainRef(inProgress);
    s_info = lang::retainRef(info);
}

void ThumbnailSprite::setPlaceholder(window::Image* placeholder) {
    s_placeholder = lang::retainRef(placeholder);
}

void ThumbnailSprite::setColors(int text, int normalFrame, int selectedFrame, int shadow) {
    s_textColor = window::Color(text);
    s_normalFrameColor = window::Color(normalFrame);
    s_selectedFrameColor = window::Color(selectedFrame);
    // A shadow of 0 or below turns the shadow off and keeps the previous shadow colour.
    s_textShadows = shadow > 0 ? 1 : 0;
    if (shadow > 0)
        s_textShadowColor = window::Color(shadow);
}

void ThumbnailSprite::drawSprite(window::Graphics& g) {
    // The constructor clears shownNow, so nothing is drawn until it is set.
    if (!shownNow)
        return;
    // With no picture, the badge is placed from the sprite's own corner.
    int frameX = x, frameY = y;
    if (window::Image* p = image.get()) {
        // A picture taller than the box is placed as if it fitted, and clipped like a wider one.
        int const d = std::min(p->getWidth(), kPictureWidth);
        int const ph = std::min(p->getHeight(), kPictureHeight);
        // The frame is centred across the box and aligned to its bottom: a 100×60 picture gives
        // frameX = x + 12 and frameY = y + 32.
        frameX = x + (kPictureWidth - d) / 2;
        frameY = y + kPictureHeight - ph;
        // The frame is 4 pixels larger than the picture. It is filled only for a decoded picture
        // or a selected one, so the placeholder has no frame unless it is selected.
        if (imageLoaded || selected) {
            g.setColor(selected ? s_selectedFrameColor : s_normalFrameColor);
            g.fillRect(frameX, frameY, d + 4, ph + 4);
        }
        drawName(g);
        drawPicture(g, *p, frameX, frameY);
    } else {
        drawName(g);
    }
    {
        // Moves the graphics origin to (x, y) for the button's relative position, and only for
        // this draw.
        window::OffsetScope offset(g, x, y);
        infoButton->drawSprite(g);
    }
    // A remade pack shows no badge. Otherwise state 1 draws the in-progress badge, 15 the done
    // badge, and any other value none.
    window::Image* badge = packChanged   ? nullptr
                           : state == 1  ? s_inProgress.get()
                           : state == 15 ? s_done.get()
                                         : nullptr;
    if (badge)
        g.drawImage(*badge, frameX + 4, frameY + 3);
}

lang::String ThumbnailSprite::fitName(lang::String const& name, int width) {
    lang::Ref<window::FontMetrics> const fm = lang::adoptRef(font()->getFontMetrics());
    // A name that fits is returned unchanged, and drawName compares against it to decide whether
    // to centre.
    if (fm->stringWidth(name) <= width)
        return name;
    char const* bytes = name;
    // strnlen stops at the first NUL within the length, so any bytes after an embedded NUL never
    // enter a head.
    std::string const whole(bytes, strnlen(bytes, size_t(name.length())));
    auto cut = [&](size_t kept) {
        // Blanks before the ellipsis would only widen it.
        while (kept > 0 && whole[kept - 1] == ' ')
            --kept;
        return lang::String((whole.substr(0, kept) + kEllipsis).c_str());
    };
    // The longest head that fits with the ellipsis; a longer head is never narrower.
    size_t low = 0, high = whole.size();
    // Binary search for the longest head that fits; mid rounds up so that low = mid always
    // advances. For a 10-byte name whose heads fit up to 6: mid 5 fits, then 8 fails, 6 fits, 7
    // fails, and the search ends at 6.
    while (low < high) {
        size_t const mid = (low + high + 1) / 2;
        if (fm->stringWidth(cut(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    lang::String const shortened = cut(low);
    // low may be 0, which gives the ellipsis alone; when even that is too wide, the answer is an
    // empty string.
    return fm->stringWidth(shortened) <= width ? shortened : lang::String();
}

void ThumbnailSprite::drawName(window::Graphics& g) {
    int const infoWidth = s_info ? s_info->getWidth() : 0;
    int const shadowSide = s_textShadows ? 1 : 0;
    // The row runs from the picture box's left edge to the gap before the info button.
    int const left = x + 2;
    // With a 16-pixel info image and the shadow on: right = x + 128 - 2 - 19 = x + 107, and room =
    // 107 - 2 - 1 = 104.
    int const right = x + kWidth - 2 - (infoWidth > 0 ? infoWidth + kNameGap : 0);
    int const room = right - left - shadowSide;
    // The fit is cached by room, so it is only redone when the info image width or the shadow
    // setting changes the room.
    if (fittedWidth != room) {
        fittedName = fitName(header.name, room);
        fittedWidth = room;
    }
    int const nameWidth = metrics->stringWidth(fittedName);
    // A name that fits whole is centred on the picture box as far as the button lets it; a
    // shortened one starts at the left.
    int nameX = left;
    // Centred on the picture box, then clamped between left and right: a 60-pixel name with right
    // = x + 107 gets nameX = x + 2 + 32 = x + 34.
    if (fittedName.equals(header.name))
        nameX = std::max(
            left, std::min(left + (kPictureWidth - nameWidth) / 2, right - shadowSide - nameWidth));
    // The text rectangle is the sprite's bottom textHeight rows; with a shadow it ends one pixel
    // before right, which leaves room for the shadow's offset.
    util::RectangleNM rect(nameX, y + height - textHeight, right - shadowSide - nameX, textHeight);
    g.setFont(font());
    if (s_textShadows) {
        // The shadow is the same text one pixel right and down, drawn first so the text lies over
        // it.
        util::RectangleNM shadow(rect.x + 1, rect.y + 1, rect.width, rect.height);
        g.setColor(s_textShadowColor);
        g.drawTruncated(fittedName, shadow);
    }
    g.setColor(s_textColor);
    g.drawTruncated(fittedName, rect);
}

void ThumbnailSprite::drawPicture(window::Graphics& g, window::Image& p, int frameX, int frameY) {
    // A picture within the box is drawn directly at the frame's 2-pixel inset.
    if (p.getWidth() <= kPictureWidth && p.getHeight() <= kPictureHeight) {
        g.drawImage(p, frameX + 2, frameY + 2);
        return;
    }
    // A larger picture is drawn through a separate context clipped to the box, so the clip never
    // stays on g.
    auto clipped = lang::adoptRef(g.create());
    clipped->clipRect(frameX + 2, frameY + 2, kPictureWidth, kPictureHeight);
    clipped->drawImage(p, frameX + 2, frameY + 2);
    clipped->dispose();
}

ThumbnailSprite::Picture ThumbnailSprite::readImage() const {
    // The hook runs outside the try block, so anything it throws leaves this method instead of
    // becoming a failure line.
    if (ReadHook hook = readHook.load())
        hook(*this);
    Picture picture;
    try {
        picture.image = lang::adoptRef(header.ReadThumb(path));
    } catch (lang::Exception* e) {
        picture.failure = std::string("Tessaloon: thumbnail of ") + static_cast<char const*>(path) +
                          ": " + static_cast<char const*>(e->toString());
        e->release();
        return picture;
    }
    if (!picture.image || !picture.image->valid()) {
        // The decoders' own complaints do not name the pack.
        picture.image = nullptr;
        picture.failure = std::string("Tessaloon: thumbnail of ") + static_cast<char const*>(path) +
                          " is not a picture that can be read";
    }
    return picture;
}

void ThumbnailSprite::takeImage(Picture picture) {
    // After this call needsImage stays false, because either failed or imageLoaded is set.
    reading = 0;
    if (!picture.image) {
        std::fprintf(stderr, "%s\n", picture.failure.c_str());
        failed = 1;
        return;
    }
    setImage(picture.image.get());
    imageLoaded = 1;
    // Sets the fixed thumbnail size again after setImage, whatever the picture's size.
    setSize(kWidth, textHeight + 99);
}

void ThumbnailSprite::endReading(bool failedNow, std::string const& why) {
    reading = 0;
    // A read that ended without failing leaves failed clear, so needsImage turns true again and a
    // new read may start.
    if (!failedNow)
        return;
    std::fprintf(stderr, "%s\n", why.c_str());
    failed = 1;
}

void ThumbnailSprite::loadImage() {
    // Does the disk read on the calling thread.
    takeImage(readImage());
}

bool ThumbnailSprite::mouseDown(window::Event* event, int& onInfo) {
    if (!shown)
        return false;
    // Converts event coordinates into the thumbnail's own, the space the button's position is in.
    int const px = event->x - x, py = event->y - y;
    infoButton->getBounding();
    // The button is tested first, so it wins wherever its area meets the picture area.
    if (infoButton->enabled() && infoButton->hittest(px, py)) {
        JigsawCanvas::playClick();
        onInfo = 1;
        return true;
    }
    // The picture area is the top 96 rows across the full width; presses on the name row miss
    // unless the button takes them.
    if (px >= 0 && py >= 0 && px < kWidth && py < 96) {
        JigsawCanvas::playClick();
        onInfo = 0;
        return true;
    }
    return false;
}

bool ThumbnailSprite::mouseMove(window::Event* event, int& onInfo) {
    if (!shown)
        return false;
    int const px = event->x - x, py = event->y - y;
    // When the button is not on frame 0, the area is marked before the move, so a return to frame
    // 0 is redrawn.
    if (infoButton->getFrame() != 0)
        addToBounding();
    infoButton->getBounding();
    if (infoButton->onMouseMove(px, py)) {
        onInfo = 1;
        // Marked again after the button takes the move, since its frame may now differ.
        addToBounding();
        return true;
    }
    if (px >= 0 && py >= 0 && px < kWidth && py < 96) {
        onInfo = 0;
        return true;
    }
    return false;
}

void ThumbnailSprite::setSelected(unsigned char on) {
    // Only a real change marks the area.
    if (on == selected)
        return;
    addToBounding();
    selected = on;
}

bool ThumbnailSprite::nextFrame(int tick, util::RectangleNM& rect, util::Region& region) {
    util::RectangleNM buttonRect;
    util::Region buttonRegion;
    // Steps the button with a scratch rect and region; when it reports a change, the whole
    // thumbnail area is marked instead.
    if (infoButton->nextFrame(tick, buttonRect, buttonRegion))
        addToBounding();
    return AnimateSprite::nextFrame(tick, rect, region);
}

} // namespace jigsaw
