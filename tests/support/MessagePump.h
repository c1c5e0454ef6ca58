// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce::detail
{
// The framework's own message pump step (juce_Messaging_linux.cpp). The build forbids modal
// loops (no runDispatchLoopUntil), so tests pump with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace testsupport
{
/** Delivers one pending message, if any; false when there was none. */
inline bool dispatchOneMessage() { return juce::detail::dispatchNextMessageOnSystemQueue (true); }

/** Runs the message loop for up to the given time, or until a condition holds. */
inline bool pumpUntil (int milliseconds, const std::function<bool()>& done = {})
{
    const auto endTime = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < endTime)
    {
        if (done && done())
            return true;

        if (! dispatchOneMessage())
            juce::Thread::sleep (2);
    }

    return done && done();
}
} // namespace testsupport
