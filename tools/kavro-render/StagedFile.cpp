// SPDX-License-Identifier: AGPL-3.0-or-later
#include "StagedFile.h"

#include <filesystem>
#include <system_error>

/** Forwards to the temporary file's stream and notes in the shared record how far it got and
    whether anything failed; the record outlives the stream, which an audio writer deletes. */
class StagedFile::CheckedStream final : public juce::OutputStream
{
public:
    CheckedStream (std::unique_ptr<juce::FileOutputStream> s, std::shared_ptr<Record> r)
        : stream (std::move (s)), record (std::move (r))
    {
    }

    ~CheckedStream() override
    {
        // The last buffered bytes reach the disk here; a failure now is a failure too.
        stream->flush();
        note (! stream->getStatus().failed());
        record->end = juce::jmax (record->end, stream->getPosition());
        stream.reset();
        record->closed = true;
    }

    void flush() override
    {
        stream->flush();
        note (! stream->getStatus().failed());
    }

    bool setPosition (juce::int64 position) override { return note (stream->setPosition (position)); }

    juce::int64 getPosition() override { return stream->getPosition(); }

    bool write (const void* data, size_t numBytes) override
    {
        const bool ok = note (stream->write (data, numBytes));
        record->end = juce::jmax (record->end, stream->getPosition());
        return ok;
    }

private:
    bool note (bool ok)
    {
        if (! ok)
            record->failed = true;

        return ok;
    }

    std::unique_ptr<juce::FileOutputStream> stream;
    std::shared_ptr<Record> record;
};

StagedFile::StagedFile (const juce::File& t)
    : target (t), temporary (t)
{
}

std::unique_ptr<juce::OutputStream> StagedFile::createStream()
{
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen() || ! stream->setPosition (0) || ! stream->truncate().wasOk())
        return {};

    return std::make_unique<CheckedStream> (std::move (stream), record);
}

bool StagedFile::isComplete() const
{
    return record->closed && ! record->failed && temporary.getFile().getSize() == record->end;
}

bool StagedFile::commit()
{
    if (! isComplete())
        return false;

    // One rename replaces the target at once: there is never a moment without it (the
    // framework's own move deletes the target first), and a folder is never replaced.
    const auto path = [] (const juce::File& f)
    { return std::filesystem::u8path (f.getFullPathName().toStdString()); };
    std::error_code error;
    std::filesystem::rename (path (temporary.getFile()), path (target), error);
    return ! error;
}
