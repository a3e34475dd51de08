/*
 * Runs a game's window and its load. init reads the options, decides full screen and hands the
 * canvas its names; start launches a loader thread whose run loads every named image and sound,
 * gives them to the canvas through setImages and starts it. stop raises needsLoad and advances a
 * generation count under m_startMutex: a load under way then returns at its next check, and a
 * start already posted to the main thread is skipped. Failures are posted to the main thread,
 * shown to the player, and end in quit. The NORMALEXIT option records whether the last run ended
 * through quit.
 */
#include "sprite/LoaderFrame.h"

#include "core/Exception.h"
#include "core/FileInputStream.h"
#include "core/HostUtil.h"
#include "core/ObjectArray.h"
#include "core/PlatformIndependent.h"
#include "core/StringArray.h"
#include "core/TRelease.h"
#include "core/Thread.h"
#include "core/Vector.h"
#include "sprite/DataFileReader.h"
#include "sprite/GameCanvas.h"
#include "sprite/User.h"
#include "window/AudioClip.h"
#include "window/CarbonEvent.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace sprite {

namespace {

// How long endLoader waits on each join before it warns and joins again.
constexpr long kJoinMs = 3003;

// Sounds made by the loader and not yet handed to the canvas; released if the load stops.
struct LoadedSounds {
    lang::ObjectArray clips;
    // Set just before the clips pass to setImages; until then the destructor drops each clip's
    // reference, so every early return from loadAll releases them.
    bool handedOver = false;

    explicit LoadedSounds(int n) : clips(n) {}
    ~LoadedSounds() {
        if (handedOver)
            return;
        for (int i = 0; i < clips.length(); ++i)
            if (lang::Object* o = clips[i])
                o->release();
    }
};

bool endsWith(lang::String const& s, char const* suffix) {
    return s.endsWith(suffix);
}

// A sound name's own folder separators are not the base folder's: "a/b.wav" and "a\b.wav"
// both name the file "a:b.wav".
lang::String mapSoundName(lang::String const& name) {
    lang::String s = name;
    for (char const separator : {'/', '\\'})
        for (int i = s.indexOf(separator); i > 0; i = s.indexOf(separator))
            s.setCharAt(i, ':');
    return s;
}

} // namespace

LoaderFrame::LoaderFrame() = default;

LoaderFrame::~LoaderFrame() {
    // The loader thread holds the frame, so none runs here any more.
    loaderThread = nullptr;
    user = nullptr;
    canvas = nullptr;
}

// ---- the window's events

bool LoaderFrame::keyDown(window::Event*, int key) {
    // Only key 27 while full screen is taken: it leaves full screen. Any other key, or a windowed
    // frame, passes the key on.
    if (key != 27 || !getFullScreen())
        return false;
    setFullScreen(0, 0);
    return true;
}

bool LoaderFrame::action(window::Event*) {
    return true;
}

void LoaderFrame::onwindowchanged() {
    // Collapsing pauses the canvas; any other change re-enters full screen once if deactivation
    // left it.
    if (window::IsIconic(topLevelWindow())) {
        if (canvas)
            canvas->pause();
        return;
    }
    if (reenterFullScreen) {
        setFullScreen(1, 0);
        reenterFullScreen = 0;
    }
}

int LoaderFrame::handleCarbonEvent(window::CarbonEvent& event) {
    int64_t command = 0;
    // The Quit command takes the same road as the close box.
    if (event.getClass() == window::kEventClassCommand &&
        event.getKind() == window::kEventCommandProcess &&
        event.getInt(window::kEventParamDirectObject, command) &&
        command == int64_t(window::kHICommandQuit)) {
        close();
        return window::noErr;
    }
    return Frame::handleCarbonEvent(event);
}

void LoaderFrame::close() {
    // The close box takes the Quit command's road; a frame without a canvas quits itself.
    if (canvas && canvas->getParent())
        canvas->quit();
    else
        quit();
}

void LoaderFrame::activate(unsigned char active) {
    // Losing activation while full screen leaves it and sets reenterFullScreen, which
    // onwindowchanged acts on.
    if (!active && getFullScreen()) {
        setFullScreen(0, 1);
        reenterFullScreen = 1;
    }
    Frame::activate(active);
}

// ---- start and end

void LoaderFrame::setBaseFolder() {
    // A folder set already is kept; otherwise the resources path is used.
    if (baseFolder.length() > 0)
        return;
    char path[2048];
    baseFolder = GetResourcesPath(path, sizeof path, kCFURLPOSIXPathStyle);
}

bool LoaderFrame::decideFullScreen(int depth, User& u) {
    // At any other depth the frame goes full screen. At 15, 16, 24 or 32 the FULLSCREEN option
    // decides, defaulting to 1 only at 24: depth 16 with nothing stored gives windowed.
    int fullScreen = 1;
    if (depth == 15 || depth == 16 || depth == 24 || depth == 32)
        fullScreen = u.getIntOption("FULLSCREEN", depth == 24 ? 1 : 0);
    if (u.getIntOption("NORMALEXIT", 1) == 0) {
        // The last run did not end through quit: start windowed, and stay so.
        u.setIntOption("FULLSCREEN", 0);
        fullScreen = 0;
    } else {
        // A run that does not reach quit leaves 0 behind.
        u.setIntOption("NORMALEXIT", 0);
    }
    return fullScreen == 1;
}

void LoaderFrame::init(GameCanvas* c, lang::String const& dataName,
                       lang::String const& optionsName) {
    setBaseFolder();
    user = lang::adoptRef(new User);
    user->loadOptions(optionsName);
    tellStorageNotice();
    // Without a canvas the depth is asked with no window.
    if (decideFullScreen(platform_independent::ScreenDepth(c ? c->topLevelWindow() : nullptr),
                         *user))
        setFullScreen(1, 0);
    if (!c)
        return;
    c->InitCanvas(baseFolder, user.get(), dataName, -1);
    goCanvas(c);
}

// Once, when the options cannot keep what changes: posted, so that it shows over the window
// once the main loop runs.
void LoaderFrame::tellStorageNotice() {
    lang::String const notice = user->getStorageNotice();
    if (notice.length() > 0)
        postToMain([notice] { MessageBox(nullptr, notice, "Tessaloon", MB_OK); });
}

void LoaderFrame::goCanvas(GameCanvas* c) {
    // A canvas being replaced is stopped, its loader joined before it is destroyed, and needsLoad
    // raised so that start loads the new one.
    if (canvas) {
        stop();
        endLoader();
        canvas->destroy();
        canvas = nullptr;
        needsLoad.store(true);
    }
    // The frame keeps its own reference to c.
    canvas = lang::retainRef(c);
    if (canvas) {
        canvas->SetDollarMode(dollarMode);
        showCanvas();
    }
}

void LoaderFrame::showCanvas() {}

void LoaderFrame::setSoundInitializer(SoundInitializer init) {
    m_soundInitializer = std::move(init);
}

bool LoaderFrame::soundInit() {
    int const mixBuffer = user ? user->getIntOption("MIXBUFFER", -1) : -1;
    unsigned char const alternative = user && user->getIntOption("USEWINMM", 0) != 0;
    auto initialize = [this](int mix, unsigned char alt) {
        if (m_soundInitializer)
            return m_soundInitializer(mix, alt);
        return window::AudioClip::initialize(nullptr, mix, alt);
    };
    // Three attempts: as configured, again after a pause, then with the alternative output forced
    // on.
    if (initialize(mixBuffer, alternative))
        return true;
    // The sound output may still be held by a program that is closing.
    Sleep(kSoundRetryMs);
    if (initialize(mixBuffer, alternative))
        return true;
    return initialize(mixBuffer, 1);
}

void LoaderFrame::start() {
    // Nothing happens after destroy or while no load is pending. Any earlier loader is joined
    // before the next begins.
    if (m_destroyed.load() || !needsLoad.load())
        return;
    soundInit();
    endLoader();
    needsLoad.store(false);
    // The thread runs this frame's run.
    loaderThread = lang::adoptRef(new lang::Thread(this));
    loaderThread->start();
}

void LoaderFrame::stop() {
    {
        // startCanvas checks needsLoad and starts the canvas under this same mutex. A stop
        // therefore either prevents the start or comes after it, and then canvas->stop ends what
        // was started.
        std::lock_guard guard(m_startMutex);
        needsLoad.store(true);
        ++m_loadGeneration;
    }
    if (canvas)
        canvas->stop();
}

void LoaderFrame::endLoader() {
    if (!loaderThread)
        return;
    loaderThread->join(kJoinMs);
    if (loaderThread->isActive()) {
        // The canvas must not be destroyed under a running loader: say so, and wait on.
        std::fprintf(stderr, "Tessaloon: the loader thread has not ended after %ld ms; waiting\n",
                     kJoinMs);
        // The loader uses the canvas, so it must end before its caller destroys the canvas; the
        // wait has no upper bound.
        while (loaderThread->isActive())
            loaderThread->join(kJoinMs);
    }
    loaderThread = nullptr;
}

void LoaderFrame::quit() {
    // Only the first call goes on.
    if (quitting.exchange(true))
        return;
    if (getFullScreen())
        setFullScreen(0, 1);
    if (user)
        user->setIntOption("NORMALEXIT", 1);
    Frame::quit();
}

void LoaderFrame::destroy() {
    // Runs once. The loader is joined and the canvas destroyed before the sound system is shut
    // down.
    if (m_destroyed.exchange(true))
        return;
    stop();
    endLoader();
    if (canvas)
        canvas->destroy();
    window::AudioClip::deinitialize();
    PostQuitMessage(0);
}

void LoaderFrame::loaded() {
    if (canvas)
        canvas->show(1);
}

void LoaderFrame::failLoad(lang::String const& text) {
    m_loadFailed.store(true);
    std::fprintf(stderr, "Tessaloon: %s\n", static_cast<char const*>(text));
    MessageBox(nullptr, text, "Quarnvale Error", MB_OK);
    quit();
}

// ---- the loader thread

void LoaderFrame::run() {
    if (!canvas || quitting.load())
        return;
    bool startIt = true;
    if (!canvas->isLoaded()) {
        // A load that broke off leaves the game half built: it is not started, and the player
        // is told before the program ends.
        bool broke = true;
        lang::String failure = "an unknown error";
        try {
            startIt = loadAll();
            broke = false;
        } catch (lang::Exception* e) {
            lang::TRelease<lang::Exception> held(e);
            failure = e->toString();
        } catch (std::exception const& e) {
            failure = e.what();
        }
        // The player sees the error only when the load was not stopped; a stopped load only logs
        // it.
        if (broke) {
            startIt = false;
            if (!needsLoad.load())
                postToMain([this, failure] {
                    failLoad(lang::String("The game could not be loaded: ") + failure);
                });
            else
                std::fprintf(stderr, "Tessaloon: loading stopped: %s\n",
                             static_cast<char const*>(failure));
        }
    }
    if (startIt)
        startCanvas();
}

bool LoaderFrame::loadAll() {
    // A damaged data file ends the start before anything is built from what it gave.
    if (lang::String const problem = canvas->dataFileProblem(); problem.length() > 0) {
        postToMain([this, problem] { failLoad(problem); });
        return false;
    }
    lang::StringArray& names = canvas->getImageList();
    if (names.length() == 0) {
        lang::String const problem =
            DataFileReader::notice(canvas->dataFilePath(), "names no images");
        postToMain([this, problem] { failLoad(problem); });
        return false;
    }
    // The game indexes its lists without checks of its own: a short one ends the load here.
    if (lang::String const problem = canvas->shortListProblem(canvas->namedImageCount());
        problem.length() > 0) {
        postToMain([this, problem] { failLoad(problem); });
        return false;
    }
    util::Vector images;
    for (int i = 0; i < names.length(); ++i) {
        // needsLoad is checked before each image, so a stop ends the load within one file.
        if (needsLoad.load())
            return false;
        lang::String* name = names.at(i);
        // An empty name still takes an index, so later images keep their places.
        if (!name || name->length() == 0)
            images.addElement(nullptr);
        else
            loadImages(name->startsWith("*") ? name->substring(1) : *name, images);
    }
    updateMessage(0);
    if (lang::String const problem = canvas->shortListProblem(images.size());
        problem.length() > 0) {
        postToMain([this, problem] { failLoad(problem); });
        return false;
    }
    if (!canvas->initGame()) {
        postToMain([this] { failLoad("The game could not be set up."); });
        return false;
    }
    if (needsLoad.load())
        return false;

    lang::StringArray& soundNames = canvas->getSoundList();
    LoadedSounds sounds(soundNames.length());
    for (int i = 0; i < soundNames.length(); ++i) {
        if (needsLoad.load())
            return false;
        lang::String* name = soundNames.at(i);
        if (!name || name->length() == 0)
            continue;
        // For sounds a leading "*" means a streamed clip rather than a sample. For images it is
        // only stripped.
        bool const stream = name->startsWith("*");
        sounds.clips[i] = loadAudio(stream ? name->substring(1) : *name, !stream);
    }

    window::ImageArray imageArray(images.size());
    for (int i = 0; i < images.size(); ++i) {
        if (needsLoad.load())
            return false;
        imageArray[i] = static_cast<window::Image*>(images.elementAt(i));
    }
    // The canvas adds its own reference to each image it keeps; the clips' pass to it.
    sounds.handedOver = true;
    // Once handed over, the clips are released by the canvas, not by LoadedSounds.
    canvas->setImages(imageArray, sounds.clips);
    return true;
}

void LoaderFrame::startCanvas() {
    int generation = 0;
    {
        std::lock_guard guard(m_startMutex);
        if (needsLoad.load())
            return;
        canvas->normalCursor();
        canvas->start();
        // The generation is read under the mutex, so a later stop makes the posted call skip
        // loaded.
        generation = m_loadGeneration.load();
    }
    // loaded() touches the window: it runs on the main thread, unless a stop came first.
    postToMain([this, generation] {
        if (generation == m_loadGeneration.load() && !m_destroyed.load())
            loaded();
    });
}

// ---- images and sounds

bool LoaderFrame::staysInFolder(lang::String const& name) {
    // A name that holds a NUL byte is refused, since its C-string view would be shorter. So is any
    // "/"-separated part that is exactly "..": "a/../b" fails, "..x" passes.
    char const* text = name;
    if (std::strlen(text) != size_t(name.length()))
        return false;
    for (char const* part = text; *part;) {
        char const* end = std::strchr(part, '/');
        size_t const n = end ? size_t(end - part) : std::strlen(part);
        if (n == 2 && part[0] == '.' && part[1] == '.')
            return false;
        if (!end)
            break;
        part = end + 1;
    }
    return true;
}

lang::String LoaderFrame::inBaseFolder(lang::String const& name) const {
    // A "/" is added only when needed: base "res" with "a.png" gives "res/a.png", as does "res/";
    // an empty base gives the name alone.
    if (baseFolder.length() == 0 || baseFolder.endsWith("/"))
        return baseFolder + name;
    return baseFolder + "/" + name;
}

window::Image* LoaderFrame::loadImage(lang::String const& name) {
    lang::String n = name;
    // "@key" looks up the option key, whose value names a resource ("+…") or a file under the base
    // folder. If that image is not valid, or the value leaves the folder, the resource "+key" is
    // used instead.
    if (n.startsWith("@")) {
        lang::String const key = n.substring(1);
        lang::String const fallback = lang::String("+") + key;
        lang::String const value = user ? user->getStringOption(key, fallback) : fallback;
        if (value.startsWith("+") || staysInFolder(value)) {
            lang::Ref<window::Image> image = lang::adoptRef(
                new window::Image(value.startsWith("+") ? value : inBaseFolder(value)));
            if (image->valid())
                return image.detach();
        }
        n = fallback;
    }
    if (n.startsWith("+"))
        return new window::Image(n);
    if (!staysInFolder(n))
        return new window::Image(lang::String()); // an image whose load failed
    return new window::Image(inBaseFolder(n));
}

void LoaderFrame::loadImages(lang::String const& name, util::Vector& out) {
    // A ".bin" file can add any number of images to out, hence namedImageCount's -1.
    if (endsWith(name, ".bin")) {
        loadCompound(name, out);
        return;
    }
    lang::TRelease<window::Image> image(loadImage(name));
    out.addElement(image);
}

window::AudioClip* LoaderFrame::loadAudio(lang::String const& name, unsigned char sample) {
    lang::Ref<window::AudioClip> clip = lang::adoptRef(new window::AudioClip);
    int kind = sample ? window::AudioClip::kSample : window::AudioClip::kStream;
    // The ending picks music module over the sample or stream asked for.
    if (endsWith(name, ".s3m") || endsWith(name, ".mod") || endsWith(name, ".xm"))
        kind = window::AudioClip::kMusicModule;
    if (name.startsWith("+")) {
        clip->load(name, kind);
    } else {
        lang::String const mapped = mapSoundName(name);
        if (staysInFolder(mapped))
            clip->load(inBaseFolder(mapped), kind);
    }
    return clip.detach();
}

// ---- compound image files

int LoaderFrame::readInt(io::InputStream& in) {
    // Big-endian: bytes 0, 0, 1, 2 give 258; four bytes of 255 give -1 through the signed cast.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        int const b = in.read();
        if (b < 0)
            throw new lang::Exception("Unexpected end of a compound image file");
        value = (value << 8) | uint32_t(b);
    }
    return int32_t(value);
}

namespace {

// Reads up to length bytes into data, which grows as they arrive: an entry that declares more
// than the file holds costs no more than what is there. Answers the count read.
int readEntry(io::InputStream& in, int length, std::vector<unsigned char>& data) {
    // Memory grows one piece at a time, so a false length costs only what is actually read. For
    // example, 150000 bytes arrive as 65536, 65536 and 18928.
    constexpr int kPiece = 65536;
    int got = 0;
    while (got < length) {
        int const want = std::min(kPiece, length - got);
        data.resize(size_t(got) + size_t(want));
        int const n = in.read(data.data(), got, want);
        if (n <= 0)
            break;
        got += n;
    }
    data.resize(size_t(got));
    return got;
}

} // namespace

void LoaderFrame::readCompound(io::InputStream& in, util::Vector& out,
                               std::function<bool()> const& stopped) {
    int const count = readInt(in);
    int const total = readInt(in);
    // The header needs at least one entry, a total within kMaxCompoundSize, and four bytes per
    // entry: count 3 with total 10 is refused, since 10 < 12.
    if (count < 1 || total > kMaxCompoundSize || int64_t(total) < 4 * int64_t(count))
        return;
    // consumed counts from the header's eight bytes, against total.
    int64_t consumed = 8;
    for (int k = 0; k < count; ++k) {
        int const length = readInt(in);
        consumed += 4;
        // Each length must fit in what total leaves. With total 100 and the first length read,
        // consumed is 12, so the entry may be at most 88 bytes.
        if (length < 0 || length > total - consumed || (stopped && stopped()))
            return;
        if (length == 0) {
            out.addElement(nullptr);
            continue;
        }
        std::vector<unsigned char> data;
        int const got = readEntry(in, length, data);
        consumed += got;
        if (got < length)
            return; // an entry cut short adds nothing, and nothing follows it
        // Every byte is XORed with kCompoundKey before the image is decoded from it.
        for (unsigned char& b : data)
            b ^= kCompoundKey;
        lang::TRelease<window::Image> image(new window::Image(data.data(), length));
        out.addElement(image);
    }
}

void LoaderFrame::loadCompound(lang::String const& name, util::Vector& out) {
    try {
        // Any lang::Exception, from opening or reading, ends the file quietly; images already
        // added stay in out.
        lang::TRelease<io::FileInputStream> in(new io::FileInputStream(name, baseFolder));
        readCompound(*in, out, [this] { return needsLoad.load(); });
        in->close();
    } catch (lang::Exception* e) {
        lang::TRelease<lang::Exception> held(e);
    }
}

} // namespace sprite
