#pragma once

namespace bw::browser {

// The timing of the pop-up blocker's status-bar notice. Each tick of the 25 ms
// notice timer counts 4 up to 50, then 4 down below 1: the notice stands for 26
// ticks and then goes. A refusal while it stands does not restart it.
class StatusNotice
{
public:
    static constexpr int intervalMs = 25;
    static constexpr int step = 4;
    static constexpr int peak = 50;

    // A pop-up was refused: true when the timer must be switched on, that is when
    // no notice stands yet.
    bool start();

    // What one tick of the timer does to the panel.
    enum class Tick {
        Show,  // show the notice
        Clear, // show it a last time, then clear the panel and switch the timer off
    };
    Tick tick();

    bool running() const { return m_running; }
    int counter() const { return m_counter; }
    bool countingDown() const { return m_direction; }

private:
    bool m_running = false;
    int m_counter = 0;
    bool m_direction = false;
};

} // namespace bw::browser
