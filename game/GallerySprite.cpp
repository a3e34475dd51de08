/*
 * Builds and runs the puzzle gallery. The constructor keeps its own references to the images, adds
 * every frame piece, button, tab and label as a child, lays them out with setSize and shows the
 * saved category. Category data comes from the GalleryScanner: changeCategory scans on the
 * canvas's disk thread, and showCategory swaps the new thumbnails in under the canvas lock, with
 * tickets dropping any superseded scan. Thumbnails sit in `thumbnails` under thumbLock; removed
 * ones wait in `parked` until nextFrame lets them go. nextFrame also starts at most one picture
 * read at a time, and endThumbnailRead finishes it under the canvas lock.
 */
#include "game/GallerySprite.h"

#include "core/Dimension.h"
#include "core/IntArray.h"
#include "core/PlatformIndependent.h"
#include "core/StringArray.h"
#include "game/JigsawCanvas.h"
#include "game/ThumbnailSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/GameCanvas.h"
#include "sprite/MoreFrames.h"
#include "sprite/TextSprite.h"
#include "sprite/TiledSprite.h"
#include "sprite/User.h"
#include "window/Color.h"
#include "window/Event.h"
#include "window/Font.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace jigsaw {

namespace {

// The five looks of a button of one column of frames; -1 hides it in that state.
struct Looks {
    // rows is how many rows of frames the sheet holds; each other field is the frame shown in that
    // state, or -1 for hidden.
    int rows, hover, normal, disabled, selected, selectedHover;
};
// Arrows keep a disabled frame (row 0), so a disabled arrow still shows. kPlainLooks hides a
// button while it is disabled or selected.
constexpr Looks kArrowLooks{3, 2, 1, 0, -1, -1};
constexpr Looks kQuitLooks{2, 1, 0, -1, 2, 1};
constexpr Looks kPlainLooks{2, 1, 0, -1, -1, -1};

lang::Ref<sprite::ButtonSprite> makeButton(window::Image* sheet, Looks const& l) {
    return lang::adoptRef(new sprite::ButtonSprite(sheet, 1, l.rows, l.hover, l.normal, l.disabled,
                                                   l.selected, l.selectedHover));
}

lang::Ref<sprite::Sprite> makePicture(window::Image* image) {
    auto s = lang::adoptRef(new sprite::Sprite);
    s->setImage(image);
    return s;
}

lang::Ref<sprite::TiledSprite> makeTiles(window::Image* tile) {
    // A zero-sized tiling; setSize gives each one its place and area.
    return lang::adoptRef(new sprite::TiledSprite(0, 0, tile, 0, 0, 0, 0));
}

} // namespace

// ---- construction ----

GallerySprite::GallerySprite(util::Dimension const& size, window::ImageArray& imageList,
                             lang::String& base, lang::StringArray& stringList,
                             lang::IntArray& intList, sprite::User* options)
    : FancyContainer(size.width, size.height), strings(stringList), ints(intList),
      user(lang::retainRef(options)), scanner(base, stringList, options), baseFolder(base) {
    // The gallery keeps its own reference to each image, so imageAt stays valid independently of
    // imageList.
    for (int i = 0; i < imageList.length(); ++i)
        images.push_back(lang::retainRef(static_cast<window::Image*>(imageList[i])));
    // Only a stored 0 hides completed puzzles; no options store or any other value shows them.
    showCompleted = user && user->getIntOption("showCompleted", 1) == 0 ? 0 : 1;
    // Set before buildChildren, which builds the tabs from it.
    tabColumn = CategoryTabs(imageAt(22), imageAt(23), imageAt(24), intAt(117), intAt(118));
    buildChildren();
    // Must follow buildChildren, because it positions the children that buildChildren made.
    setSize(size.width, size.height);
    // Comes after setSize, because showCategory scrolls the tab column by the visible tab count
    // that setSize computes.
    setCurCategory(user ? user->getIntOption("category", 0) : 0);
    ThumbnailSprite::setColors(intAt(111), intAt(112), intAt(113), intAt(114));
}

GallerySprite::~GallerySprite() = default;

window::Image* GallerySprite::imageAt(int n) const {
    // Out of range it returns null, and imageWidth and imageHeight then report 0.
    return n >= 0 && n < int(images.size()) ? images[size_t(n)].get() : nullptr;
}

int GallerySprite::intAt(int n) const {
    return n >= 0 && n < ints.length() ? ints[n] : 0;
}

int GallerySprite::imageWidth(int n) const {
    window::Image* i = imageAt(n);
    return i ? i->getWidth() : 0;
}

int GallerySprite::imageHeight(int n) const {
    window::Image* i = imageAt(n);
    return i ? i->getHeight() : 0;
}

void GallerySprite::buildChildren() {
    background = makeTiles(imageAt(31));
    add(background.get());
    innerTile = makeTiles(imageAt(32));
    add(innerTile.get());
    topEdge = makeTiles(imageAt(37));
    add(topEdge.get());
    // Only this piece takes a fixed place (integers 72 and 73); setSize never moves it.
    auto fixed = makePicture(imageAt(25));
    fixed->setPosition(intAt(72), intAt(73));
    add(fixed.get());
    topCentre = makePicture(imageAt(26));
    add(topCentre.get());
    topRight = makePicture(imageAt(33));
    add(topRight.get());
    bottomRight = makePicture(imageAt(35));
    add(bottomRight.get());
    bottomLeft = makePicture(imageAt(34));
    add(bottomLeft.get());
    bool const behindNotches = !user || user->getIntOption("behindNotches", 1) == 1;
    // behindNotches decides whether the tabs are added before the scroll arrows, corner and
    // notches, or after the notches.
    if (behindNotches)
        tabColumn.build(*this, scanner.categoryNames(), scanner.puzzlesFolder());
    buttons[kScrollUp] = makeButton(imageAt(50), kArrowLooks);
    add(buttons[kScrollUp].get());
    buttons[kScrollDown] = makeButton(imageAt(51), kArrowLooks);
    add(buttons[kScrollDown].get());
    topLeft = makePicture(imageAt(36));
    add(topLeft.get());
    rightEdge = makeTiles(imageAt(38));
    add(rightEdge.get());
    bottomEdge = makeTiles(imageAt(39));
    add(bottomEdge.get());
    notches = makeTiles(imageAt(44));
    // Seven tabs high for now; setSize sizes it to the tabs that actually show.
    notches->setSize(imageWidth(44), 7 * imageHeight(44));
    add(notches.get());
    if (!behindNotches)
        tabColumn.build(*this, scanner.categoryNames(), scanner.puzzlesFolder());
    leftAbove = makeTiles(imageAt(40));
    add(leftAbove.get());
    leftBelow = makeTiles(imageAt(40));
    add(leftBelow.get());

    // Each entry ties a button to its image, its show option and that option's default, and the
    // answer code mouseDown returns for it.
    struct Option {
        Button button;
        int image;
        char const* key; // null: always enabled
        int def;
        int code; // a link's answer, which names its address option
    } const optionButtons[] = {
        {kQuit, 27, nullptr, 1, kGalleryQuit},
        {kLink1, 28, "SHOWLINK", 1, kGalleryLink1},
        {kLink2, 29, "SHOWLINK2", 0, kGalleryLink2},
        {kLink3, 30, "SHOWLINK3", 0, kGalleryLink3},
        {kMorePuzzles, 46, "SHOWMORELINK", 1, kGalleryMorePuzzles},
    };
    for (auto const& o : optionButtons) {
        buttons[o.button] =
            makeButton(imageAt(o.image), o.button == kQuit ? kQuitLooks : kPlainLooks);
        // Quit has no key and is always on. For a keyed button, a missing store counts as on here,
        // but the link test below then requires a store. So without options only Quit and More
        // puzzles' key check pass, and every entry with an address key is disabled.
        bool on = !o.key || !user || user->getIntOption(o.key, o.def) == 1;
        // A link without an address would open nothing.
        if (char const* address = linkAddressKey(o.code))
            on =
                on && user &&
                platform_independent::NormalizeURL(user->getStringOption(address, "")).length() > 0;
        buttons[o.button]->enable(on ? 1 : 0);
        add(buttons[o.button].get());
    }
    bottomCentre = makePicture(imageAt(52));
    add(bottomCentre.get());
    // Four strips, each 3 pixels thick, that setSize lays around the edge as a white frame.
    for (auto& tile : whiteFrame) {
        tile = lang::adoptRef(new sprite::TiledSprite(0, 0, nullptr, 0, 0, 0, 0));
        tile->setColor(window::Color(255, 255, 255));
        add(tile.get());
    }
    buttons[kToggle] = makeButton(imageAt(42), kPlainLooks);
    buttons[kToggle]->enable(1);
    add(buttons[kToggle].get());
    hideMark = makePicture(imageAt(43));
    hideMark->show(showCompleted ? 0 : 1);
    add(hideMark.get());
    pager = makePicture(imageAt(41));
    add(pager.get());
    buttons[kPreviousPage] = makeButton(imageAt(48), kArrowLooks);
    add(buttons[kPreviousPage].get());
    buttons[kNextPage] = makeButton(imageAt(49), kArrowLooks);
    add(buttons[kNextPage].get());
    labelFont = lang::adoptRef(new window::Font(
        static_cast<char const*>(platform_independent::FontName()), 0, 12, 0, 0, 0));
    pageLabel = lang::adoptRef(new sprite::TextSprite(labelFont.get(), window::Color(intAt(110)),
                                                      window::Color(0, 0, 255), 0, 0));
    pageLabel->setAlignment(1);
    add(pageLabel.get());
    // Never added as a child, so it is not drawn; mouseDown only hit-tests it at its place.
    hotSpot = makePicture(imageAt(13));
}

// ---- layout ----

void GallerySprite::getMargins(int& top, int& left, int& bottom, int& right) {
    // top and left are fixed integers. bottom and right move with the size; right reaches past the
    // bottom-right corner's width.
    top = intAt(89);
    left = intAt(88);
    bottom = height + intAt(87);
    right = width + intAt(90) + imageWidth(35);
}

void GallerySprite::setSize(int w, int h) {
    FancyContainer::setSize(w, h);
    // A zero width or height leaves the children where they were.
    if (w == 0 || h == 0)
        return;
    int top, left, bottom, right;
    getMargins(top, left, bottom, right);
    background->setPosition(3, 3);
    background->setSize(w - 6, h - 6);
    innerTile->setPosition(intAt(105), intAt(106));
    innerTile->setSize(w + intAt(107), h + intAt(108));
    util::RectangleNM innerClip(intAt(105), intAt(106), w + intAt(107), h + intAt(108));
    innerTile->setClip(&innerClip);
    topEdge->setPosition(intAt(88) + imageWidth(36), intAt(89));
    topEdge->setSize(w + intAt(90) - intAt(88) - imageWidth(36), imageHeight(37));
    topCentre->setPosition(left + (right - left - imageWidth(26)) / 2, intAt(75));
    topRight->setPosition(w + intAt(90), intAt(91));
    bottomRight->setPosition(w + intAt(90), h + intAt(93));
    bottomLeft->setPosition(intAt(88), h + intAt(95));
    topLeft->setPosition(intAt(88), intAt(89));
    rightEdge->setPosition(w + intAt(90), intAt(91) + imageHeight(33));
    rightEdge->setSize(imageWidth(38), h + intAt(93) - intAt(91) - imageHeight(33));
    bottomEdge->setPosition(intAt(94) + imageWidth(34), h + intAt(93));
    bottomEdge->setSize(w + intAt(92) - intAt(94) - imageWidth(34), imageHeight(39));
    // Visible tabs are the column's height divided by one tab's height; the max guards against
    // division by zero. For example, h 600, integer 95 = -40, 119 = 100, 98 = 0 and 25-pixel tabs
    // give (600 - 40 - 100) / 25 = 18.
    tabColumn.setVisibleTabs((h + intAt(95) - intAt(119) + intAt(98)) /
                             std::max(1, imageHeight(44)));
    notches->setPosition(intAt(88), intAt(119));
    // The notches cover only the tabs that exist, up to the number that fit.
    notches->setSize(imageWidth(44),
                     std::min(getVisibleTabs(), getCategoryCount()) * imageHeight(44));
    leftAbove->setPosition(intAt(88), intAt(89) + imageHeight(36));
    leftAbove->setSize(imageWidth(40), intAt(119) - imageHeight(36) - intAt(89));
    // scrollCategory(0) places the scroll arrows without scrolling and returns the y where the tab
    // column ends; the lower edge starts 4 pixels above it.
    int const tabEnd = scrollCategory(0);
    leftBelow->setPosition(intAt(88), tabEnd - 4);
    leftBelow->setSize(imageWidth(40), h + intAt(95) - (tabEnd - 4));

    // Centred between left and right. For example, left 10, right 810 and a 200-wide image give x
    // 310.
    bottomCentre->setPosition(left + (right - left - imageWidth(52)) / 2, h + intAt(124));
    int const centreX = bottomCentre->getX();
    buttons[kQuit]->setPosition(centreX + imageWidth(52) + intAt(120), h + intAt(121));
    buttons[kLink1]->setPosition(intAt(125), h + intAt(126));
    buttons[kLink2]->setPosition(intAt(127), h + intAt(128));
    buttons[kLink3]->setPosition(intAt(129), intAt(130));
    buttons[kMorePuzzles]->setPosition(centreX + intAt(122) - imageWidth(46), h + intAt(123));
    whiteFrame[0]->setPosition(0, 0);
    whiteFrame[0]->setSize(w, 3);
    whiteFrame[1]->setPosition(w - 3, 0);
    whiteFrame[1]->setSize(3, h);
    whiteFrame[2]->setPosition(0, h - 3);
    whiteFrame[2]->setSize(w, 3);
    whiteFrame[3]->setPosition(0, 0);
    whiteFrame[3]->setSize(3, h);
    buttons[kToggle]->setPosition(intAt(80), h + intAt(81));
    hideMark->setPosition(intAt(99), h + intAt(100));
    int const pagerX = left + (right - left - imageWidth(41)) / 2, pagerY = h + intAt(87);
    pager->setPosition(pagerX, pagerY);
    buttons[kPreviousPage]->setPosition(pagerX + intAt(78), pagerY + intAt(79));
    buttons[kNextPage]->setPosition(pagerX + imageWidth(41) + intAt(76) - imageWidth(49),
                                    pagerY + intAt(77));
    pageLabel->setPosition(pagerX + imageWidth(41) / 2 + intAt(101), pagerY + intAt(102));
    hotSpot->setPosition(w + intAt(145), h + intAt(146));
    // Recounts rows and columns for the new size, clamps the page and re-places the thumbnails.
    scrollPage(0);
}

int GallerySprite::scrollCategory(int delta) {
    int const count = getCategoryCount();
    int const y = tabColumn.scroll(delta, intAt(119) - 2, std::max(1, intAt(109)), curCategory);
    int const firstTab = getFirstTab();
    int const end = std::min(firstTab + getVisibleTabs(), count);
    bool const scrolls = count > 1;
    buttons[kScrollUp]->setPosition(intAt(96), y + 4);
    buttons[kScrollDown]->setPosition(intAt(97), y + 4);
    // Up needs tabs above the first shown one, and down needs tabs past the last. For example, 10
    // categories, first tab 0 and 6 visible give end 6 < 10, so only down is enabled.
    buttons[kScrollUp]->enable(scrolls && firstTab > 0 ? 1 : 0);
    buttons[kScrollDown]->enable(scrolls && end < count ? 1 : 0);
    if (scrolls) {
        // Shown even while disabled: the disabled look tells the end of the column.
        buttons[kScrollUp]->show(1);
        buttons[kScrollDown]->show(1);
    } else {
        buttons[kScrollUp]->show(0);
        buttons[kScrollDown]->show(0);
    }
    return y;
}

// ---- categories and thumbnails ----

lang::String GallerySprite::getCategoryName(int i) const {
    // An index out of range gives an empty string, as does curCategory -1.
    return i >= 0 && i < getCategoryCount() ? scanner.categoryNames()[size_t(i)] : lang::String();
}

lang::String& GallerySprite::getCurFolder() {
    // Kept in a field so that the returned reference outlives the call.
    curFolder = getCategoryName(curCategory);
    return curFolder;
}

lang::String GallerySprite::getCurPath() {
    lang::String path(baseFolder);
    if (!path.endsWith("/"))
        path += "/";
    if (strings.length() > 9 && strings.at(9))
        path += *strings.at(9);
    // The full path is base, string 9, category and file name; curFile is empty while nothing is
    // selected.
    return path + "/" + getCategoryName(curCategory) + "/" + curFile;
}

void GallerySprite::setCurCategory(int index) {
    // Scans and shows on the calling thread; the option is stored only when a category exists.
    showCategory(scanCategory(index));
    if (curCategory >= 0)
        storeOption("category", curCategory);
}

void GallerySprite::changeCategory(int index) {
    sprite::GameCanvas* canvas = holdingCanvas();
    // Without a canvas there is no disk thread, so the change happens at once.
    if (!canvas) {
        setCurCategory(index);
        return;
    }
    // A later change supersedes one whose scan is still running, and so does the canvas's stop:
    // such a scan ends at its next pack and shows and stores nothing. Meanwhile the frames show
    // the page that was there.
    int const ticket = ++scanTicket;
    // The retained reference keeps the gallery alive until the scan ends.
    canvas->onDiskThread([self = lang::retainRef(this), canvas, index, ticket] {
        // True while the canvas is not stopping and no later change has taken a newer ticket.
        auto const current = [&] { return !canvas->isStopping() && ticket == self->scanTicket; };
        CategoryScan scan = self->scanCategory(index, current);
        int const shown = scan.index;
        {
            // Showing the scan changes children that the frames draw, so it waits for the canvas
            // lock.
            sprite::CanvasLock lock(*canvas);
            // Checked again under the lock: a newer change or a stop may have come between the end
            // of the scan and taking the lock.
            if (scan.cut || !current())
                return;
            self->showCategory(std::move(scan));
            // Once shownTicket reaches scanTicket, isCategoryPending answers false.
            self->shownTicket = ticket;
            if (shown >= 0)
                self->storeOption("category", shown);
        }
    });
}

bool GallerySprite::isCategoryPending() const {
    // Stays true while the newest ticket has not been shown; a superseded scan never sets
    // shownTicket, but the newer one will.
    return scanTicket.load() != shownTicket;
}

GallerySprite::CategoryScan GallerySprite::scanCategory(int index,
                                                        std::function<bool()> const& goOn) const {
    return scanner.scanCategory(index, goOn);
}

void GallerySprite::showCategory(CategoryScan scan) {
    // A negative index means there are no categories; curCategory -1 makes mouseDown ignore every
    // press.
    if (scan.index < 0) {
        curCategory = -1;
        return;
    }
    int const index = scan.index;
    tabColumn.select(curCategory, index);
    curCategory = index;
    // A new category always opens on its first page.
    page = 1;
    scrollCategory(0);
    // Scrolls one tab at a time until the chosen tab is in view. The guard stops after as many
    // steps as there are categories, even if the column stops moving.
    for (int guard = 0;
         curCategory >= getFirstTab() + getVisibleTabs() && guard < getCategoryCount(); ++guard)
        scrollCategory(1);
    categoryPath = scan.path;
    fileNames = std::move(scan.fileNames);
    showThumbnailsOf(scan.thumbnails);
    scrollPage(0);
    refresh();
}

void GallerySprite::storeOption(char const* key, int value) {
    if (sprite::GameCanvas* canvas = holdingCanvas())
        canvas->storeIntOption(user.get(), key, value);
    else if (user)
        user->setIntOption(key, value);
}

void GallerySprite::showThumbnailsOf(std::vector<ThumbRef> const& made) {
    // Deselects first: removeThumbnails resets curItem without clearing the old thumbnail's
    // selected look.
    setCurItem(-1);
    removeThumbnails();
    for (auto const& t : made) {
        // Hidden until walkPage shows the ones on the current page.
        t->show(0);
        {
            std::lock_guard hold(thumbLock);
            thumbnails.push_back(t);
        }
        add(t.get());
    }
    std::lock_guard hold(thumbLock);
    // Sorted by name, the order that pages and curItem indices refer to. An empty list passes last
    // -1, which returns at once.
    sortThumbnails(0, int(thumbnails.size()) - 1);
}

// Quicksort with the middle name as pivot: i and j move inward and swap out-of-place pairs until
// they cross, then each side is sorted. Names equal to the pivot may land on either side.
void GallerySprite::sortThumbnails(int first, int last) {
    // Under thumbLock.
    if (first >= last)
        return;
    lang::String const pivot = thumbnails[size_t((first + last) / 2)]->getName();
    int i = first, j = last;
    while (i <= j) {
        while (thumbnails[size_t(i)]->getName().compareTo(pivot) < 0)
            ++i;
        while (thumbnails[size_t(j)]->getName().compareTo(pivot) > 0)
            --j;
        if (i <= j) {
            std::swap(thumbnails[size_t(i)], thumbnails[size_t(j)]);
            ++i;
            --j;
        }
    }
    sortThumbnails(first, j);
    sortThumbnails(i, last);
}

void GallerySprite::removeThumbnails() {
    // Swapped out under the lock but removed from the container outside it. parked keeps them
    // alive until nextFrame lets go.
    std::vector<ThumbRef> out;
    {
        std::lock_guard hold(thumbLock);
        out.swap(thumbnails);
        parked.insert(parked.end(), out.begin(), out.end());
        curItem = -1;
    }
    curFile = "";
    for (auto& t : out)
        remove(t.get());
}

// ---- pages ----

void GallerySprite::recalcPages() {
    int top, left, bottom, right;
    getMargins(top, left, bottom, right);
    // A canvas too small for a row or a column still pages with one of each.
    rows = std::max(1, (bottom - top) / kCellHeight);
    columns = std::max(1, (right - left - 34) / kCellWidth);
}

bool GallerySprite::countsAsVisible(ThumbnailSprite& t) const {
    // A completed record made on a picture that its pack no longer holds completes nothing.
    return showCompleted || t.getState() != 15 || t.isPackChanged();
}

int GallerySprite::countVisibleThumbnails() {
    std::lock_guard hold(thumbLock);
    int n = 0;
    for (auto& t : thumbnails)
        n += countsAsVisible(*t) ? 1 : 0;
    return n;
}

int GallerySprite::getPageCount() {
    int const perPage = std::max(1, rows * columns);
    // Ceiling division: 13 visible with 12 per page gives 2 pages, and none gives 0.
    return (countVisibleThumbnails() + perPage - 1) / perPage;
}

// Runs under thumbLock. For example, with 12 per page, page 2 skips 12 visible thumbnails plus any
// hidden ones among them, then passes hidden ones until it reaches a visible one.
int GallerySprite::firstIndexOfPage(int p) const {
    // The page starts at the ((p - 1) x rows x columns + 1)-th thumbnail that shows.
    int skip = (p - 1) * rows * columns;
    int i = 0;
    for (; i < int(thumbnails.size()) && skip > 0; ++i)
        if (countsAsVisible(*thumbnails[size_t(i)]))
            --skip;
    while (i < int(thumbnails.size()) && !countsAsVisible(*thumbnails[size_t(i)]))
        ++i;
    return i;
}

void GallerySprite::walkPage(bool show) {
    int top, left, bottom, right;
    getMargins(top, left, bottom, right);
    // The width left after the margins and cells is shared between the gaps; one column or one row
    // needs no gap.
    int const xGap = columns > 1 ? (right - left - 56 - kCellWidth * columns) / (columns - 1) : 0;
    int const yGap = rows > 1 ? (bottom - top - 10 - kCellHeight * rows) / (rows - 1) : 0;
    int placed = 0;
    // Runs under thumbLock. It touches only this page's thumbnails, so callers hide the rest
    // first, as scrollPage does.
    for (int i = firstIndexOfPage(page); i < int(thumbnails.size()) && placed < rows * columns;
         ++i) {
        ThumbnailSprite& t = *thumbnails[size_t(i)];
        if (!countsAsVisible(t)) {
            // A hidden thumbnail among this page's is hidden and takes no cell.
            t.show(0);
            continue;
        }
        int const c = placed % columns, r = placed / columns;
        t.setPosition(left + 36 + c * (kCellWidth + xGap), top + 20 + r * (kCellHeight + yGap));
        if (show)
            t.show(1);
        ++placed;
    }
}

void GallerySprite::positionThumbnails() {
    std::lock_guard hold(thumbLock);
    // Places the thumbnails without showing them, for scrollPage to show afterwards.
    walkPage(false);
}

void GallerySprite::showThumbnails(unsigned char on) {
    {
        std::lock_guard hold(thumbLock);
        if (on)
            walkPage(true);
        else
            for (auto& t : thumbnails)
                t->show(0);
    }
    // refresh runs after the lock is released.
    refresh();
}

// Puts the page number and then the page count in place of the first two %d, %i, %ld or %li, and
// turns %% into %. For example, "Page %d of %d" with 2 and 5 gives "Page 2 of 5". Any other % and
// a third number sign are kept as written.
std::string GallerySprite::formatPageLabel(char const* format, int pageNumber, int pages) {
    std::string out;
    int const values[2] = {pageNumber, pages};
    int used = 0;
    for (char const* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            ++p;
            continue;
        }
        int const length = p[1] == 'd' || p[1] == 'i'                    ? 2
                           : p[1] == 'l' && (p[2] == 'd' || p[2] == 'i') ? 3
                                                                         : 0;
        if (length && used < 2) {
            out += std::to_string(values[used++]);
            // Skips the rest of the specifier; the loop's ++p steps past its last character.
            p += length - 1;
        } else {
            out += *p;
        }
    }
    return out;
}

void GallerySprite::scrollPage(int delta) {
    // Hides every thumbnail first, so none from the old page stays up.
    showThumbnails(0);
    page += delta;
    recalcPages();
    int const pages = getPageCount();
    // With no pages, the clamp still leaves page 1.
    page = std::max(1, std::min(page, pages));
    positionThumbnails();
    showThumbnails(1);
    char const* format =
        strings.length() > 0 && strings.at(0) ? static_cast<char const*>(*strings.at(0)) : "";
    // An empty category still shows its one page, empty.
    pageLabel->setText(formatPageLabel(format, page, std::max(1, pages)).c_str());
    buttons[kPreviousPage]->enable(page > 1 ? 1 : 0);
    // With one page or none, next is disabled.
    buttons[kNextPage]->enable(page < pages ? 1 : 0);
}

// ---- presses and moves ----

bool GallerySprite::pressesButton(Button which, int px, int py) {
    sprite::ButtonSprite& b = *buttons[which];
    b.getBounding();
    return b.hittestAndEnabled(px, py);
}

int GallerySprite::pressThumbnails(int px, int py) {
    // A made-up press at gallery coordinates, which each thumbnail tests against itself.
    auto at = lang::adoptRef(new window::Event(nullptr, window::Event::kMouseDown, nullptr));
    at->x = px;
    at->y = py;
    std::vector<ThumbRef> list;
    {
        std::lock_guard hold(thumbLock);
        // Works on a copy so that each thumbnail's mouseDown runs without thumbLock held.
        list = thumbnails;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        int onInfo = 0;
        // The thumbnail plays the click itself.
        if (!list[i]->mouseDown(at.get(), onInfo))
            continue;
        setCurItem(int(i));
        // A press on a thumbnail's info part answers kGalleryInfo; anywhere else on it,
        // kGalleryPlay.
        return onInfo ? kGalleryInfo : kGalleryPlay;
    }
    return 0;
}

// Also used by buildChildren to disable a link whose address option is empty.
char const* GallerySprite::linkAddressKey(int code) {
    switch (code) {
    case kGalleryLink1:
        return "VISITURL";
    case kGalleryLink2:
        return "VISITURL2";
    case kGalleryLink3:
        return "VISITURL3";
    case kGalleryMorePuzzles:
        return "MOREPUZZLES";
    default:
        return nullptr;
    }
}

int GallerySprite::mouseDown(window::Event* event) {
    // With no category, nothing on the gallery answers.
    if (curCategory < 0)
        return 0;
    // Event positions are in the parent's coordinates; the children's are the gallery's own.
    int const px = event->x - x, py = event->y - y;
    hotSpot->getBounding();
    // The hot spot is tested first, so it wins over any button beneath it.
    if (hotSpot->hittest(px, py))
        return kGalleryHotSpot;
    struct Code {
        Button button;
        int code;
    } const codes[] = {{kLink1, kGalleryLink1},
                       {kLink2, kGalleryLink2},
                       {kLink3, kGalleryLink3},
                       {kQuit, kGalleryQuit},
                       {kMorePuzzles, kGalleryMorePuzzles}};
    for (auto const& c : codes)
        if (pressesButton(c.button, px, py)) {
            JigsawCanvas::playClick();
            return c.code;
        }
    bool toggled = false;
    if (pressesButton(kToggle, px, py)) {
        JigsawCanvas::playClick();
        // Flips the filter, shows the mark while completed puzzles are hidden, stores the choice
        // and recounts the pages.
        showCompleted = showCompleted ? 0 : 1;
        hideMark->show(showCompleted ? 0 : 1);
        storeOption("showCompleted", showCompleted);
        scrollPage(0);
        toggled = true;
    }
    // After a toggle the previous-page test is skipped, but the tests below still run.
    if (!toggled && pressesButton(kPreviousPage, px, py)) {
        JigsawCanvas::playClick();
        scrollPage(-1);
        return 0;
    }
    if (pressesButton(kNextPage, px, py)) {
        JigsawCanvas::playClick();
        scrollPage(1);
        return 0;
    }
    // i 0 tests up and scrolls back one tab; i 1 tests down and scrolls forward one.
    for (int i = 0; i < 2; ++i)
        if (pressesButton(i == 0 ? kScrollUp : kScrollDown, px, py)) {
            JigsawCanvas::playClick();
            scrollCategory(i == 0 ? -1 : 1);
            return 0;
        }
    if (int const tab = tabColumn.tabAt(px, py); tab >= 0) {
        JigsawCanvas::playClick();
        // With a canvas the switch happens later on the disk thread, and the old page shows until
        // then.
        changeCategory(tab);
        return 0;
    }
    // Otherwise the first thumbnail that takes the press answers; 0 when none does.
    return pressThumbnails(px, py);
}

bool GallerySprite::mouseMove(window::Event* event) {
    int const px = event->x - x, py = event->y - y;
    // While the pointer is over a tab, no thumbnail is hovered and the selection stays.
    bool const onTab = tabColumn.hover(px, py, curCategory);
    bool onThumbnail = false;
    if (!onTab) {
        auto at = lang::adoptRef(new window::Event(nullptr, window::Event::kMouseMove, nullptr));
        at->x = px;
        at->y = py;
        std::vector<ThumbRef> list;
        {
            std::lock_guard hold(thumbLock);
            list = thumbnails;
        }
        int item = -1;
        for (size_t i = 0; i < list.size(); ++i) {
            int onInfo = 0;
            if (list[i]->mouseMove(at.get(), onInfo)) {
                onThumbnail = true;
                // Over a thumbnail's info part nothing is selected; over the rest of it, that
                // thumbnail is.
                item = onInfo ? -1 : int(i);
                break;
            }
        }
        // The selection follows the pointer: leaving every thumbnail passes -1 and clears it.
        setCurItem(item);
    }
    bool onButton = false;
    for (Button b :
         {kPreviousPage, kNextPage, kToggle, kLink1, kLink2, kLink3, kMorePuzzles, kQuit}) {
        buttons[b]->getBounding();
        // The call comes before the ||, so every button updates its hover look, not just the first
        // one hit.
        onButton = buttons[b]->onMouseMove(px, py) || onButton;
    }
    return onTab || onThumbnail || onButton;
}

void GallerySprite::setCurItem(int index) {
    std::lock_guard hold(thumbLock);
    setCurItemLocked(index);
}

// Requires thumbLock to be held.
void GallerySprite::setCurItemLocked(int index) {
    if (index == curItem)
        return;
    if (curItem >= 0 && curItem < int(thumbnails.size()))
        thumbnails[size_t(curItem)]->setSelected(0);
    curFile = "";
    curItem = index;
    if (index >= 0 && index < int(thumbnails.size())) {
        ThumbnailSprite& t = *thumbnails[size_t(index)];
        t.setSelected(1);
        curFile = t.getFileName();
        curPackName = t.getPackName();
    } else {
        // Any index out of range leaves nothing selected.
        curItem = -1;
    }
}

int GallerySprite::getCurItem() {
    std::lock_guard hold(thumbLock);
    return curItem;
}

ThumbnailSprite* GallerySprite::getCurThumbnail() {
    std::lock_guard hold(thumbLock);
    // The pointer stays valid after the lock is released only while the thumbnail is still in
    // `thumbnails` or `parked`.
    return curItem >= 0 && curItem < int(thumbnails.size()) ? thumbnails[size_t(curItem)].get()
                                                            : nullptr;
}

int GallerySprite::getCurState() {
    ThumbnailSprite* t = getCurThumbnail();
    // 0 when nothing is selected.
    return t ? t->getState() : 0;
}

int GallerySprite::getThumbnailCount() {
    std::lock_guard hold(thumbLock);
    return int(thumbnails.size());
}

ThumbnailSprite* GallerySprite::getThumbnail(int i) {
    std::lock_guard hold(thumbLock);
    return i >= 0 && i < int(thumbnails.size()) ? thumbnails[size_t(i)].get() : nullptr;
}

int GallerySprite::getParkedCount() {
    std::lock_guard hold(thumbLock);
    return int(parked.size());
}

// ---- the render thread's step ----

bool GallerySprite::nextFrame(int tick, util::RectangleNM& rect, util::Region& region) {
    // Runs the container's step first, then lets go of parked thumbnails and starts reads.
    bool changed = FancyContainer::nextFrame(tick, rect, region);
    std::vector<ThumbRef> leaving;
    ThumbRef next;
    {
        std::lock_guard hold(thumbLock);
        // Let go of here, after the container's step, whether the gallery shows or not: a game
        // that has taken them out has no use for them.
        leaving.swap(parked);
        // One at a time: the next is started by the frame after the last one shows.
        for (size_t i = 0; visible() && thumbReads == 0 && i < thumbnails.size() && !next; ++i)
            if (thumbnails[i]->visible() && thumbnails[i]->needsImage())
                next = thumbnails[i];
    }
    if (next)
        changed = readThumbnail(std::move(next)) || changed;
    return changed; // the parked thumbnails go with `leaving`
}

// True while a read is running, or while a shown thumbnail still waits for its picture.
bool GallerySprite::isReadingPictures() {
    if (thumbReads > 0)
        return true;
    if (!visible())
        return false;
    std::lock_guard hold(thumbLock);
    return std::any_of(thumbnails.begin(), thumbnails.end(),
                       [](ThumbRef const& t) { return t->visible() && t->needsImage(); });
}

bool GallerySprite::readThumbnail(ThumbRef thumb) {
    sprite::GameCanvas* canvas = holdingCanvas();
    if (!canvas) {
        // With no canvas, the picture is read here on the calling thread.
        thumb->loadImage();
        // The next frame reads the next one.
        sprite::MoreFrames::ask();
        return true;
    }
    thumb->markReading();
    // While thumbReads is above zero, nextFrame starts no other read.
    ++thumbReads;
    // The canvas outlives its disk thread, whose stop is waited for. The references keep a
    // thumbnail taken out meanwhile, and the gallery.
    canvas->onDiskThread([self = lang::retainRef(this), thumb = std::move(thumb), canvas] {
        // However the read ends, a throw included, its end is shown: otherwise the count would
        // stay up and no other thumbnail would ever be read.
        struct Ending {
            GallerySprite& gallery;
            ThumbnailSprite& thumb;
            sprite::GameCanvas& canvas;
            std::optional<ThumbnailSprite::Picture> picture;
            // The destructor also runs when readImage throws, which leaves picture empty.
            ~Ending() { gallery.endThumbnailRead(thumb, std::move(picture), canvas); }
        } ending{*self, *thumb, *canvas, std::nullopt};
        // The read itself runs on the disk thread without the canvas lock.
        ending.picture = thumb->readImage();
    });
    // Nothing changes this frame; endThumbnailRead wakes the frames when the read ends.
    return false;
}

void GallerySprite::endThumbnailRead(ThumbnailSprite& thumb,
                                     std::optional<ThumbnailSprite::Picture> picture,
                                     sprite::GameCanvas& canvas) {
    {
        sprite::CanvasLock lock(canvas);
        // Decremented under the canvas lock, the same lock endThumbnailRead holds for the
        // thumbnail changes.
        --thumbReads;
        // During a stop, the read ends without the picture or a message.
        if (canvas.isStopping())
            thumb.endReading(false, ""); // shown by the frames of a later start, if any
        else if (picture)
            thumb.takeImage(std::move(*picture));
        else
            thumb.endReading(true, std::string("Tessaloon: thumbnail of ") +
                                       static_cast<char const*>(thumb.getPath()) +
                                       " could not be read");
    }
    // Drawn in a later frame, which also starts the next read, even where this thread runs the
    // frames and its release does not wake them.
    canvas.wakeFrames();
}

} // namespace jigsaw
