// SPDX-License-Identifier: AGPL-3.0-or-later
// The built VST3 bundle, driven the way a host that embeds the mixer view drives it: the
// module is loaded from the bundle, the component and its edit controller are created and
// connected through the plug-in factory, the controller is asked for the embedding interface,
// and the view is used only through its message operation, with a bitmap object and a
// draw-information record of this test's own. Nothing of the plug-in's library is linked.
#include "support/Pixels.h"
#include "support/Renders.h"

#include <juce_audio_processors/juce_audio_processors.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wconversion", "-Wsign-conversion", "-Wshadow", "-Wpedantic", "-Wextra", "-Wnon-virtual-dtor", "-Wcast-align", "-Wunused")
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Steinberg;

// A named namespace: the compiler may assume that nothing outside a file derives from a class
// in an anonymous one, and the view's real class lives in the plug-in module.
namespace embedhost
{
//==============================================================================
// The host's side of the embedding interface, declared here from its identifier, operation
// order and byte positions alone. Not taken from embed/EmbedInterface.h on purpose: a slip in
// that header's layout would be repeated here, and the test would pass against a view that no
// real host can drive.

const unsigned char embedIid[16] = { 0xe7, 0xf9, 0x9b, 0x04, 0x74, 0xbc, 0xd0, 0xea, 0xc4, 0x10, 0x1e, 0x86, 0x7f, 0x72, 0x59, 0x81 };

const char* embedId() { return reinterpret_cast<const char*> (embedIid); }

constexpr tresult eNoInterface = static_cast<tresult> (0x80004002u);
constexpr std::intptr_t handled = 0x1000001;

// Component-model interfaces are released, never deleted through: no virtual destructor.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

class EmbedView : public FUnknown
{
public:
    virtual std::intptr_t PLUGIN_API message (int msg, std::intptr_t p2, std::intptr_t p3) = 0;

protected:
    ~EmbedView() = default;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

/** The host's bitmap: 32-bit pixels, its row order and row span, guard words around. */
class HostBitmap
{
public:
    static constexpr std::uint32_t untouched = 0x5a6b7c8du;
    static constexpr int guard = 32;

    HostBitmap (int w, int h, bool bottomUpIn = false, int spanIn = -1)
        : w_ (w), h_ (h), span_ (spanIn < 0 ? w : spanIn), bottomUp_ (bottomUpIn), words (static_cast<std::size_t> (2 * guard + span_ * h), untouched)
    {
    }

    virtual ~HostBitmap() = default;
    virtual void* pixels() { return words.data() + guard; }
    virtual int width() { return w_; }
    virtual int height() { return h_; }
    virtual int rowSpan() { return span_; }
    virtual bool bottomUp() { return bottomUp_; }

    std::uint32_t at (int x, int y) const
    {
        const int row = bottomUp_ ? h_ - 1 - y : y;
        return words[static_cast<std::size_t> (guard + row * span_ + x)];
    }

    bool untouchedOutsidePicture() const { return testsupport::onlyPictureWritten (words, guard, w_, h_, span_, untouched); }

    bool allUntouched() const
    {
        for (auto w : words)
            if (w != untouched)
                return false;

        return true;
    }

    bool samePicture (const HostBitmap& other) const
    {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (at (x, y) != other.at (x, y))
                    return false;

        return true;
    }

    bool allOpaque() const
    {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if ((at (x, y) >> 24) != 0xffu)
                    return false;

        return true;
    }

    int countDifferentFrom (std::uint32_t colour, int x0, int y0, int w, int h) const
    {
        int n = 0;

        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (at (x, y) != colour)
                    ++n;

        return n;
    }

    juce::Image toImage() const
    {
        return testsupport::imageOfWords (w_, h_, [this] (int x, int y)
                                          { return at (x, y); });
    }

    std::intptr_t address() { return reinterpret_cast<std::intptr_t> (this); }

    int w_, h_, span_;
    bool bottomUp_;
    std::vector<std::uint32_t> words;
};

/** The host's draw-information record: fields at their byte positions in zeroed memory. */
struct DrawRecord
{
    DrawRecord& set (std::size_t position, std::int32_t value)
    {
        std::memcpy (bytes.data() + position, &value, 4);
        return *this;
    }

    std::intptr_t address() const { return reinterpret_cast<std::intptr_t> (bytes.data()); }

    static DrawRecord paint (int scale, int flags) { return DrawRecord().set (4, scale).set (40, flags); }

    static DrawRecord mouse (int x, int y, int wheel = 0)
    {
        return DrawRecord().set (4, 256).set (8, wheel).set (24, 120).set (28, 40).set (32, x).set (36, y);
    }

    alignas (8) std::array<unsigned char, 128> bytes {};
};

struct MinMaxInfo
{
    std::int32_t reservedX, reservedY, maxSizeX, maxSizeY, maxPosX, maxPosY, minTrackX, minTrackY, maxTrackX, maxTrackY;
};

//==============================================================================
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

/** A memory stream for the component's state. */
class MemoryStream final : public IBStream
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API read (void*, int32, int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;

        return kResultFalse;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        data.append (buffer, static_cast<std::size_t> (numBytes));

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64, int32, int64*) override { return kResultFalse; }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = static_cast<int64> (data.getSize());
        return kResultOk;
    }

    juce::MemoryBlock data;
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

//==============================================================================
/** The plug-in module from the built bundle, loaded once per process as a host loads it. */
struct Module
{
    static Module& get()
    {
        static Module module;
        return module;
    }

    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
    juce::String error;

private:
    Module()
    {
        juce::File library;

        for (const auto& dir : juce::File (KAVRO_VST3_BUNDLE).getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false, "*-linux"))
            if (const auto so = dir.getChildFile ("KAVRO.so"); so.existsAsFile())
                library = so;

        if (library == juce::File())
        {
            error = "no KAVRO.so in " + juce::String (KAVRO_VST3_BUNDLE);
            return;
        }

        handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            error = dlerror();
            return;
        }

        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory*(PLUGIN_API*) ();

        if (auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry")); entry == nullptr || ! entry (handle))
        {
            error = "ModuleEntry failed";
            return;
        }

        if (auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory")))
            factory = getFactory();

        if (factory == nullptr)
            error = "no plug-in factory";
    }
};

/** One instance of the plug-in as a host sets it up: component and edit controller created
    by the factory, initialised and connected to each other. */
struct Instance
{
    Instance()
    {
        auto* factory = Module::get().factory;

        if (factory == nullptr)
            return;

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info {};

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&component));
                break;
            }
        }

        if (component == nullptr || component->initialize (nullptr) != kResultOk)
            return;

        TUID controllerId;

        if (component->getControllerClassId (controllerId) != kResultOk
            || factory->createInstance (controllerId, Vst::IEditController_iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller == nullptr || controller->initialize (nullptr) != kResultOk)
            return;

        component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint));

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~Instance()
    {
        releaseComponent();
        releaseController();
    }

    bool ready() const { return component != nullptr && controller != nullptr && controllerPoint != nullptr; }

    /** The host closes the component side first; the controller may outlive it. */
    void releaseComponent()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        if (componentPoint != nullptr)
            componentPoint->release();

        componentPoint = nullptr;

        if (component != nullptr)
        {
            component->terminate();
            component->release();
            component = nullptr;
        }
    }

    void terminateController()
    {
        if (controller != nullptr && ! controllerTerminated)
            controller->terminate();

        controllerTerminated = true;
    }

    void releaseController()
    {
        if (controllerPoint != nullptr)
            controllerPoint->release();

        controllerPoint = nullptr;

        if (controller != nullptr)
        {
            terminateController();
            controller->release();
            controller = nullptr;
        }
    }

    /** The plug-in's trim in dB, from its saved state. */
    float trimFromState()
    {
        MemoryStream stream;

        if (component == nullptr || component->getState (&stream) != kResultOk)
            return -1000.0f;

        const auto xml = juce::AudioProcessor::getXmlFromBinary (stream.data.getData(), static_cast<int> (stream.data.getSize()));

        if (xml == nullptr)
            return -1000.0f;

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == "trim")
                return static_cast<float> (param->getDoubleAttribute ("value"));

        return -1000.0f;
    }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    bool controllerTerminated = false;
};

void savePng (const HostBitmap& bitmap, const juce::String& name) { testsupport::savePng (bitmap.toImage(), name); }
} // namespace embedhost

using namespace embedhost;

//==============================================================================
class BundleEmbed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (Module::get().factory, nullptr) << Module::get().error;
        ASSERT_TRUE (instance.ready());

        void* obj = nullptr;
        ASSERT_EQ (instance.controller->queryInterface (embedId(), &obj), kResultOk);
        ASSERT_NE (obj, nullptr);
        view = static_cast<EmbedView*> (obj);
    }

    std::intptr_t paint (HostBitmap& bitmap, int scale = 256, int flags = 0)
    {
        const auto record = DrawRecord::paint (scale, flags);
        return view->message (0x000F, bitmap.address(), record.address());
    }

    std::intptr_t mouse (int message, int x, int y, int wheel = 0)
    {
        const auto record = DrawRecord::mouse (x, y, wheel);
        return view->message (message, 0, record.address());
    }

    Instance instance;
    EmbedView* view = nullptr;
};

TEST_F (BundleEmbed, ViewIsOfferedWithSizeHintsAndAnswersNothingElse)
{
    EXPECT_EQ (view->message (0, 0, 0), 1);

    MinMaxInfo hints;
    std::memset (&hints, 0x11, sizeof (hints));
    EXPECT_EQ (view->message (0x0024, 0, reinterpret_cast<std::intptr_t> (&hints)), 1);
    EXPECT_EQ (hints.reservedX, 0x30000);
    EXPECT_EQ (hints.reservedY, 0x8000);
    EXPECT_EQ (hints.minTrackX, 40);
    EXPECT_EQ (hints.minTrackY, 20);
    EXPECT_EQ (hints.maxTrackX, 400);
    EXPECT_EQ (hints.maxTrackY, 200);
    EXPECT_EQ (hints.maxSizeX, 0x11111111);
    EXPECT_EQ (hints.maxPosY, 0x11111111);
    EXPECT_EQ (view->message (0x0024, 0, 0), 0);

    const auto record = DrawRecord::mouse (20, 20);

    for (int message : { 0x0001, 0x0002, 0x0020, 0x0204, 0x0205, 0x020E })
        EXPECT_EQ (view->message (message, 0, record.address()), 0) << message;
}

TEST_F (BundleEmbed, ReferencesAndQueriesFollowTheComponentModel)
{
    // One reference from the factory-made object, one from the host's query.
    EXPECT_EQ (view->addRef(), 3u);
    EXPECT_EQ (view->release(), 2u);
    EXPECT_EQ (view->release(), 1u);
    EXPECT_EQ (view->release(), 0u);
    EXPECT_EQ (view->message (0, 0, 0), 1); // released to nothing, and still there
    EXPECT_EQ (view->addRef(), 1u);

    void* obj = &obj;
    EXPECT_EQ (view->queryInterface (FUnknown_iid, &obj), eNoInterface);
    EXPECT_EQ (obj, nullptr);

    EXPECT_EQ (view->queryInterface (embedId(), &obj), kResultOk);
    EXPECT_EQ (obj, view);
    EXPECT_EQ (view->release(), 1u);

    // Near misses at the controller.
    auto nearMiss = std::array<char, 16> {};
    std::memcpy (nearMiss.data(), embedIid, 16);
    nearMiss[15] = static_cast<char> (nearMiss[15] ^ 0x80);
    obj = &obj;
    EXPECT_NE (instance.controller->queryInterface (nearMiss.data(), &obj), kResultOk);
    EXPECT_EQ (obj, nullptr);
}

TEST_F (BundleEmbed, PaintsIntoTheHostBitmapInBothRowOrders)
{
    HostBitmap topDown (120, 40);
    ASSERT_EQ (paint (topDown, 256, 1), 1);
    savePng (topDown, "bundle_120x40");

    EXPECT_TRUE (topDown.allOpaque());
    EXPECT_TRUE (topDown.untouchedOutsidePicture());

    const auto background = topDown.at (0, 0);
    EXPECT_EQ (topDown.at (119, 39), background);
    EXPECT_EQ (topDown.at (1, 38), background);
    EXPECT_EQ (topDown.at (40, 20), background); // between the dial and the texts

    // The bar track (42, 35.12, 76, 2.88): one colour, no level, on the background.
    const auto track = topDown.at (42, 36);
    EXPECT_NE (track, background);
    EXPECT_EQ (topDown.countDifferentFrom (track, 42, 36, 76, 2), 0);
    EXPECT_EQ (topDown.countDifferentFrom (background, 0, 38, 120, 2), 0);

    // Something is drawn in the dial, the trim value and the readout.
    EXPECT_GT (topDown.countDifferentFrom (background, 2, 2, 36, 36), 200);
    EXPECT_GT (topDown.countDifferentFrom (background, 42, 2, 76, 16), 20);
    EXPECT_GT (topDown.countDifferentFrom (background, 42, 19, 76, 16), 20);

    // Unchanged, and the host accepts its old picture: nothing is drawn.
    HostBitmap again (120, 40);
    EXPECT_EQ (paint (again, 256, 1), 0);
    EXPECT_TRUE (again.allUntouched());

    HostBitmap bottomUp (120, 40, true);
    ASSERT_EQ (paint (bottomUp, 256, 0), 1);
    EXPECT_TRUE (bottomUp.samePicture (topDown));
    EXPECT_EQ (bottomUp.words[HostBitmap::guard], background); // memory row 0 = bottom row
    EXPECT_EQ (bottomUp.words[HostBitmap::guard + 36 * 120 + 60], background);
    EXPECT_EQ (bottomUp.words[HostBitmap::guard + 3 * 120 + 60], track);

    // A row span wider than the picture: the padding is the host's.
    HostBitmap padded (120, 40, false, 131);
    ASSERT_EQ (paint (padded, 256, 0), 1);
    EXPECT_TRUE (padded.samePicture (topDown));
    EXPECT_TRUE (padded.untouchedOutsidePicture());

    HostBitmap doubled (240, 80);
    ASSERT_EQ (paint (doubled, 512, 0), 1);
    savePng (doubled, "bundle_240x80_scale512");
    EXPECT_TRUE (doubled.allOpaque());
    EXPECT_EQ (doubled.at (0, 0), background);
    EXPECT_EQ (doubled.countDifferentFrom (track, 84, 71, 152, 5), 0);
    EXPECT_EQ (doubled.countDifferentFrom (background, 0, 76, 240, 4), 0);
}

TEST_F (BundleEmbed, RefusesBitmapsItCannotDrawIntoSafely)
{
    HostBitmap shortRows (120, 40, false, 100);
    EXPECT_EQ (paint (shortRows), 0);
    EXPECT_TRUE (shortRows.allUntouched());

    HostBitmap empty (0, 40);
    EXPECT_EQ (paint (empty), 0);

    EXPECT_EQ (view->message (0x000F, 0, DrawRecord::paint (256, 0).address()), 0);

    HostBitmap fine (120, 40);
    EXPECT_EQ (view->message (0x000F, fine.address(), 0), 0);
    EXPECT_TRUE (fine.allUntouched());
}

TEST_F (BundleEmbed, MouseInputReachesTheTrimParameter)
{
    HostBitmap before (120, 40);
    ASSERT_EQ (paint (before, 256, 1), 1);
    EXPECT_EQ (instance.trimFromState(), 0.0f);

    EXPECT_EQ (mouse (0x020A, 60, 20, 120), handled);
    EXPECT_FLOAT_EQ (instance.trimFromState(), 0.5f);

    HostBitmap after (120, 40);
    ASSERT_EQ (paint (after, 256, 1), 1);
    savePng (after, "bundle_120x40_after_wheel");
    EXPECT_FALSE (after.samePicture (before));

    // Drag the dial up by 20 pixels: +4.8 dB.
    EXPECT_EQ (mouse (0x0201, 20, 20), handled);
    EXPECT_EQ (mouse (0x0200, 20, 0), handled);
    EXPECT_EQ (mouse (0x0202, 20, 0), handled);
    EXPECT_NEAR (instance.trimFromState(), 5.3f, 1.0e-4f);

    EXPECT_EQ (mouse (0x0203, 20, 20), handled);
    EXPECT_EQ (instance.trimFromState(), 0.0f);

    // Elsewhere than the dial, a double-click does nothing; the readout takes a press.
    EXPECT_EQ (mouse (0x0203, 80, 10), 0);
    EXPECT_EQ (mouse (0x0201, 80, 25), handled);
    EXPECT_EQ (mouse (0x0202, 80, 25), 0);
}

TEST_F (BundleEmbed, ViewIsReachableOnlyWhileItsProcessorLives)
{
    // The controller keeps the processor after the component has gone.
    instance.releaseComponent();

    void* obj = nullptr;
    ASSERT_EQ (instance.controller->queryInterface (embedId(), &obj), kResultOk);
    EXPECT_EQ (obj, view);
    HostBitmap bitmap (120, 40);
    EXPECT_EQ (paint (bitmap), 1);
    static_cast<EmbedView*> (obj)->release();

    // Once the controller lets the processor go, the plug-in hands out no view.
    instance.terminateController();
    view = nullptr;
    obj = &obj;
    EXPECT_NE (instance.controller->queryInterface (embedId(), &obj), kResultOk);
    EXPECT_EQ (obj, nullptr);
}
