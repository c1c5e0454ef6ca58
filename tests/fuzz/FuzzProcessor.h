// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

// A target whose every input goes to one processor, made before the first input and kept for
// the whole run, as a host keeps its instance. The target's one source file includes this for
// its LLVMFuzzerInitialize.
#include "FuzzSupport.h"
#include "plugin/KavroAudioProcessor.h"

namespace fuzzsupport
{
inline KavroAudioProcessor* processor = nullptr;
} // namespace fuzzsupport

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzsupport::start();
    fuzzsupport::processor = new KavroAudioProcessor();
    return 0;
}
