// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

#include <memory>

class KavroAudioProcessor;

/** The compact view of the plug-in that a host can draw in its mixer (trim dial, peak
    readout, level bar), offered through the VST3 extension mechanism. The processor owns
    one for its whole life; in hosts that never ask for it, it is only built and destroyed.
*/
class KavroEmbed
{
public:
    explicit KavroEmbed (KavroAudioProcessor& processor);
    ~KavroEmbed();

    class Impl;

    /** What the processor hands to the framework's VST3 wrapper; never null. */
    std::unique_ptr<Impl> impl;

    KavroEmbed (const KavroEmbed&) = delete;
    KavroEmbed& operator= (const KavroEmbed&) = delete;
};
