// The board aids: the picture preview, edges only, the scatter, the push-away gesture with its
// ring, the magnifier; and around the puzzle, the desktop picture, the information text and the
// gallery's links.
//
// Threads: the input thread calls them, from the menu, the keys, the gestures and the panels;
// the render thread steps the push ring inside the frame (pushRingFrame, pushRingMoves).
// Lock: each takes the canvas lock for what it changes, or is called with it held (the ring's
// steps, the piece helpers); setDesktopPicture reads the pack and writes its files without it
// and tells the player by a posted message; the preview's option is stored once the lock is let
// go (storeIntOption). pushAway is atomic: the gesture's end is read
// without the lock.
// Owns: nothing; the ring and the magnifier are the slots', the picture preview the canvas's.

#include "game/JigsawCanvas.h"

#include "core/ByteArray.h"
#include "core/Exception.h"
#include "core/Math.h"
#include "core/PlatformIndependent.h"
#include "core/TRelease.h"
#include "game/BackgroundSprite.h"
#include "game/CircleSprite.h"
#include "game/GallerySprite.h"
#include "game/GameTips.h"
#include "game/InfoDialog.h"
#include "game/JigInfo.h"
#include "game/MenuSprite.h"
#include "game/PictureSprite.h"
#include "game/PieceSprite.h"
#include "game/ThumbnailSprite.h"
#include "game/ZoomSprite.h"
#include "host/Desktop.h"
#include "host/Folders.h"
#include "host/RegularFile.h"
#include "host/Windows1252.h"
#include "sprite/CanvasLock.h"
#include "window/Event.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace jigsaw {

namespace {

// The completed panel's desktop-picture button reads integers up to 166.
constexpr int kDesktopPictureInts = 167;
constexpr int kPushRingMax = 71;
constexpr int kPushRingStep = 7;

// The desktop picture's two files.
constexpr char kDesktopPictureName[] = "Tessaloon.jpeg";
constexpr char kDesktopTemporaryName[] = "TessaloonTemp.jpeg";
// The magnifier's radius and factor while it is shown.
constexpr int kMagnifierRadius = 40;
constexpr int kMagnifierFactor = 3;
constexpr int kGlideSteps = 10;
constexpr int kPushRingStart = 10;
// The application signature handed to the browser call.
constexpr unsigned long kSignature = 'V' << 24 | 'r' << 16 | 'e' << 8 | 'x';

// Where a file is, as the player reads it: the path in Windows-1252, or the words for a path
// that has no such form (or is not known).
std::string placeOf(std::string const& utf8, char const* words) {
    std::string shown;
    if (!utf8.empty() && host::Windows1252::fromUtf8(utf8, shown))
        return shown;
    return words;
}

constexpr char kInPictures[] = "Tessaloon.jpeg in your pictures folder";

lang::String desktopPictureNotSaved(std::string const& path, char const* words) {
    std::string const text = "The puzzle's picture could not be saved as " + placeOf(path, words) +
                             ", so the desktop background was not changed.";
    return lang::String(text.c_str());
}

lang::String desktopPictureSaved(std::string const& path, host::Desktop::PictureResult result) {
    std::string text = "The puzzle's picture is saved as " + placeOf(path, kInPictures);
    switch (result) {
    case host::Desktop::PictureResult::kSet:
        text += " and is now your desktop background.";
        break;
    case host::Desktop::PictureResult::kNoSetting:
        text += ". The desktop background was not changed: this desktop has no background "
                "setting that the game can change, so choose the picture in the desktop's own "
                "settings.";
        break;
    case host::Desktop::PictureResult::kLocked:
        text += ". The desktop background was not changed: this system does not allow it to be "
                "changed.";
        break;
    case host::Desktop::PictureResult::kRefused:
        text += ". The desktop background was not changed: the desktop did not accept the "
                "picture.";
        break;
    }
    return lang::String(text.c_str());
}

// Half a piece's sprite, from its glide destination (so a gliding piece counts where it goes).
int halfWidth(PieceSprite& p) {
    return p.getCenterDestX() - p.getDestinationX();
}

int halfHeight(PieceSprite& p) {
    return p.getCenterDestY() - p.getDestinationY();
}

} // namespace

bool JigsawCanvas::getDesktopPictureAllowed() {
    return ints.length() >= kDesktopPictureInts && desktopPictureAllowed.load();
}

bool JigsawCanvas::pushRingMoves() const {
    auto* ring = slotAs<CircleSprite>(kSlotPushRing);
    return ring != nullptr && ring->visible() &&
           (ring->getSize() < kPushRingMax || !pushAway.load());
}

void JigsawCanvas::pushRingFrame() {
    auto* ring = slotAs<CircleSprite>(kSlotPushRing);
    if (ring == nullptr || !ring->visible())
        return;
    if (ring->getSize() < kPushRingMax) {
        ring->setSize(std::min(kPushRingMax, ring->getSize() + kPushRingStep));
    } else if (!pushAway.load()) {
        ring->show(0);
    }
}

PieceSprite* JigsawCanvas::looseAt(int i) {
    auto* piece = static_cast<PieceSprite*>(pieces.elementAt(i));
    return piece != nullptr && !piece->isConnected() ? piece : nullptr;
}

void JigsawCanvas::keepOnBoard(PieceSprite& piece, int& x, int& y, int step) {
    // The whole sprite, as a turned piece fills it: up and out from under the gadgets, at least
    // a pixel a step and never above the top.
    util::RectangleNM box(x, y, piece.getWidth(), piece.getHeight());
    placeOnBoard(box, step);
    x = box.x;
    y = box.y;
}

void JigsawCanvas::scatterPieces() {
    sprite::CanvasLock lock(*this);
    int const W = size().width;
    int const H = size().height;
    int const n = pieces.size();
    for (int i = 0; i < n; ++i) {
        PieceSprite* piece = looseAt(i);
        if (piece == nullptr)
            continue;
        double const r1 = lang::Math::random();
        double const r2 = lang::Math::random();
        int x = int(r1 * W) - halfWidth(*piece);
        int y = int(r2 * H) - halfHeight(*piece);
        keepOnBoard(*piece, x, y, halfHeight(*piece) / 2);
        piece->setDestination(x, y, kGlideSteps);
        forgetPulledPlace(piece->getGroup());
    }
    // The first half of the list comes to the front, in list order.
    for (int j = 0; j < n / 2; ++j)
        if (PieceSprite* piece = looseAt(j); piece && board)
            board->add(piece);
    keepGadgetsInFront();
}

void JigsawCanvas::startPushAway(window::Event* e) {
    pushAway.store(true);
    moveAwayFrom(e);
    {
        sprite::CanvasLock lock(*this);
        if (auto* ring = slotAs<CircleSprite>(kSlotPushRing)) {
            ring->setSize(kPushRingStart);
            ring->show(1);
        }
    }
    postSound(kSoundPushAway);
}

void JigsawCanvas::moveAwayFrom(window::Event* e) {
    if (e == nullptr)
        return;
    sprite::CanvasLock lock(*this);
    int const px = e->x;
    int const py = e->y;
    int const cell = PieceSprite::getPieceWidth();
    int64_t const R = cell + kPushRingMax;
    if (auto* ring = slotAs<CircleSprite>(kSlotPushRing))
        ring->setPosition(px, py);
    for (int i = 0; i < pieces.size(); ++i) {
        PieceSprite* piece = looseAt(i);
        if (piece == nullptr)
            continue;
        int64_t const dx = piece->getCenterDestX() - px;
        int64_t const dy = piece->getCenterDestY() - py;
        if (dx * dx + dy * dy >= R * R)
            continue;
        int64_t const l = std::max<int64_t>(int64_t(std::sqrt(double(dx * dx + dy * dy))), 1);
        // The new centre lies on the pointer's ray, at the ring plus 0 to 14 pixels, drawn
        // separately for x and y.
        int64_t const m = int64_t(15 * lang::Math::random()) + cell;
        int x = int(dx * (m + kPushRingMax) / l + px);
        int64_t const m2 = int64_t(15 * lang::Math::random()) + cell;
        int y = int(dy * (m2 + kPushRingMax) / l + py);
        x -= halfWidth(*piece);
        y -= halfHeight(*piece);
        keepOnBoard(*piece, x, y, halfHeight(*piece));
        bool const moves = x != piece->getDestinationX() || y != piece->getDestinationY();
        piece->setDestination(x, y, kGlideSteps);
        // A piece held where it lies by an edge or a gadget was not moved by the player: a
        // board that grows again may still bring it back to where a shrink took it from.
        if (moves)
            forgetPulledPlace(piece->getGroup());
    }
    // The gesture follows the latest pointer position.
    clearEvents(window::Event::kMouseDrag);
}

bool JigsawCanvas::isInnerPiece(PieceSprite& piece) {
    return !piece.isEdgePiece() && !piece.isConnectedToEdge();
}

void JigsawCanvas::showEdges(bool on) {
    sprite::CanvasLock lock(*this);
    for (int i = 0; i < pieces.size(); ++i) {
        auto* piece = static_cast<PieceSprite*>(pieces.elementAt(i));
        if (on) {
            if (isInnerPiece(*piece))
                piece->show(0);
        } else if (!piece->visible()) {
            piece->show(1);
            if (board)
                board->add(piece);
        }
    }
    edgesOnly = on;
    setMenuIndicator(MenuSprite::kMenuEdges, edgesIndicator());
    keepGadgetsInFront();
}

void JigsawCanvas::toggleEdges() {
    sprite::CanvasLock lock(*this);
    if (completed.load())
        return;
    bool const on = !edgesOnly;
    showEdges(on);
    if (gameTips)
        gameTips->SetEnabled(GameTips::kTipEdgesOnly, !on);
}

void JigsawCanvas::showMagnifier(int x, int y) {
    sprite::CanvasLock lock(*this);
    if (auto* zoom = slotAs<ZoomSprite>(kSlotMagnifier)) {
        zoom->setPosition(x, y);
        zoom->setSize(kMagnifierRadius, kMagnifierFactor);
        zoom->show(1);
    }
}

void JigsawCanvas::moveMagnifier(int x, int y) {
    sprite::CanvasLock lock(*this);
    if (auto* zoom = slotAs<ZoomSprite>(kSlotMagnifier))
        zoom->setPosition(x, y);
}

void JigsawCanvas::hideMagnifier() {
    sprite::CanvasLock lock(*this);
    showSlot(kSlotMagnifier, false);
}

void JigsawCanvas::togglePicturePreview() {
    sprite::CanvasLock lock(*this);
    if (!picturePreview)
        return;
    bool const done = state.load() == kStateCompleted;
    if (!done)
        picturePreview->show(picturePreview->visible() ? 0 : 1);
    bool const shown = picturePreview->visible();
    storeIntOption(user.get(), "SHOWPREVIEW", shown ? 1 : 0);
    // A completed puzzle keeps its preview, the menu's look and the hints as they are.
    if (done)
        return;
    if (shown && board)
        board->add(picturePreview.get());
    showPreviewState(shown);
}

bool JigsawCanvas::previewWanted() const {
    return !user || user->getIntOption("SHOWPREVIEW", 1) != 0;
}

void JigsawCanvas::showPreviewState(bool shown) {
    setMenuIndicator(MenuSprite::kMenuPicture,
                     shown ? MenuSprite::kIndicatorOn : MenuSprite::kIndicatorOff);
    if (gameTips) {
        gameTips->SetEnabled(GameTips::kTipShowPicture, !shown);
        gameTips->SetEnabled(GameTips::kTipMovePicture, shown);
    }
}

void JigsawCanvas::closePicturePreview() {
    sprite::CanvasLock lock(*this);
    if (picturePreview)
        picturePreview->show(0);
    setMenuIndicator(MenuSprite::kMenuPicture, MenuSprite::kIndicatorOff);
    storeIntOption(user.get(), "SHOWPREVIEW", 0);
}

bool JigsawCanvas::readPackPicture(lang::ByteArray& bytes) {
    try {
        jighandler::JigInfo info;
        if (!info.ReadInfo(packPath) || info.pictureSize <= 0)
            return false;
        // A picture that runs past the end of the file would be written with zeros for the
        // bytes it lacks.
        host::RegularFile file;
        if (!file.open(packPath) ||
            int64_t(info.pictureOffset) + int64_t(info.pictureSize) > file.size())
            return false;
        info.ReadJPEG(packPath, bytes);
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
        return false;
    }
    return bytes.length() > 0;
}

void JigsawCanvas::setDesktopPicture() {
    lang::ByteArray bytes;
    std::string const pictures = host::Folders::pictures();
    std::string const temporary = host::Folders::privateTemporary();
    std::string const picturePath = pictures + "/" + kDesktopPictureName;
    std::string const temporaryPath = temporary + "/" + kDesktopTemporaryName;
    if (!readPackPicture(bytes)) {
        tellPlayer("The puzzle's picture could not be read from its pack, so the desktop "
                   "background was not changed.");
        return;
    }
    struct Target {
        std::string const& folder;
        std::string const& path;
        char const* words;
    } const targets[] = {{pictures, picturePath, kInPictures},
                         {temporary, temporaryPath, "a temporary file"}};
    for (Target const& t : targets)
        if (t.folder.empty()) {
            tellPlayer(desktopPictureNotSaved("", t.words));
            return;
        }
    // Both files whole, each replacing its old one in one step, before anything is set.
    for (Target const& t : targets)
        if (!host::RegularFile::replaceAll(t.path.c_str(), bytes, size_t(bytes.length()))) {
            tellPlayer(desktopPictureNotSaved(t.path, t.words));
            return;
        }
    sprite::underCanvasLock(*this, [&] { desktopTemporaryCopy = temporaryPath; });
    // The desktop is set once, to the picture in the pictures folder, which is the one that
    // stays; the player learns what became of it.
    tellPlayer(desktopPictureSaved(picturePath, host::Desktop::setPicture(picturePath)));
}

lang::String JigsawCanvas::informationText(lang::String const& name, lang::String const& packName,
                                           lang::String const& description) {
    auto string = [](unsigned id) { return lang::String::getResourceString(id); };
    return InfoDialog::informationText({string(101), string(102), string(103), string(104)}, name,
                                       packName, description);
}

void JigsawCanvas::showInformation() {
    sprite::CanvasLock lock(*this);
    ThumbnailSprite* thumb = chosen.get();
    auto* info = slotAs<InfoDialog>(kSlotInfoDialog);
    if (thumb == nullptr || info == nullptr)
        return;
    info->setText(informationText(thumb->getName(), thumb->getPackName(), thumb->getDescription()));
    info->show(1);
}

void JigsawCanvas::openLink(int code) {
    char const* key = GallerySprite::linkAddressKey(code);
    if (key == nullptr || !user)
        return;
    lang::String address = user->getStringOption(key, "");
    // No address of the program's own: an empty option opens nothing.
    if (address.length() > 0)
        platform_independent::LaunchURL(address, kSignature);
}

} // namespace jigsaw
