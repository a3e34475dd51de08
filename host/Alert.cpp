#include "host/Alert.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace host {
namespace {

std::mutex s_standInMutex;
Alert::StandIn& standIn() {
    static Alert::StandIn* fn = new Alert::StandIn; // lives until exit
    return *fn;
}

int defaultAnswer(Alert::Request const& request) {
    for (Alert::Button const& b : request.buttons)
        if (b.isDefault)
            return b.answer;
    return request.buttons.empty() ? 0 : request.buttons.front().answer;
}

// The dummy and offscreen video drivers have no screen to show anything on; SDL would still
// try an X11 dialog behind them, which must not pop up in headless runs.
bool headless() {
    char const* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        driver = SDL_getenv("SDL_VIDEODRIVER");
    return driver != nullptr &&
           (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// Answers false when SDL cannot show a dialog.
bool showWithSdl(Alert::Request const& request, int& answer) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (Alert::Button const& b : request.buttons) {
        Uint32 flags = (b.isDefault ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0) |
                       (b.isCancel ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0);
        buttons.push_back(SDL_MessageBoxButtonData{flags, b.answer, b.text.c_str()});
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.title = request.title.c_str();
    data.message = request.message.c_str();
    data.numbuttons = int(buttons.size());
    data.buttons = buttons.data();
    // The pointer may be hidden or themed by the game; the alert wants the plain arrow.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_SetCursor(SDL_GetDefaultCursor());
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return false;
    // Closing the dialog without a button answers -1: that is the cancel button's answer.
    answer = pressed;
    if (pressed == -1)
        for (Alert::Button const& b : request.buttons)
            if (b.isCancel)
                answer = b.answer;
    if (answer == -1)
        answer = defaultAnswer(request);
    return true;
}

} // namespace

int Alert::show(Request const& request) {
    StandIn fn;
    {
        std::lock_guard lock(s_standInMutex);
        fn = standIn();
    }
    if (fn)
        return fn(request);
    int answer = 0;
    if (headless() || !showWithSdl(request, answer))
        return report(request);
    return answer;
}

int Alert::report(Request const& request) {
    std::fprintf(stderr, "%s: %s\n", request.title.c_str(), request.message.c_str());
    return defaultAnswer(request);
}

void Alert::setStandInForTesting(StandIn fn) {
    std::lock_guard lock(s_standInMutex);
    standIn() = std::move(fn);
}

} // namespace host
