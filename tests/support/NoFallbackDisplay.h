// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <cstdlib>

namespace testsupport
{
/** A display name that no X server can have: it does not parse, so nothing is connected to. */
inline constexpr const char* noDisplay = ":kavro-no-display";

/** Without DISPLAY the framework connects to display zero, an X server that is not the test's own (a
    desktop, or another job's server that may exit in the middle of a run and take the test
    with it). A test process that xvfb-run gave no screen of its own gets a name that cannot
    exist instead, as do the programs it starts: it runs as on a machine without X. Call it
    before anything asks for the display. */
inline void neverFallBackToDisplayZero()
{
    if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
        setenv ("DISPLAY", noDisplay, 1);
}
} // namespace testsupport
