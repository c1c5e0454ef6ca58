// SPDX-License-Identifier: AGPL-3.0-or-later
#include "KavroEmbed.h"

#include "KavroEmbedImpl.h"

// Builds and destroys the Impl here, where its type is complete.
KavroEmbed::KavroEmbed (KavroAudioProcessor& processor)
    : impl (std::make_unique<Impl> (*this, processor))
{
}

KavroEmbed::~KavroEmbed() = default;
