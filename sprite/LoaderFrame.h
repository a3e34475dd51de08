#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "core/Runnable.h"
#include "core/String.h"
#include "window/Frame.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace io {
class InputStream;
}

namespace lang {
class Thread;
}

namespace util {
class Vector;
}

namespace window {
class AudioClip;
class Image;
} // namespace window

namespace sprite {

class GameCanvas;
class User;

// The base of the program's main window. It finds the resources folder, loads the options,
// decides full screen, sets up the game canvas (which reads the game data file) and, on a
// loader thread of its own, loads every image and sound that the data file names, hands them
// to the canvas and starts it. At the end it stops the canvas, lets the game save, closes the
// sound output and ends the event loop.
//
// Names from the data file and the options stay inside the base folder: a name with a ".."
// part or a NUL byte gives an image whose load failed or a clip that did not load.
//
// Ownership: one reference to the current canvas, to the options store and to the loader
// thread. The loader thread holds the frame as its runnable, so destroy (or goCanvas), which
// releases the thread, also ends that cycle.
//
// Threads: init, start, goCanvas, destroy, activate, onwindowchanged, keyDown, close,
// handleCarbonEvent and loaded run on the main thread; run on the loader thread; quit and stop
// on any thread. Nothing that touches the window runs on the loader thread: loaded, and the
// message and quit after a failed load, are posted to the main thread with the frame as
// target. needsLoad, quitting and the once-flags are atomic. m_startMutex makes the loader's
// last look at the stop mark and the canvas's start one step that stop waits for; it is taken
// before the canvas lock. The canvas and the loader thread are changed on the main thread
// only, while no loader runs.
class LoaderFrame : public window::Frame, public lang::Runnable {
public:
    TESS_CLASS(LoaderFrame, Frame, lang::Runnable);

    // Every byte of a compound image file's entries is combined with this key by exclusive or.
    static constexpr unsigned char kCompoundKey = 0xA7;
    // The largest compound file, header included.
    static constexpr int kMaxCompoundSize = 10000000;
    // How long soundInit waits before it asks the sound output again.
    static constexpr long kSoundRetryMs = 3000;

    // Starts the sound output (mix buffer in ms, -1 the usual; alternative output); answers
    // whether it works.
    using SoundInitializer = std::function<bool(int mixBuffer, unsigned char alternative)>;

    LoaderFrame();
    ~LoaderFrame() override;

    bool keyDown(window::Event* e, int key) override;
    bool action(window::Event* e) override;
    void onwindowchanged() override;
    // The Quit command reaches the canvas's quit; everything else goes to the frame.
    int handleCarbonEvent(window::CarbonEvent& event) override;
    // Any thread, once: leaves full screen, stores NORMALEXIT 1 and posts destroy.
    void quit() override;
    // Main thread, once: the canvas stopped, the loader ended, the game saved, the sound
    // output closed and the event loop ended.
    void destroy() override;
    // The close box: the canvas's quit, or the frame's own without a canvas.
    void close() override;
    void activate(unsigned char active) override;

    virtual window::AudioClip* loadAudio(lang::String const& name, unsigned char sample);
    virtual void init(GameCanvas* canvas, lang::String const& dataName,
                      lang::String const& optionsName);
    virtual void goCanvas(GameCanvas* c);
    virtual void showCanvas();
    virtual bool soundInit();
    // Main thread: sound, then the loader thread; nothing unless a load is due, or after
    // destroy.
    virtual void start();
    // Any thread: the loader stops at its next check and the canvas is stopped; once this
    // returns, the loader never starts the canvas.
    virtual void stop();
    void run() override;
    // Main thread, once a load has started the canvas: shows the canvas's pane.
    virtual void loaded();

    // The resources folder, unless a base folder is set already.
    void setBaseFolder();
    // The image of a name of the image list ("@key", "+item" or a file of the base folder),
    // valid or not; the caller owns its one reference.
    window::Image* loadImage(lang::String const& name);
    // Appends the image of the name, or each image of a compound file, to out.
    void loadImages(lang::String const& name, util::Vector& out);
    void loadCompound(lang::String const& name, util::Vector& out);
    // A 32-bit big-endian integer; throws a lang::Exception at the end of the input.
    static int readInt(io::InputStream& in);
    // Appends the entries of the compound file in to out: images, nulls for empty entries.
    // Stops at the first entry that breaks the layout, and before an entry once stopped()
    // answers true; an entry's bytes are held only as far as the stream has them. Throws what
    // the stream throws, and at an early end of the header.
    static void readCompound(io::InputStream& in, util::Vector& out,
                             std::function<bool()> const& stopped);
    // Whether a start at this screen depth zooms to full screen, by the stored FULLSCREEN and
    // NORMALEXIT options; leaves NORMALEXIT 0 (and FULLSCREEN 0 after a run that did not quit).
    static bool decideFullScreen(int depth, User& user);
    // Whether a name from a file or an option stays inside the folder it is read from.
    static bool staysInFolder(lang::String const& name);
    // Progress hook, called once after the images.
    void updateMessage(int) {}

    // Replaces the sound output's start (null restores window::AudioClip::initialize).
    void setSoundInitializer(SoundInitializer init);
    void setBaseFolder(lang::String const& folder) { baseFolder = folder; }
    lang::String const& getBaseFolder() const { return baseFolder; }
    GameCanvas* getCanvas() const { return canvas.get(); }
    User* getUser() const { return user.get(); }
    bool getNeedsLoad() const { return needsLoad.load(); }
    bool isQuitting() const { return quitting.load(); }
    // A load could not go on and ended the program: its exit status tells so.
    bool loadFailed() const { return m_loadFailed.load(); }
    // The loader thread, or null.
    lang::Thread* getLoaderThread() const { return loaderThread.get(); }

protected:
    // The loading steps of run; answers whether the canvas may be started. A load that cannot
    // go on has posted its failure.
    bool loadAll();
    // Ends the load thread (waiting as long as it takes) and lets it go.
    void endLoader();
    // Main thread: a load that cannot go on is told once, on standard error and in a message
    // box, and marked failed; then quit.
    void failLoad(lang::String const& text);
    // Main thread: posts the options store's notice for the player, when it has one.
    void tellStorageNotice();

    lang::Ref<lang::Thread> loaderThread;
    std::atomic<bool> needsLoad{true};
    unsigned char reenterFullScreen = 0;
    lang::Ref<GameCanvas> canvas;
    std::atomic<bool> quitting{false};
    unsigned char dollarMode = 1;
    lang::Ref<User> user;
    lang::String baseFolder;

private:
    // The path of a name inside the base folder.
    lang::String inBaseFolder(lang::String const& name) const;
    // The last step of run: the canvas started and loaded() posted, unless stopped.
    void startCanvas();

    std::mutex m_startMutex;
    std::atomic<int> m_loadGeneration{0}; // moved by stop: a posted loaded() of an old load
                                          // does nothing
    std::atomic<bool> m_destroyed{false};
    std::atomic<bool> m_loadFailed{false};
    SoundInitializer m_soundInitializer;
};

} // namespace sprite
