#pragma once

#include "sprite/GameCanvas.h"
#include "sprite/User.h"

#include <atomic>

namespace jigsaw {

class GameTips;

// The game's canvas: the board controller. For now it holds the program's one canvas in
// g_canvas and plays the click that the board sprites make.
//
// Threads: g_canvas is set on the main thread when the canvas is made and cleared when it
// goes, and read on any thread. playClick runs on the input thread while the caller holds the
// canvas lock, which keeps the sound list from changing under it.
class JigsawCanvas : public sprite::GameCanvas {
public:
    // The click is sound 7 of the game data file's sound list.
    static constexpr int kClickSound = 7;

    JigsawCanvas();
    ~JigsawCanvas() override;
    JigsawCanvas(JigsawCanvas const&) = delete;
    JigsawCanvas& operator=(JigsawCanvas const&) = delete;

    // Requests the click (sound 7) of the current canvas; nothing without a canvas or without
    // that sound.
    static void playClick();

    // ---- for the gallery and the start panel ----
    // The options store (not counted), or null before the canvas is set up.
    sprite::User* GetUser() { return user.get(); }
    // The box the puzzle picture is fitted into; changed under the canvas lock.
    int getPracticalWidth() const { return practicalWidth; }
    int getPracticalHeight() const { return practicalHeight; }
    // Asks for the cut preview to be rebuilt: the queued action events are dropped and one
    // "UPDATECUT" action event is queued in their place, so many changes rebuild it once.
    void needsUpdate();
    // ---- end of the gallery and start panel block ----

    // ---- what the panels ask of the board
    // The canvas's size, for centring panels.
    virtual int getCanvasWidth();
    virtual int getCanvasHeight();
    // The hint panel (not counted), or null before the board has made it.
    virtual GameTips* getGameTips() { return gameTips; }
    void setGameTips(GameTips* tips) { gameTips = tips; }
    // The progress of the save in percent; 101 once it has finished.
    virtual int getPercent() { return percent.load(); }
    void setPercent(int p) { percent.store(p); }
    // Render thread, inside the frame: the saving notice has shown the finished save.
    virtual void savingDone();
    // Whether the completed panel may offer the puzzle picture as the desktop picture.
    virtual bool getDesktopPictureAllowed() { return desktopPictureAllowed.load(); }
    void setDesktopPictureAllowed(bool on) { desktopPictureAllowed.store(on); }

    bool typeof(char const* name) const override {
        return isName(name, type()) || GameCanvas::typeof(name);
    }
    char const* classname() const override { return type(); }
    static char const* type() { return "JigsawCanvas"; }

    // The program's canvas (not counted), or null.
    static std::atomic<JigsawCanvas*> g_canvas;

protected:
    // The picture box of the gallery and the start panel; canvas lock.
    int practicalWidth = 640;
    int practicalHeight = 480;

private:
    // ---- the panels' side of the board
    GameTips* gameTips = nullptr; // canvas lock; held by the board's slots
    std::atomic<int> percent{0};
    std::atomic<bool> desktopPictureAllowed{false};
};

} // namespace jigsaw
