// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

// The pictures the tests draw, saved as PNG files in the build tree to be looked at. The
// folder is the executable's own (RENDER_DIR of kavro_add_test_executable).
namespace testsupport
{
/** Writes an image as a PNG file, replacing any file of that name. */
inline ::testing::AssertionResult writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "cannot write " << file.getFullPathName();
}

/** The file a render of this name is saved as. */
inline juce::File renderFile (const juce::String& name)
{
    return juce::File (KAVRO_TEST_RENDER_DIR).getChildFile (name + ".png");
}

/** Saves an image as <name>.png in the render folder; a failure fails the test. */
inline void savePng (const juce::Image& image, const juce::String& name)
{
    ASSERT_TRUE (writePng (image, renderFile (name)));
}
} // namespace testsupport
