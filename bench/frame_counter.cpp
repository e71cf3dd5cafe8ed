// Counts how often a window repaints: frames per second as the X server sees them.
//
//   frame_counter WINDOW_ID SECONDS [--times]
//
// Prints one line, "frames=N seconds=S fps=F". Each damage report on the window
// (the window went from clean to damaged) is one painted frame; the damage is cleared
// at once so the next paint reports again. Works on a compositor-less X server such
// as Xvfb, where the toolkit paints straight into the window. With --times, each
// frame's time comes first, one line each ("frame=T", seconds of CLOCK_MONOTONIC, the
// clock of Python's time.monotonic), so that frames can be matched to what a caller
// did meanwhile; these lines are flushed as they come.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool with_times = argc == 4 && std::strcmp(argv[3], "--times") == 0;
    if (argc != 3 && !with_times) {
        std::fprintf(stderr, "usage: frame_counter WINDOW_ID SECONDS [--times]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double seconds = std::atof(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "frame_counter: cannot open the display\n");
        return 1;
    }
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "frame_counter: no DAMAGE extension\n");
        return 1;
    }
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);

    // steady_clock is CLOCK_MONOTONIC on Linux.
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    long frames = 0;
    while (Clock::now() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == event_base + XDamageNotify) {
                ++frames;
                XDamageSubtract(display, damage, None, None);
                if (with_times) {
                    const std::chrono::duration<double> now = Clock::now().time_since_epoch();
                    std::printf("frame=%.6f\n", now.count());
                    std::fflush(stdout);  // a caller may stop the count once it has seen enough
                }
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        if (left > 0) poll(&fd, 1, static_cast<int>(left));
    }
    std::printf("frames=%ld seconds=%.3f fps=%.1f\n", frames, seconds, frames / seconds);
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return 0;
}
