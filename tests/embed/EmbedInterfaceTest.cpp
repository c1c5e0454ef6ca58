// SPDX-License-Identifier: AGPL-3.0-or-later
// The view as the framework's VST3 wrapper and the host reach it: the extension object, the
// interface query, reference counting, the message table and the size hints.
#include "EmbedTestSupport.h"

using namespace embedtest;

namespace
{
constexpr std::int32_t noInterface = static_cast<std::int32_t> (0x80004002u);

using Tuid = std::array<char, 16>;

Tuid embedId()
{
    Tuid id;
    std::memcpy (id.data(), reaper::embedInterfaceId, 16);
    return id;
}

// Flips the lowest bit of one byte, so the result differs from the real identifier by a single
// bit. The index must be 0 to 15; 0, 7, 8 and 15 are the first and last bytes of the two 64-bit
// halves, which catches a comparison that skips a half or stops a byte early.
Tuid withByteFlipped (int index)
{
    auto id = embedId();
    id[static_cast<std::size_t> (index)] = static_cast<char> (id[static_cast<std::size_t> (index)] ^ 0x01);
    return id;
}

// Takes at most 16 bytes, since nothing checks the index; a shorter list leaves the rest zero
// because id starts out cleared.
Tuid fromBytes (std::initializer_list<unsigned char> bytes)
{
    Tuid id {};
    std::size_t i = 0;

    for (auto b : bytes)
        id[i++] = static_cast<char> (b);

    return id;
}

/** Identifiers that are not the embedding interface: the base interface, near misses in either
    64-bit half, all zeros, all ones. */
std::vector<Tuid> otherIdentifiers()
{
    Tuid funknown;
    std::memcpy (funknown.data(), Steinberg::FUnknown_iid, 16);

    return { funknown,
             withByteFlipped (0),
             withByteFlipped (7),
             withByteFlipped (8),
             withByteFlipped (15),
             fromBytes ({ 0x81, 0x59, 0x72, 0x7f, 0x86, 0x1e, 0x10, 0xc4, 0xea, 0xd0, 0xbc, 0x74, 0x04, 0x9b, 0xf9, 0xe7 }),
             Tuid {},
             fromBytes ({ 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff }) };
}
} // namespace

class EmbedInterface : public EmbedFixture
{
};

TEST_F (EmbedInterface, ProcessorHandsOutItsOwnImplementationObject)
{
    auto* extensions = processor.getVST3ClientExtensions();
    ASSERT_NE (extensions, nullptr);
    EXPECT_EQ (extensions, processor.embed->impl.get());
    // A second request returns the same pointer, so asking does not build a new object.
    EXPECT_EQ (extensions, processor.getVST3ClientExtensions());
    EXPECT_EQ (&impl.processor, &processor);
    EXPECT_EQ (impl.ui.owner, processor.embed.get());

    // The object is there from construction on, in every format, before any host asks.
    KavroAudioProcessor fresh;
    ASSERT_NE (fresh.embed, nullptr);
    EXPECT_NE (fresh.getVST3ClientExtensions(), extensions);
}

TEST_F (EmbedInterface, EditControllerQueryHandsOutTheViewWithAReference)
{
    // The fixture has asked once already.
    EXPECT_EQ (view, static_cast<reaper::IReaperUIEmbedInterface*> (&impl.ui));
    // One for the view itself plus one for the fixture's query; the two successful queries below
    // add one each, giving 3 and then 4.
    EXPECT_EQ (impl.ui.refCount.load(), 2);

    // The identifier need not be aligned.
    alignas (8) char buffer[17];
    // With the buffer aligned to 8, buffer + 1 is certain to be misaligned, so the query really
    // gets an address unsuited to direct 64-bit reads.
    std::memcpy (buffer + 1, reaper::embedInterfaceId, 16);
    void* obj = nullptr;
    EXPECT_EQ (impl.queryIEditController (buffer + 1, &obj), 0);
    EXPECT_EQ (obj, view);
    EXPECT_EQ (impl.ui.refCount.load(), 3);

    // The view's own query answers the same, with a reference.
    obj = nullptr;
    EXPECT_EQ (view->queryInterface (reinterpret_cast<const char*> (reaper::embedInterfaceId), &obj), Steinberg::kResultOk);
    EXPECT_EQ (obj, view);
    EXPECT_EQ (impl.ui.refCount.load(), 4);
}

TEST_F (EmbedInterface, AnyOtherIdentifierGivesNullAndNoInterface)
{
    const int before = impl.ui.refCount.load();

    for (const auto& id : otherIdentifiers())
    {
        // Starts as a non-null pointer, its own address, so the null found afterwards must have
        // been written by the query.
        void* obj = &obj;
        EXPECT_EQ (impl.queryIEditController (id.data(), &obj), noInterface);
        EXPECT_EQ (obj, nullptr);

        obj = &obj;
        EXPECT_EQ (view->queryInterface (id.data(), &obj), noInterface);
        EXPECT_EQ (obj, nullptr);
    }

    // A refused query takes no reference; otherwise the count would drift with every probe for
    // some other interface.
    EXPECT_EQ (impl.ui.refCount.load(), before);
}

TEST_F (EmbedInterface, QueriesWithoutIdentifierOrOutPointerAnswerNothing)
{
    const int before = impl.ui.refCount.load();

    EXPECT_EQ (view->queryInterface (reinterpret_cast<const char*> (reaper::embedInterfaceId), nullptr), noInterface);
    EXPECT_EQ (impl.queryIEditController (reinterpret_cast<const char*> (reaper::embedInterfaceId), nullptr), noInterface);

    void* obj = &obj;
    EXPECT_EQ (view->queryInterface (nullptr, &obj), noInterface);
    EXPECT_EQ (obj, nullptr);

    EXPECT_EQ (impl.ui.refCount.load(), before);
}

TEST_F (EmbedInterface, AddReferenceAndReleaseReturnTheNewCountAndNeverFree)
{
    ASSERT_EQ (impl.ui.refCount.load(), 2);

    // From the 2 checked above, two calls go up to 4 and four releases go down to 0, one release
    // more than references were taken. The count is only reported; it does not decide how long the
    // object lives.
    EXPECT_EQ (view->addRef(), 3u);
    EXPECT_EQ (view->addRef(), 4u);
    EXPECT_EQ (view->release(), 3u);
    EXPECT_EQ (view->release(), 2u);
    EXPECT_EQ (view->release(), 1u);
    EXPECT_EQ (view->release(), 0u);

    // Released to nothing, the view is still the processor's and still answers (a freed
    // object would show under the address sanitiser).
    EXPECT_EQ (send (reaper::messages::query), 1);
    // One wheel notch of 120 adds 0.5 dB, which shows that the view still reaches its processor's
    // trim.
    EXPECT_EQ (mouse (reaper::messages::mouseWheel, 60, 20, 120), reaper::mouseHandled);
    EXPECT_NEAR (trim(), 0.5f, 1.0e-4f);
    EXPECT_EQ (view->addRef(), 1u);
}

TEST_F (EmbedInterface, MessageZeroOffersTheViewAndUnknownMessagesAnswerNothing)
{
    EXPECT_EQ (send (reaper::messages::query), 1);

    // The peak, the point on the dial, the wheel amount and the bitmap are all usable input, so a
    // message wrongly handled as a press, a wheel turn or a paint would leave a trace in the
    // checks at the end.
    processor.maxPeak = 0.5f;
    auto record = DrawRecord::mouse (20, 20);
    record.set (DrawRecord::wheel, 120);
    TestBitmap bitmap (120, 40);
    // The message carries plain integers, so the pointer is converted to the interface type first;
    // the address of a base part may differ from that of the whole TestBitmap.
    const auto bitmapAddress = reinterpret_cast<std::intptr_t> (static_cast<reaper::EmbedBitmap*> (&bitmap));

    // Creation, destruction, cursor, right and middle buttons, horizontal wheel, key and
    // timer messages, and numbers far outside the table.
    for (int message : { 0x0001, 0x0002, 0x0005, 0x0014, 0x0020, 0x0100, 0x0113, 0x0204, 0x0205, 0x0206, 0x0207, 0x0208, 0x020E, 0x02A3, 0x0010, 0x000E, -1, 0x7fffffff })
    {
        SCOPED_TRACE (message);
        EXPECT_EQ (send (message, bitmapAddress, record.address()), 0);
    }

    EXPECT_TRUE (bitmap.everyWordUntouched());
    EXPECT_EQ (trim(), 0.0f);
    EXPECT_EQ (processor.maxPeak.load(), 0.5f);
    EXPECT_FALSE (impl.dragging);
    EXPECT_EQ (hostLog.begins, 0);
}

TEST_F (EmbedInterface, SizeHintsFillOnlyTheirFields)
{
    reaper::EmbedMinMaxInfo hints;
    // Every byte is 0x5a, so a 32-bit field that nobody writes reads 0x5a5a5a5a and can be told
    // from one set to zero.
    std::memset (&hints, 0x5a, sizeof (hints));

    EXPECT_EQ (send (reaper::messages::getMinMaxInfo, 0, reinterpret_cast<std::intptr_t> (&hints)), 1);

    EXPECT_EQ (hints.ptReserved.x, 0x30000);
    EXPECT_EQ (hints.ptReserved.y, 0x8000);
    // EmbedLayoutTest relies on this same range, 40 x 20 up to 400 x 200; if these limits change,
    // its sizes must follow.
    EXPECT_EQ (hints.ptMinTrackSize.x, 40);
    EXPECT_EQ (hints.ptMinTrackSize.y, 20);
    EXPECT_EQ (hints.ptMaxTrackSize.x, 400);
    EXPECT_EQ (hints.ptMaxTrackSize.y, 200);

    // The host's own values stay.
    EXPECT_EQ (hints.ptMaxSize.x, 0x5a5a5a5a);
    EXPECT_EQ (hints.ptMaxSize.y, 0x5a5a5a5a);
    EXPECT_EQ (hints.ptMaxPosition.x, 0x5a5a5a5a);
    EXPECT_EQ (hints.ptMaxPosition.y, 0x5a5a5a5a);
}

TEST_F (EmbedInterface, MessagesWithoutTheirRecordAnswerNothingAndChangeNothing)
{
    processor.maxPeak = 0.5f;
    // Values other than zero, because a paint takes the embed peaks and a press on the readout
    // clears the maximum; either would show as 0 below.
    processor.embedPeak[0] = 0.25f;

    for (int message : { reaper::messages::getMinMaxInfo, reaper::messages::mouseMove, reaper::messages::leftButtonDown, reaper::messages::leftButtonUp, reaper::messages::leftDoubleClick, reaper::messages::mouseWheel })
    {
        SCOPED_TRACE (message);
        EXPECT_EQ (send (message, 0, 0), 0);
    }

    TestBitmap bitmap (120, 40);
    // The bitmap is valid here and only the record is missing, so the refusal must come before any
    // pixel is drawn and before the peaks are taken.
    EXPECT_EQ (send (reaper::messages::paint, reinterpret_cast<std::intptr_t> (static_cast<reaper::EmbedBitmap*> (&bitmap)), 0), 0);
    EXPECT_TRUE (bitmap.everyWordUntouched());

    EXPECT_EQ (trim(), 0.0f);
    EXPECT_EQ (processor.maxPeak.load(), 0.5f);
    EXPECT_EQ (processor.embedPeak[0].load(), 0.25f);
    EXPECT_EQ (impl.shownLevelDb, MeterModel::silenceDb);
    EXPECT_EQ (hostLog.begins, 0);
}
