// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A file written beside its target and put in the target's place only when complete.

    Every write to the stream is checked, and so is the final flush that happens when the
    stream is destroyed (where a full disk or a file size limit shows up last). The file is
    complete only if nothing failed and the file on disk holds exactly the bytes written.
    Until commit, the target is untouched; if the object goes without a commit, the
    temporary file goes with it.
*/
class StagedFile
{
public:
    explicit StagedFile (const juce::File& target);

    /** The stream to write the file through, or null if the temporary file cannot be
        created. Call once; whoever takes it may own it (an audio writer does). */
    std::unique_ptr<juce::OutputStream> createStream();

    /** After the stream has been destroyed: whether every write and flush succeeded and the
        file on disk is as long as what was written. */
    bool isComplete() const;

    /** Moves the complete file over the target. */
    bool commit();

    const juce::File& getTemporaryFile() const noexcept { return temporary.getFile(); }

private:
    struct Record
    {
        juce::int64 end = 0; // one past the last byte written
        bool failed = false;
        bool closed = false;
    };

    class CheckedStream;

    juce::File target;
    juce::TemporaryFile temporary;
    std::shared_ptr<Record> record = std::make_shared<Record>();
};
