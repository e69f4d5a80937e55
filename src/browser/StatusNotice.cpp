/*
 * Counts m_counter up by step until it reaches peak, then down by step; the tick that takes it
 * below 1 resets every field and returns Clear.
 */
#include "browser/StatusNotice.h"

namespace bw::browser {

bool StatusNotice::start()
{
    if (m_counter != 0 || m_running)
        return false;
    m_running = true;
    return true;
}

StatusNotice::Tick StatusNotice::tick()
{
    m_counter += m_direction ? -step : step;
    if (m_counter >= peak && !m_direction) {
        m_counter = peak;
        m_direction = true;
        return Tick::Show;
    }
    if (m_counter < 1 && m_direction) {
        m_running = false;
        m_counter = 0;
        m_direction = false;
        return Tick::Clear;
    }
    return Tick::Show;
}

} // namespace bw::browser
