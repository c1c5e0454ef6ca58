// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** An input stream that notes whether any read came back shorter than asked.

    The framework's readers of uncompressed audio fill what a file lacks with silence and
    report success, so a file cut short would pass as a whole one. They read exactly the
    bytes that the header promises, so a short read means the file ends early.
*/
class WatchedInputStream final : public juce::InputStream
{
public:
    explicit WatchedInputStream (std::unique_ptr<juce::InputStream> source);

    bool ranShort() const noexcept { return shortRead; }
    void forgetShortReads() noexcept { shortRead = false; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> source;
    bool shortRead = false;
};
