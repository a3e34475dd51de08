#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "core/String.h"
#include "game/CategoryTabs.h"
#include "game/GalleryScanner.h"
#include "game/ThumbnailSprite.h"
#include "sprite/FancyContainer.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lang {
class IntArray;
class StringArray;
} // namespace lang
namespace util {
class Dimension;
}
namespace window {
class Event;
class Font;
class Image;
class ImageArray;
} // namespace window
namespace sprite {
class ButtonSprite;
class GameCanvas;
class TextSprite;
class TiledSprite;
class User;
} // namespace sprite

namespace jigsaw {

// The screen on which the player picks a puzzle: a column of category tabs, the puzzles of the
// current category as a paged grid of thumbnails sorted by name, a pager with its label, a
// toggle that hides completed puzzles, link buttons, a more-puzzles button and a quit button.
// The program has no web pages of its own: a link button shows only when its option holds an
// address (a packager ships them as "RegS" overrides in the resources folder).
// A press answers an action code for the board controller; paging, tabs and the toggle are
// handled here and answer 0.
// What the disk holds (the categories, a category's packs) is read by GalleryScanner.
//
// Ownership: one reference to each of the data file's images, to each fixed child besides the
// container's (the tab column, CategoryTabs, keeps those of the tabs), to every thumbnail (in
// `thumbnails` while it is listed, in `parked` once taken out) and to the hot spot, which is
// not a child.
// Threads: built on the loader thread, before it takes the canvas lock (the build reads the
// disk); presses and pointer moves run on the input thread and nextFrame on the render thread,
// each under the canvas lock held by its caller. On a canvas, a category's scan
// (changeCategory) and a thumbnail's decode (one at a time, started by nextFrame) run on the
// canvas's disk thread, which takes the lock only to show what it read: until then the frames
// go on showing the page that was there. A scan that a later one supersedes, or that finds the
// canvas stopping, ends at its next pack and shows nothing; a decode that ends, however it
// ends, lets the next one start. Options are stored once the lock is let go.
// What the player chose is not read back from here later: the board controller takes the
// chosen thumbnail whole at the press, since a scan may replace the page behind its panels.
// `thumbLock` guards `thumbnails`, `parked` and `curItem`: nextFrame holds it for its search,
// and swaps the parked thumbnails out under it before it releases them, so none is missed or
// released twice; a pending read holds its own reference to its thumbnail. `thumbReads` and
// `shownTicket` are guarded by the canvas lock; `scanTicket` is atomic, as the scan reads it
// without the lock.
class GallerySprite : public sprite::FancyContainer {
public:
    TESS_CLASS(GallerySprite, FancyContainer);

    static constexpr int kGalleryPlay = 1001;
    static constexpr int kGalleryQuit = 1003;
    static constexpr int kGalleryHotSpot = 1004;
    static constexpr int kGalleryInfo = 1005;
    static constexpr int kGalleryLink1 = 1006;
    static constexpr int kGalleryMorePuzzles = 1007;
    static constexpr int kGalleryLink2 = 1008;
    static constexpr int kGalleryLink3 = 1009;
    static constexpr int kMaxCategories = CategoryTabs::kMaxCategories;
    static constexpr int kCellWidth = 138;
    static constexpr int kCellHeight = 122;

    // The buttons, for the board controller's and the tests' eyes.
    enum Button {
        kScrollUp,
        kScrollDown,
        kQuit,
        kLink1,
        kLink2,
        kLink3,
        kMorePuzzles,
        kToggle,
        kPreviousPage,
        kNextPage,
        kButtonCount
    };

    GallerySprite(util::Dimension const& size, window::ImageArray& images, lang::String& baseFolder,
                  lang::StringArray& strings, lang::IntArray& ints, sprite::User* user);
    ~GallerySprite() override;
    GallerySprite(GallerySprite const&) = delete;
    GallerySprite& operator=(GallerySprite const&) = delete;

    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;
    void setSize(int width, int height) override;

    // The action code of a press at the event's point (the gallery's holder's coordinates).
    int mouseDown(window::Event* event);
    // True when the pointer is over a tab, a thumbnail or a button.
    bool mouseMove(window::Event* event);

    using ThumbRef = GalleryScanner::ThumbRef;
    using CategoryScan = GalleryScanner::CategoryScan;

    // An index below 0 or beyond the last category selects category 0; without categories
    // there is no current category. Reads the disk where it is called.
    void setCurCategory(int index);
    // setCurCategory for a gallery on a canvas: the category is read on the canvas's disk
    // thread and shown under the canvas lock; the page shown until then stays.
    void changeCategory(int index);
    // Reads a category from the disk: any thread, no lock needed (the categories, the folders
    // and the store do not change once the gallery is built). goOn: as GalleryScanner's.
    CategoryScan scanCategory(int index, std::function<bool()> const& goOn = {}) const;
    // Canvas lock: a category asked for by changeCategory is not shown yet.
    bool isCategoryPending() const;
    // Canvas lock: thumbnail pictures are being read, or a shown thumbnail of the shown gallery
    // still needs its picture; the frames go on reading them.
    bool isReadingPictures();
    // How many packs' pictures the scans have read for their checksums.
    int getPictureReads() const { return scanner.pictureReads(); }
    // Makes a scanned category the current one (under the canvas lock on a started canvas);
    // stores nothing.
    void showCategory(CategoryScan scan);
    int getCurCategory() const { return curCategory; }
    int getCategoryCount() const { return int(scanner.categoryNames().size()); }
    lang::String getCategoryName(int i) const;

    void setCurItem(int index);
    int getCurItem();
    // Not counted; null when none.
    ThumbnailSprite* getCurThumbnail();
    int getCurState();
    lang::String& getCurFile() { return curFile; }
    lang::String& getCurFolder();
    lang::String getCurPath();
    lang::String getCurPackName() { return curPackName; }

    void showThumbnails(unsigned char on);
    // Takes every thumbnail out of the gallery; the render thread releases them in the gallery's
    // next step, whether it shows or not, so that a thumbnail it is stepping or drawing is never
    // freed under it.
    void removeThumbnails();
    void scrollPage(int delta);
    int scrollCategory(int delta);

    int getPage() const { return page; }
    int getPageCount();
    int getRows() const { return rows; }
    int getColumns() const { return columns; }
    int getFirstTab() const { return tabColumn.getFirstTab(); }
    int getVisibleTabs() const { return tabColumn.getVisibleTabs(); }
    int getThumbnailCount();
    // Not counted; null outside the list. In sorted order.
    ThumbnailSprite* getThumbnail(int i);
    int getParkedCount();
    unsigned char getShowCompleted() const { return showCompleted; }
    sprite::ButtonSprite* getButton(Button which) const { return buttons[which].get(); }
    sprite::ButtonSprite* getTab(int i) const { return tabColumn.getTab(i); }
    sprite::Sprite* getTabLabel(int i) const { return tabColumn.getTabLabel(i); }
    sprite::Sprite* getHotSpot() const { return hotSpot.get(); }
    sprite::Sprite* getHideMark() const { return hideMark.get(); }
    sprite::TextSprite* getPageLabel() const { return pageLabel.get(); }
    void getMargins(int& top, int& left, int& bottom, int& right);

    // The string option holding the web address of a link button's answer code
    // (kGalleryLink1, kGalleryLink2, kGalleryLink3, kGalleryMorePuzzles), or null for another
    // code. A link button is shown only when its option holds an address that can be opened.
    static char const* linkAddressKey(int code);

    // The page label: the first two "%d" (or "%i", "%ld") of format take the page and the page
    // count, "%%" gives "%", and anything else stays as written.
    static std::string formatPageLabel(char const* format, int page, int pages);

private:
    window::Image* imageAt(int n) const;
    int intAt(int n) const;
    int imageWidth(int n) const;
    int imageHeight(int n) const;

    void buildChildren();
    // Replaces the listed thumbnails with these, sorted by name.
    void showThumbnailsOf(std::vector<ThumbRef> const& made);
    // Stores an option once the canvas lock is let go (GameCanvas::storeIntOption); at once off
    // a canvas.
    void storeOption(char const* key, int value);
    void sortThumbnails(int first, int last);
    int countVisibleThumbnails();
    void recalcPages();
    // The index of the page's first thumbnail, given the thumbnails (under thumbLock).
    int firstIndexOfPage(int p) const;
    bool countsAsVisible(ThumbnailSprite& t) const;
    // Places (and with show, shows) the current page's thumbnails (under thumbLock).
    void walkPage(bool show);
    void positionThumbnails();
    bool pressesButton(Button which, int px, int py);
    int pressThumbnails(int px, int py);
    void setCurItemLocked(int index);
    // Decodes a thumbnail's picture: at once off a canvas (true: the thumbnail changed); on a
    // canvas, marked as being read, on the canvas's disk thread (false).
    bool readThumbnail(ThumbRef thumb);
    // Disk thread, as a read ends: under the canvas lock the thumbnail takes its picture, or
    // without one (its read threw) it is marked failed; on a canvas that is stopping it shows
    // nothing. Either way the next read may start.
    void endThumbnailRead(ThumbnailSprite& thumb, std::optional<ThumbnailSprite::Picture> picture,
                          sprite::GameCanvas& canvas);

    // The data file's images, one reference each: the array handed to the constructor is the
    // loader's and goes when loading ends, but the layout reads image sizes on every scan.
    std::vector<lang::Ref<window::Image>> images;
    lang::StringArray& strings;
    lang::IntArray& ints;
    lang::Ref<sprite::User> user;
    GalleryScanner scanner;

    lang::Ref<sprite::TiledSprite> background, innerTile, topEdge, rightEdge, bottomEdge, notches,
        leftAbove, leftBelow;
    lang::Ref<sprite::Sprite> topCentre, topRight, bottomRight, bottomLeft, topLeft, bottomCentre,
        hideMark, pager;
    lang::Ref<sprite::TiledSprite> whiteFrame[4];
    lang::Ref<sprite::ButtonSprite> buttons[kButtonCount];
    lang::Ref<sprite::TextSprite> pageLabel;
    lang::Ref<window::Font> labelFont;
    CategoryTabs tabColumn;
    lang::String baseFolder;
    int curCategory = -1;
    lang::String curFile;
    int curItem = -1; // guarded by thumbLock
    int page = 1;
    lang::String curPackName;
    std::vector<lang::String> fileNames;
    lang::String categoryPath;
    lang::String curFolder;
    lang::Ref<sprite::Sprite> hotSpot;
    unsigned char showCompleted = 1;
    std::mutex thumbLock;
    std::vector<ThumbRef> thumbnails; // guarded by thumbLock
    std::vector<ThumbRef> parked;     // guarded by thumbLock
    std::atomic<int> scanTicket{0};   // the latest changeCategory
    int shownTicket = 0;              // canvas lock: the latest changeCategory shown
    int thumbReads = 0;               // canvas lock: decodes asked of the disk thread, not shown
    int rows = 0;
    int columns = 0;
};

} // namespace jigsaw
