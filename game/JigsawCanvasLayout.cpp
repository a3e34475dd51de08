// The board controller's building and layout: every sprite and panel of the game is made from the
// loaded images and the data file's integers, and laid out again for the canvas's size; the
// board's colour and pattern.
//
// Threads: InitCanvas and setImages run on the loader thread (setImages asks the main thread for
// the screen, and makes the gallery, which reads the disk, before it takes the canvas lock to
// build); resize and resized on the main thread;
// resizeGameArea there and on the piece thread when play begins or a resume ends. The rest is
// called by whichever thread holds the canvas lock: the piece thread as play begins, the input
// thread for the panels' and the board's answers, the render thread on the way back to the
// gallery.
// Lock: resized and resizeGameArea take the canvas lock; the rest expects it held. The board's
// colour and pattern are stored once the lock is let go (storeIntOption).
// Owns: one reference to each sprite of the canvas's reference fields (the colour and pattern
// layers, the marker, the menu, the timer and its panel, the pause button and its two images, the
// picture preview, the hint panel); the slots hold their own, and board, gallery and
// optionsDialog point into them.

#include "game/JigsawCanvas.h"

#include "core/Dimension.h"
#include "core/Math.h"
#include "core/PlatformIndependent.h"
#include "game/BackgroundSprite.h"
#include "game/CircleSprite.h"
#include "game/CompletedDialog.h"
#include "game/ExitDialog.h"
#include "game/GallerySprite.h"
#include "game/GameTips.h"
#include "game/InfoDialog.h"
#include "game/MenuSprite.h"
#include "game/OptionsDialog.h"
#include "game/PictureSprite.h"
#include "game/PieceSprite.h"
#include "game/RestartDialog.h"
#include "game/SavingNotice.h"
#include "game/SmallPanel.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "game/ZoomSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/NumberSprite.h"
#include "sprite/TextSprite.h"
#include "sprite/TiledSprite.h"
#include "window/AudioClip.h"
#include "window/Color.h"
#include "window/Font.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace jigsaw {

int const gColors[16] = {0x000000, 0x797979, 0xFFFFFF, 0x5866BF, 0x9999CC, 0x795EB9,
                         0xFF9900, 0xCC3300, 0xE35F33, 0xFF9999, 0x8AC2BB, 0x379425,
                         0xFFCC00, 0x5B6D31, 0x69492C, 0x000000};

namespace {

// A sprite showing one image.
lang::Ref<sprite::Sprite> imageSprite(window::Image* image) {
    auto s = lang::adoptRef(new sprite::Sprite);
    s->setImage(image);
    return s;
}

} // namespace

int JigsawCanvas::getCanvasWidth() {
    return size().width;
}

int JigsawCanvas::getCanvasHeight() {
    return size().height;
}

void JigsawCanvas::InitCanvas(lang::String const& folder, sprite::User* u, lang::String const& name,
                              int n) {
    GameCanvas::InitCanvas(folder, u, name, n);
    if (name.length() == 0)
        dataName = "Jigsaw.dat";
    slots.setSize(kSlotCount);
    loadDataFile(folder);
}

bool JigsawCanvas::initGame() {
    return ints.length() > 0;
}

sprite::GameCanvas::IntRange JigsawCanvas::intRange(int i) const {
    // The integers that the board and its panels place and size their sprites with: positions,
    // offsets from the board's right or bottom edge, steps and square sizes. The others are
    // colours, counts, the timer's alignment and unused places.
    static constexpr std::pair<int, int> kPlaces[] = {
        {0, 5},   {7, 8},    {10, 22},   {26, 48},   {51, 55},   {57, 73},
        {75, 81}, {87, 102}, {105, 108}, {117, 142}, {145, 154}, {161, 166},
    };
    for (auto const& [first, last] : kPlaces)
        if (i >= first && i <= last)
            return {-kPlaceLimit, kPlaceLimit};
    return GameCanvas::intRange(i);
}

void JigsawCanvas::setImages(window::ImageArray& images, lang::ObjectArray& clips) {
    int color = user ? user->getIntOption("BACKGROUND", backgroundColor) : backgroundColor;
    int pattern =
        user ? user->getIntOption("BACKGROUNDPATTERN", backgroundPattern) : backgroundPattern;
    // A stored value the board cannot show starts it with the usual one.
    if (color < 1 || color > 15)
        color = 4;
    if (pattern < 1 || pattern > 5)
        pattern = 1;
    {
        sprite::CanvasLock lock(*this);
        state.store(kStateIdle);
    }
    PieceSprite::setRotationAllowed(user && user->getIntOption("ROTATION", 0) != 0);
    int const patternIndex[5] = {18, 19, 20, -1, 21};
    for (int i = 0; i < 5; ++i)
        patternImages[i] =
            patternIndex[i] >= 0 && patternIndex[i] < images.length()
                ? lang::retainRef(static_cast<window::Image*>(images[patternIndex[i]]))
                : nullptr;
    auto image = [&images](int i) {
        return i < images.length() ? static_cast<window::Image*>(images[i]) : nullptr;
    };
    pauseImage = lang::retainRef(image(14));
    resumeImage = lang::retainRef(image(15));
    ThumbnailSprite::setBadges(image(54), image(53), image(55));
    ThumbnailSprite::setPlaceholder(image(56));
    setImageSize(size().width, size().height);
    if (images.length() == 0)
        return;
    // The screen is asked of the main thread, which may be waiting for the canvas lock: before
    // taking it.
    util::RectangleNM screen;
    platform_independent::GetAvailableScreenSize(screen);
    // The gallery reads its folders and packs as it is made: before the lock, off the canvas.
    auto galleryRef =
        lang::adoptRef(new GallerySprite(util::Dimension(size().width, size().height), images,
                                         baseFolder, strings, ints, user.get()));
    // So do the hint panel (its plate is a named item of its own, outside the data file's
    // lists, and its words are the resource strings) and the clock (its number separators).
    auto plate = lang::adoptRef(new window::Image(lang::String("+hintbar")));
    auto tips = lang::adoptRef(
        new GameTips(GameTips::kFirstTip, GameTips::kTipCount, &getFrameClock(), plate.get()));
    auto clock = lang::adoptRef(new sprite::NumberSprite(3));
    // And so do the panels whose text opens font faces.
    Texts texts = makeTexts(images, clips);
    {
        sprite::CanvasLock lock(*this);
        buildPanels(images, std::move(galleryRef), texts);
        buildBoard(images, std::move(tips));
        buildGadgets(images, std::move(clock), std::move(texts));
        if (screen.height > 0 && screen.height <= 480)
            showSlot(kSlotResizeGrip, false);
        backgroundColor = 0;
        setBackgroundColor(color);
        backgroundPattern = 0;
        setBackgroundPattern(pattern);
    }
    window::AudioClip::setMasterVolume(user ? user->getIntOption("VOLUMEFX", 255) : 255);
    resizeGameArea(false);
    GameCanvas::setImages(images, clips);
}

JigsawCanvas::Texts JigsawCanvas::makeTexts(window::ImageArray& images, lang::ObjectArray& clips) {
    Texts texts;
    window::AudioClip* click =
        clips.length() > 0 ? static_cast<window::AudioClip*>(clips[0]) : nullptr;
    texts.options = lang::adoptRef(new OptionsDialog(user.get(), this, images, ints, click));
    texts.restart = lang::adoptRef(new RestartDialog(this, images, ints));
    texts.info = lang::adoptRef(new InfoDialog(this, images, ints));
    auto font = lang::adoptRef(new window::Font(platform_independent::FontName(), 0, 12, 0, 0, 0));
    texts.pieceCount = lang::adoptRef(
        new sprite::TextSprite(font.get(), window::Color(0xFFFFFF), window::Color(0x000000), 1, 0));
    return texts;
}

void JigsawCanvas::buildPanels(window::ImageArray& images, lang::Ref<GallerySprite> made,
                               Texts& texts) {
    gallery = made.get();
    putSlot(kSlotGallery, made.detach());
    auto start = lang::adoptRef(new StartDialog(this, images, ints));
    start->show(0);
    putSlot(kSlotStartDialog, start.detach());
    lang::Ref<RestartDialog> restart = std::move(texts.restart);
    restart->show(0);
    putSlot(kSlotRestartDialog, restart.detach());
    auto ring = lang::adoptRef(new CircleSprite);
    ring->setSize(10);
    ring->show(0);
    putSlot(kSlotPushRing, ring.detach());
    auto zoom = lang::adoptRef(new ZoomSprite);
    zoom->setSize(10, 10);
    zoom->show(0);
    putSlot(kSlotMagnifier, zoom.detach());
    lang::Ref<OptionsDialog> options = std::move(texts.options);
    options->show(0);
    optionsDialog = options.get();
    putSlot(kSlotOptionsDialog, options.detach());
}

void JigsawCanvas::buildBoard(window::ImageArray& images, lang::Ref<GameTips> tips) {
    int W = size().width;
    int H = size().height;
    auto image = [&images](int i) {
        return i < images.length() ? static_cast<window::Image*>(images[i]) : nullptr;
    };
    auto boardRef = lang::adoptRef(new BackgroundSprite(W, H));
    boardRef->setPosition(0, 0);
    boardRef->show(0);
    board = boardRef.get();
    putSlot(kSlotBoard, boardRef.detach());
    colorLayer = lang::adoptRef(new sprite::TiledSprite(W, H, nullptr, 0, 0, 0, 0));
    board->add(colorLayer.get());
    patternLayer = lang::adoptRef(new sprite::TiledSprite(W, H, image(56), 0, 0, 0, 0));
    board->add(patternLayer.get());
    zOrderMarker = imageSprite(image(12));
    board->add(zOrderMarker.get());
    gameTipsRef = std::move(tips);
    gameTips = gameTipsRef.get();
    gameTips->setUseTips(!user || user->getIntOption("SHOWTIPS", 1) != 0);
    gameTips->show(0);
    board->add(gameTips);
    noKeyboard = user && user->getIntOption("noKeyboard", 0) != 0;
    if (noKeyboard)
        gameTips->noKeyboardTips();
    menu = lang::adoptRef(new MenuSprite(images, ints, H));
    menu->show(0);
    board->add(menu.get());
}

void JigsawCanvas::buildGadgets(window::ImageArray& images, lang::Ref<sprite::NumberSprite> clock,
                                Texts texts) {
    int W = size().width;
    int H = size().height;
    auto image = [&images](int i) {
        return i < images.length() ? static_cast<window::Image*>(images[i]) : nullptr;
    };
    auto overlay = imageSprite(image(10));
    overlay->show(0);
    overlay->setPosition((W - overlay->getWidth()) / 2, (H - overlay->getHeight()) / 2);
    putSlot(kSlotPausedOverlay, overlay.detach());
    timer = std::move(clock);
    timer->setImage(image(11));
    timer->setPadding(3);
    timer->setPosition(W + intAt(7), H + intAt(8));
    timer->setAlignment(intAt(9));
    timer->setNumber(0);
    board->add(timer.get());
    timerPanel = imageSprite(image(16));
    board->add(timerPanel.get());
    pauseButton = lang::adoptRef(new sprite::ButtonSprite(image(14), 1, 3, 1, 0, 2, -1, -1));
    pauseButton->setPosition(W + intAt(7) + 2, H + intAt(8));
    board->add(pauseButton.get());
    pauseButton->enable(1);
    picturePreview = lang::adoptRef(new PictureSprite(image(94), image(93)));
    board->add(picturePreview.get());
    putSlot(kSlotExitDialog, new ExitDialog(this, images, ints));
    putSlot(kSlotInfoDialog, texts.info.detach());
    putSlot(kSlotCompletedDialog, new CompletedDialog(this, images, ints));
    putSlot(kSlotSavingNotice, new SavingNotice(this, images, ints));
    auto loadingPicture = imageSprite(image(73));
    loadingPicture->show(0);
    putSlot(kSlotLoadingPicture, loadingPicture.detach());
    auto bar = imageSprite(image(74));
    bar->show(0);
    putSlot(kSlotProgressBar, bar.detach());
    auto grip = imageSprite(image(13));
    grip->setPosition(W + intAt(145), H + intAt(146));
    putSlot(kSlotResizeGrip, grip.detach());
    auto count = std::move(texts.pieceCount);
    count->setAlignment(1);
    count->show(0);
    putSlot(kSlotPieceCount, count.detach());
}

void JigsawCanvas::showGameArea(bool show) {
    unsigned char on = show ? 1 : 0;
    if (board)
        board->show(on);
    if (menu)
        menu->show(on);
    if (gameTips)
        gameTips->show(on);
}

void JigsawCanvas::keepGadgetsInFront() {
    if (!board)
        return;
    if (completionPicture)
        board->add(completionPicture.get());
    board->add(timerPanel.get());
    board->add(timer.get());
    board->add(pauseButton.get());
    board->add(menu.get());
    board->add(gameTips);
}

void JigsawCanvas::pin(sprite::Sprite* s) {
    if (s == nullptr)
        return;
    int W = size().width;
    int H = size().height;
    int x = std::max(s->getX(), 0);
    if (x + s->getWidth() > W)
        x = W - s->getWidth();
    int y = std::max(s->getY(), 0);
    if (y + s->getHeight() > H)
        y = H - s->getHeight();
    s->setPosition(x, y);
}

util::Point JigsawCanvas::panelPlace(int w, int h, bool atBottom) {
    int const W = getCanvasWidth(), H = getCanvasHeight();
    int x = std::max((W - w) / 2, 0);
    int y = std::max(atBottom ? H - h : (H - h) / 2, 0);
    // The grip takes a press before any panel and is drawn over some of them.
    sprite::Sprite* grip = slotSprite(kSlotResizeGrip);
    if (grip == nullptr || !grip->visible())
        return {x, y};
    util::RectangleNM const gripBox(grip->getX(), grip->getY(), grip->getWidth(),
                                    grip->getHeight());
    if (util::RectangleNM(x, y, w, h).intersection(gripBox).isEmpty())
        return {x, y};
    int const left = gripBox.x - w, up = gripBox.y - h;
    if (left >= 0 && (up < 0 || x - left <= y - up))
        x = left;
    else if (up >= 0)
        y = up;
    return {x, y};
}

// The other panels only move: the choices, words and text that they show stay as they are.
void JigsawCanvas::placeShownPanels() {
    if (optionsDialog && optionsDialog->visible())
        optionsDialog->placeOnCanvas();
    for (int i : {kSlotInfoDialog, kSlotExitDialog, kSlotCompletedDialog, kSlotSavingNotice})
        if (auto* panel = slotAs<SmallPanel>(i); panel && panel->visible())
            panel->placeOnCanvas();
}

bool JigsawCanvas::isLocationUnderSomething(int x, int y) {
    return (timerPanel && timerPanel->hittest(x, y)) ||
           (pauseButton && pauseButton->hittest(x, y)) || (menu && menu->hittest(x, y));
}

bool JigsawCanvas::isPieceUnderSomething(PieceSprite& piece) {
    return isLocationUnderSomething(piece.getX() + piece.getWidth() / 2,
                                    piece.getY() + piece.getHeight() / 2);
}

void JigsawCanvas::removeCompletionPicture() {
    if (!completionPicture)
        return;
    completionPicture->setNotify(nullptr, nullptr);
    if (board)
        board->remove(completionPicture.get());
    completionPicture = nullptr;
}

void JigsawCanvas::removePieces() {
    for (int i = 0; i < pieces.size(); ++i) {
        auto* piece = static_cast<PieceSprite*>(pieces.elementAt(i));
        if (board)
            board->remove(piece);
        piece->release();
    }
    pieces.removeAllElements();
}

void JigsawCanvas::setBackgroundColor(int n) {
    if (n == backgroundColor || n < 1 || n > 15)
        return;
    storeIntOption(user.get(), "BACKGROUND", n);
    backgroundColor = n;
    if (colorLayer) {
        colorLayer->setImage(nullptr);
        colorLayer->setColor(window::Color(gColors[n]));
    }
    setBackground(window::Color(gColors[n]));
}

void JigsawCanvas::setBackgroundPattern(int n) {
    if (n == backgroundPattern || n < 1 || n > 5)
        return;
    storeIntOption(user.get(), "BACKGROUNDPATTERN", n);
    backgroundPattern = n;
    if (!patternLayer)
        return;
    if (n == 4) {
        patternLayer->show(0);
        return;
    }
    // Pattern n is entry n - 1 of the five.
    patternLayer->setImage(patternImages[n - 1].get());
    patternLayer->show(1);
}

void JigsawCanvas::resize(int w, int h) {
    // A window without a window manager's limits may be any size; the board keeps room for its
    // gadgets and its pieces, and a smaller window shows its top left corner.
    GameCanvas::resize(std::max(w, kMinWidth), std::max(h, kMinHeight));
}

void JigsawCanvas::resized() {
    // A shown panel's picture is read for the new size before the lock, as frames go on
    // meanwhile; the sprites change under it; a message waits on this thread, so it comes after.
    lang::String path;
    int boxWidth = 0, boxHeight = 0;
    std::optional<PieceSprite::LoadedPicture> refitted;
    bool const read =
        sprite::underCanvasLock(*this, [&] { return needsRefit(path, boxWidth, boxHeight); });
    if (read)
        refitted = readPackPicture(path, boxWidth, boxHeight);
    bool const readable = sprite::underCanvasLock(*this, [&] { return layOut(read, refitted); });
    if (!readable)
        tellPlayer(pictureUnreadable(path));
}

bool JigsawCanvas::needsRefit(lang::String& path, int& boxWidth, int& boxHeight) {
    if (state.load() == kStateNone || size().width == 0)
        return false;
    auto* start = slotSprite(kSlotStartDialog);
    auto* restart = slotSprite(kSlotRestartDialog);
    if (!(start && start->visible()) && !(restart && restart->visible()))
        return false;
    path = packPath;
    practicalSize(size().width, size().height, boxWidth, boxHeight);
    return true;
}

bool JigsawCanvas::layOut(bool read, std::optional<PieceSprite::LoadedPicture> const& refitted) {
    GameCanvas::resized();
    int W = size().width;
    int H = size().height;
    if (state.load() == kStateNone || W == 0)
        return true;
    bool readable = true;
    // The picture as the panel is laid out again: read for this size, or, when the size
    // changed again since the read, fitted again on the next resize. A panel shown since the
    // lock was let go (no read was made for it) was given its picture for this size already.
    auto refit = [&] {
        if (!read)
            return true;
        lang::String path;
        int boxWidth = 0, boxHeight = 0;
        takePictureBox(path, boxWidth, boxHeight);
        return showCutPreview(refitted, thumbX, thumbY);
    };
    if (sprite::Sprite* grip = slotSprite(kSlotResizeGrip))
        grip->setPosition(W + intAt(145), H + intAt(146));
    int e = H;
    auto* start = slotAs<StartDialog>(kSlotStartDialog);
    auto* restart = slotSprite(kSlotRestartDialog);
    if (start && start->visible()) {
        int f = start->getHeight();
        start->show(0);
        readable = refit();
        start->setThumbnail(nullptr);
        needsUpdate();
        start->show(1);
        if (sprite::SpriteBase* count = slotAs<sprite::SpriteBase>(kSlotPieceCount))
            count->setPosition(W / 2, H - f - 12);
        e = H - f;
    } else if (restart && restart->visible()) {
        int f = restart->getHeight();
        restart->show(0);
        readable = refit();
        restart->show(1);
        e = H - f;
    }
    if (sprite::Sprite* preview = slotSprite(kSlotCutPreview))
        preview->setPosition((W - preview->getWidth()) / 2,
                             std::max(0, (e - preview->getHeight()) / 2));
    placeShownPanels();
    // Pieces on the board come onto it in every state, so that a panel closing or a pause
    // ending shows them all; a cut in progress has them laid out when play begins.
    if (!loading.load())
        resizeGameArea(pieces.size() > 0);
    if (gallery)
        gallery->setSize(W, H);
    return readable;
}

void JigsawCanvas::resizeGameArea(bool pull, bool wholly) {
    sprite::CanvasLock lock(*this);
    int W = size().width;
    int H = size().height;
    if (sprite::Sprite* overlay = slotSprite(kSlotPausedOverlay))
        overlay->setPosition((W - overlay->getWidth()) / 2, (H - overlay->getHeight()) / 2);
    if (board)
        board->setSize(W, H);
    if (colorLayer)
        colorLayer->setSize(W, H);
    if (patternLayer)
        patternLayer->setSize(W, H);
    if (menu)
        menu->positionAtBottom(H);
    if (!timerPanel || !pauseButton || !timer)
        return;
    timerPanel->setPosition(W - timerPanel->getWidth() - pauseButton->getWidth() - 20,
                            H - timerPanel->getHeight());
    timer->setPosition(timerPanel->getX() + timerPanel->getWidth() / 2 + intAt(7), H + intAt(8));
    pauseButton->setPosition(W - pauseButton->getWidth() - 20, H - pauseButton->getHeight());
    if (gameTips && menu) {
        gameTips->setMinHeight(timerPanel->getHeight());
        gameTips->setBottom(H);
        gameTips->setAreaInfo(menu->getX() + menu->getWidth(), timerPanel->getY(),
                              timerPanel->getX() - menu->getX() - menu->getWidth() - 10,
                              timerPanel->getHeight());
    }
    if (pull) {
        pullPieces(wholly);
        piecesPlacedFor = {W, H};
    }
    if (picturePreview)
        picturePreview->setRoom(W, H);
    pin(picturePreview.get());
    pin(completionPicture.get());
}

void JigsawCanvas::pullPieces(bool wholly) {
    int const W = size().width;
    int const H = size().height;
    // Each group's box from its pieces' glide destinations: where the group comes to rest.
    std::map<int, util::RectangleNM> boxes;
    // The groups with a piece whose middle lies off the board.
    std::set<int> lost;
    for (int i = 0; i < pieces.size(); ++i) {
        auto* piece = static_cast<PieceSprite*>(pieces.elementAt(i));
        util::RectangleNM const r(piece->getDestinationX(), piece->getDestinationY(),
                                  piece->getWidth(), piece->getHeight());
        auto [at, fresh] = boxes.emplace(piece->getGroup(), r);
        if (!fresh)
            at->second.add(r);
        int const cx = r.x + r.width / 2, cy = r.y + r.height / 2;
        if (cx < 0 || cy < 0 || cx >= W || cy >= H)
            lost.insert(piece->getGroup());
    }
    int const step = std::max(PieceSprite::getPieceHeight() / 2, 1);
    // A group that no longer fits goes where a scatter would put it: spread, not piled on the
    // edge it fell off. Its own place is kept for a board that has room for it again.
    std::map<int, std::pair<int, int>> shifts;
    for (auto const& [group, box] : boxes) {
        if (auto back = shiftBack(group, box)) {
            shifts[group] = *back;
            continue;
        }
        bool const stays = wholly ? fitsOnBoard(box) : !lost.count(group);
        if (stays)
            continue;
        util::RectangleNM place = box;
        place.x = int(lang::Math::random() * std::max(W - box.width + 1, 0));
        place.y = int(lang::Math::random() * std::max(H - box.height + 1, 0));
        placeOnBoard(place, step);
        pulledFrom.emplace(group, std::make_pair(box.x, box.y));
        shifts[group] = {place.x - box.x, place.y - box.y};
    }
    for (int i = 0; i < pieces.size(); ++i) {
        auto* piece = static_cast<PieceSprite*>(pieces.elementAt(i));
        auto const shift = shifts.find(piece->getGroup());
        if (shift != shifts.end())
            piece->setPosition(piece->getDestinationX() + shift->second.first,
                               piece->getDestinationY() + shift->second.second);
    }
}

std::optional<std::pair<int, int>> JigsawCanvas::shiftBack(int group,
                                                           util::RectangleNM const& box) {
    auto const own = pulledFrom.find(group);
    if (own == pulledFrom.end())
        return std::nullopt;
    util::RectangleNM back = box;
    back.x = own->second.first;
    back.y = own->second.second;
    // Only the very place: one pinned to the nearest edge would pile every such group there.
    if (!fitsOnBoard(back))
        return std::nullopt;
    pulledFrom.erase(own);
    return std::make_pair(back.x - box.x, back.y - box.y);
}

void JigsawCanvas::forgetPulledPlace(int group) {
    pulledFrom.erase(group);
}

bool JigsawCanvas::boardChangedUnderPieces() const {
    return piecesPlacedFor != std::make_pair(size().width, size().height);
}

bool JigsawCanvas::boxUnderSomething(util::RectangleNM const& box) {
    sprite::Sprite* const gadgets[] = {timerPanel.get(), pauseButton.get(), menu.get()};
    for (sprite::Sprite* gadget : gadgets) {
        if (gadget == nullptr)
            continue;
        util::RectangleNM const r(gadget->getX(), gadget->getY(), gadget->getWidth(),
                                  gadget->getHeight());
        if (!box.intersection(r).isEmpty())
            return true;
    }
    return false;
}

bool JigsawCanvas::fitsOnBoard(util::RectangleNM const& box) {
    return box.x >= 0 && box.y >= 0 && box.x + box.width <= size().width &&
           box.y + box.height <= size().height && !boxUnderSomething(box);
}

void JigsawCanvas::placeOnBoard(util::RectangleNM& box, int step) {
    box.x = std::max(std::min(box.x, size().width - box.width), 0);
    box.y = std::max(std::min(box.y, size().height - box.height), 0);
    step = std::max(step, 1);
    while (box.y > 0 && boxUnderSomething(box))
        box.y = std::max(box.y - step, 0);
}

} // namespace jigsaw
