// Plays a pointer gesture in a window through the X server's XTEST extension, at a
// steady pace however loaded the machine is: each event is due at a fixed time from the
// start, so a late event does not delay the ones after it. (xdotool waits after each
// click and move, which stretched a 1.4 s wheel gesture to 7 s on a loaded machine.)
//
//   pointer_gesture WINDOW_ID drag X Y SWING STEPS STEP_MS
//       presses the left button at (X, Y) of the window, swings the pointer SWING pixels
//       left, then to SWING right, then back to X, in STEPS moves each way from the
//       middle (4 * STEPS in all), one every STEP_MS, and releases it
//   pointer_gesture WINDOW_ID wheel X Y IN OUT IN2 STEP_MS
//       at (X, Y), IN notches of the wheel up, OUT down and IN2 up again, one every STEP_MS
//   pointer_gesture WINDOW_ID move X Y
//       only puts the pointer at (X, Y)
//
// Prints "start=S end=E": CLOCK_MONOTONIC seconds of the first and the last event (the
// clock of Python's time.monotonic), so that a caller can match frames to the gesture.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Event {
    enum Kind { Move, Press, Release } kind;
    int x = 0, y = 0;
    unsigned button = 0;
};

// The drag: press, the swing in equal steps, release; one event per step.
std::vector<std::vector<Event>> drag(int x, int y, int swing, int steps) {
    std::vector<std::vector<Event>> out;
    out.push_back({{Event::Move, x, y}, {Event::Press, x, y, 1}});
    const auto to = [&](double px) { out.push_back({{Event::Move, static_cast<int>(std::lround(px)), y}}); };
    for (int k = 1; k <= steps; ++k) to(x - swing * double(k) / steps);
    for (int k = 1; k <= 2 * steps; ++k) to(x - swing + 2.0 * swing * k / (2 * steps));
    for (int k = 1; k <= steps; ++k) to(x + swing - swing * double(k) / steps);
    out.push_back({{Event::Release, x, y, 1}});
    return out;
}

// Wheel notches: buttons 4 (up) and 5 (down), each a press and a release.
std::vector<std::vector<Event>> wheel(int x, int y, int in, int out_count, int in_again) {
    std::vector<std::vector<Event>> out;
    out.push_back({{Event::Move, x, y}});
    const auto notches = [&](unsigned button, int count) {
        for (int k = 0; k < count; ++k) out.push_back({{Event::Press, x, y, button}, {Event::Release, x, y, button}});
    };
    notches(4, in);
    notches(5, out_count);
    notches(4, in_again);
    return out;
}

double monotonic_seconds(Clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
    const bool is_drag = argc == 8 && std::strcmp(argv[2], "drag") == 0;
    const bool is_wheel = argc == 9 && std::strcmp(argv[2], "wheel") == 0;
    const bool is_move = argc == 5 && std::strcmp(argv[2], "move") == 0;
    if (!is_drag && !is_wheel && !is_move) {
        std::fprintf(stderr,
                     "usage: pointer_gesture WINDOW_ID drag X Y SWING STEPS STEP_MS\n"
                     "       pointer_gesture WINDOW_ID wheel X Y IN OUT IN2 STEP_MS\n"
                     "       pointer_gesture WINDOW_ID move X Y\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "pointer_gesture: cannot open the display\n");
        return 1;
    }
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "pointer_gesture: no XTEST extension\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    const auto steps = is_drag    ? drag(x, y, std::atoi(argv[5]), std::atoi(argv[6]))
                       : is_wheel ? wheel(x, y, std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]))
                                  : std::vector<std::vector<Event>>{{{Event::Move, x, y}}};
    const std::chrono::duration<double, std::milli> step(is_move ? 0.0 : std::atof(argv[argc - 1]));

    // Window coordinates to the screen's, once: the window does not move meanwhile.
    int origin_x = 0, origin_y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &origin_x, &origin_y, &child);

    const auto start = Clock::now();
    auto last = start;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(step * double(k)));
        for (const Event& event : steps[k]) {
            switch (event.kind) {
                case Event::Move:
                    XTestFakeMotionEvent(display, -1, origin_x + event.x, origin_y + event.y, CurrentTime);
                    break;
                case Event::Press:
                    XTestFakeButtonEvent(display, event.button, True, CurrentTime);
                    break;
                case Event::Release:
                    XTestFakeButtonEvent(display, event.button, False, CurrentTime);
                    break;
            }
        }
        XFlush(display);
        last = Clock::now();
    }
    XSync(display, False);
    std::printf("start=%.6f end=%.6f\n", monotonic_seconds(start), monotonic_seconds(last));
    XCloseDisplay(display);
    return 0;
}
