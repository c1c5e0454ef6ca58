// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

// The host's mixer-embedding interface, as far as the mixer view uses it: the interface
// identifier, the message numbers and results, the bitmap object the host draws from, the
// byte positions of its draw-information record and its size-hint record. The host's own
// SDK is not used; these declarations only have to agree with it in memory layout, operation
// order and numbers.

#include <juce_core/juce_core.h>

// Plain pragmas rather than the framework's macros, which read as code to line counters.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wunused"
#include <pluginterfaces/base/funknown.h>
#pragma GCC diagnostic pop

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace reaper
{
// The identifier of IReaperUIEmbedInterface, in memory order.
inline constexpr unsigned char embedInterfaceId[16] = { 0xe7, 0xf9, 0x9b, 0x04, 0x74, 0xbc, 0xd0, 0xea, 0xc4, 0x10, 0x1e, 0x86, 0x7f, 0x72, 0x59, 0x81 };

/** Whether a queried identifier is the embedding interface's (compared as two 64-bit words;
    the identifier may sit at any alignment). A null identifier never matches. */
inline bool isEmbedInterfaceId (const char* iid) noexcept
{
    if (iid == nullptr)
        return false;

    std::uint64_t asked[2], ours[2];
    std::memcpy (asked, iid, sizeof (asked));
    std::memcpy (ours, embedInterfaceId, sizeof (ours));
    return asked[0] == ours[0] && asked[1] == ours[1];
}

/** The answer to a query for an interface that the view does not offer (E_NOINTERFACE). */
inline constexpr Steinberg::tresult noInterface = static_cast<Steinberg::tresult> (0x80004002u);

// Component-model interfaces have no virtual destructor: objects are never deleted through
// them, only released.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

/** The embedding interface: the three FUnknown operations, then one message operation. */
class IReaperUIEmbedInterface : public Steinberg::FUnknown
{
public:
    /** One message from the host: the message number and two pointer-sized parameters. */
    virtual std::intptr_t PLUGIN_API embedMessage (int message, std::intptr_t p2, std::intptr_t p3) = 0;

protected:
    ~IReaperUIEmbedInterface() = default;
};

#pragma GCC diagnostic pop

/** Message numbers the view answers (the Windows message numbers). */
namespace messages
{
    inline constexpr int query = 0; // is the view offered?
    inline constexpr int paint = 0x000F; // p2 bitmap object, p3 draw information
    inline constexpr int getMinMaxInfo = 0x0024; // p3 size-hint record
    inline constexpr int mouseMove = 0x0200; // p3 draw information
    inline constexpr int leftButtonDown = 0x0201;
    inline constexpr int leftButtonUp = 0x0202;
    inline constexpr int leftDoubleClick = 0x0203;
    inline constexpr int mouseWheel = 0x020A;
} // namespace messages

/** What a mouse message returns when the view took the action. */
inline constexpr std::intptr_t mouseHandled = 0x1000001;

/** The host's bitmap object. Only the operation order matters: after the destructor come the
    pixel address (32 bits per pixel), the width, the height, the row span in pixels and
    whether the rows run from the bottom up. The view never destroys it. */
class EmbedBitmap
{
public:
    virtual ~EmbedBitmap() = default;
    virtual void* getPixels() = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual int getRowSpan() = 0;
    virtual bool isBottomUp() = 0;
};

/** Read access to the host's draw-information record by byte position; the record is longer
    than what the view reads, and its other fields are not the view's business. */
class DrawInfo
{
public:
    static constexpr std::size_t scalePosition = 4; // display scale in 1/256
    static constexpr std::size_t wheelPosition = 8; // wheel amount, 120 per notch
    static constexpr std::size_t widthPosition = 24; // view size in pixels (mouse messages)
    static constexpr std::size_t heightPosition = 28;
    static constexpr std::size_t mouseXPosition = 32; // mouse position in pixels, in the view
    static constexpr std::size_t mouseYPosition = 36;
    static constexpr std::size_t flagsPosition = 40; // bit 0: nothing drawn is fine if unchanged
    static constexpr std::size_t bytesRead = 44;

    explicit DrawInfo (const void* recordIn) noexcept
        : record (static_cast<const unsigned char*> (recordIn)) {}

    std::int32_t scale() const noexcept { return at (scalePosition); }
    std::int32_t wheelAmount() const noexcept { return at (wheelPosition); }
    std::int32_t width() const noexcept { return at (widthPosition); }
    std::int32_t height() const noexcept { return at (heightPosition); }
    std::int32_t mouseX() const noexcept { return at (mouseXPosition); }
    std::int32_t mouseY() const noexcept { return at (mouseYPosition); }
    std::int32_t flags() const noexcept { return at (flagsPosition); }

private:
    std::int32_t at (std::size_t position) const noexcept
    {
        std::int32_t value;
        std::memcpy (&value, record + position, sizeof (value));
        return value;
    }

    const unsigned char* record;
};

/** The size-hint record (the Windows MINMAXINFO layout): five points of two 32-bit ints. */
struct EmbedPoint
{
    std::int32_t x, y;
};

struct EmbedMinMaxInfo
{
    EmbedPoint ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

static_assert (sizeof (EmbedMinMaxInfo) == 40);
} // namespace reaper
