// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** What a host keeps of an insert in its session and hands back to restore it: the values of
    the parameters and the last editor size, in the framework's blob (StateBlob.h) around the
    parameter tree's XML, with the size as the root's attributes uiW and uiH.

    A restored blob is outside input: a session file may have been shared or damaged. It goes
    through StateBlob's gate, and anything in it the parameters could not hold (a missing
    parameter, a value that reads as no finite number, a size out of range) leaves what it
    would have replaced as it is.

    Host threads save and restore under the parameter tree's own lock; the size is atomic.
*/
class SessionState
{
public:
    /** Largest stored editor size accepted from a session. */
    static constexpr int maxStoredSize = 20000;

    /** The state of the parameters in this tree and the editor size in width and height
        (0 = none known), all owned by the caller and outliving this. */
    SessionState (juce::AudioProcessorValueTreeState& parameters, std::atomic<int>& width, std::atomic<int>& height);

    /** Writes the blob: the value each parameter holds, and the size if one is known. */
    void save (juce::MemoryBlock& destData) const;

    /** Reads a blob; a malformed one, or one that is not ours, changes nothing. */
    void restore (const void* data, int sizeInBytes);

private:
    void restoreSize (const juce::XmlElement& xml);
    void writeHeldValues (juce::ValueTree& state) const;
    void holdRestoredValues (const juce::ValueTree& state);
    void keepParametersMissingOrUnreadableIn (juce::ValueTree& state) const;

    juce::AudioProcessorValueTreeState& parameters;
    std::atomic<int>& width;
    std::atomic<int>& height;
};
