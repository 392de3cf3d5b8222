#pragma once

namespace library {

// What the library is doing on its thread. Each export and each event handler of its windows is a
// frame; while a frame runs, the library may take events (a run's query phase, a modal window, the
// preview), and with them the host's own messages: a host timer may call an export inside another
// export or inside a run. Such a call must not pull anything from under the frames below it.
class RunState
{
public:
    // One export call or one event handler, for as long as it runs.
    class Frame
    {
    public:
        Frame();
        ~Frame();
        Frame(const Frame &) = delete;
        Frame &operator=(const Frame &) = delete;

        // Began inside no other frame: when it ends the library is idle again.
        bool outermost() const { return m_outermost; }

    private:
        bool m_outermost;
    };

    // Frames running now (the one asking included).
    static int depth();
    // Whether the export asking runs inside another frame (an export or a run underneath it).
    static bool callIsNested() { return depth() > 1; }

    // Set by a LibExit that came during a run: the run stops at its next step (between two statements
    // of its query phase), a modal window or preview does not wait for the user, and the library is
    // released once the outermost frame has ended.
    static bool stopRequested();
    static void setStopRequested(bool stop);
};

} // namespace library
