// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include "RenderResult.h"

#include <vector>

/** The two reports of a run: text for people, in the plug-in's level texts, and one JSON
    document for other programs, with plain decimal points at full precision. */
namespace RenderReport
{
/** Blocks of lines, one per file done (failed files are reported on standard error), and a
    summary line when there was more than one input. */
juce::String text (const std::vector<RenderResult>& results);

/** { "tool", "version", "files": [ one record per input ], "done", "failed" }. */
juce::String json (const std::vector<RenderResult>& results);
} // namespace RenderReport
