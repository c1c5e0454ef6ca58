// SPDX-License-Identifier: AGPL-3.0-or-later
#include "WatchedInputStream.h"

// Passes each call straight to the source it owns. Only read adds something: a flag that later
// full reads and seeks leave set, until forgetShortReads clears it.
WatchedInputStream::WatchedInputStream (std::unique_ptr<juce::InputStream> s)
    : source (std::move (s))
{
}

juce::int64 WatchedInputStream::getTotalLength() { return source->getTotalLength(); }
bool WatchedInputStream::isExhausted() { return source->isExhausted(); }
juce::int64 WatchedInputStream::getPosition() { return source->getPosition(); }
bool WatchedInputStream::setPosition (juce::int64 newPosition) { return source->setPosition (newPosition); }

int WatchedInputStream::read (void* destBuffer, int maxBytesToRead)
{
    const int got = source->read (destBuffer, maxBytesToRead);

    // Asking for 4 bytes at the very end and getting 0 counts as short too.
    if (got < maxBytesToRead)
        shortRead = true;

    return got;
}
