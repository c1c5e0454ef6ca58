// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

// What every fuzz target needs before its first input: a fresh temporary home (so nothing
// touches the developer's own settings or themes), no fallback to another X server's display,
// and the framework, all for the whole run.
#include "plugin/SafeXml.h"
#include "support/NoFallbackDisplay.h"
#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace fuzzsupport
{
inline TemporaryHome* home = nullptr;
inline juce::ScopedJuceInitialiser_GUI* framework = nullptr;

/** Call from LLVMFuzzerInitialize. The framework stays up until the process ends; the home
    folder is removed at exit. */
inline void start()
{
    home = new TemporaryHome();
    testsupport::neverFallBackToDisplayZero();
    framework = new juce::ScopedJuceInitialiser_GUI();
    std::atexit ([]
                 { delete home; });
}

/** Stops the run as a crash, with a line saying which property failed. */
[[noreturn]] inline void fail (const char* what)
{
    std::fprintf (stderr, "fuzz: property failed: %s\n", what);
    std::fflush (stderr);
    __builtin_trap();
}

inline void require (bool condition, const char* what)
{
    if (! condition)
        fail (what);
}

/** The input as the framework's strings hold text typed or parsed: valid UTF-8 only, so other
    bytes give nothing. */
inline std::optional<juce::String> asText (const std::uint8_t* data, std::size_t size)
{
    if (! SafeXml::isWellFormedUtf8 (data, static_cast<int> (size)))
        return std::nullopt;

    return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
}

/** The body of a target that reads text: check gets the input as text (asText), and inputs that
    are not valid UTF-8 are passed over. */
template <typename Check>
int onText (const std::uint8_t* data, std::size_t size, Check&& check)
{
    if (const auto text = asText (data, size))
        check (*text);

    return 0;
}
} // namespace fuzzsupport
