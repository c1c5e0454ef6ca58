// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once

/** The arithmetic of the output meter, the same for the editor's meter, the mixer view and
    the level texts: a level in dB with its silence floor, the scale, how fast a bar falls,
    and when a level is an overload. Levels are linear amplitudes, 1.0 = 0 dBTP.
*/
class MeterModel
{
public:
    /** Top and bottom of the scale, in dBTP. */
    static constexpr float topDb = 3.0f;
    static constexpr float bottomDb = -60.0f;

    /** The level of silence (nothing above zero): far below anything shown. */
    static constexpr float silenceDb = -1000.0f;

    /** How fast a bar falls back: 20 dB a second. */
    static constexpr float fallDbPerSecond = 20.0f;

    /** How far a bar falls in the given time. */
    static float fallOver (double seconds) noexcept { return static_cast<float> (fallDbPerSecond * seconds); }

    /** The time a bar falls for between two steps at these times (milliseconds of a steady
        clock), held to 0 … 1 s so that a stall does not empty it at once; 0 for the first
        step (a previous time of 0 or less). */
    static double secondsBetween (double previousMs, double nowMs) noexcept;

    /** 20 · log10 of the level, or silenceDb for a level of 0 or less. */
    static float toDb (float linear) noexcept;

    /** The level shown after one step: a new peak (in dB) that is higher shows at once,
        otherwise the bar falls by fallDb. */
    static float fall (float shownDb, float peakDb, float fallDb) noexcept;

    /** A level in dB held to the scale, bottomDb … topDb. */
    static float clampToScale (float dB) noexcept;

    /** Whether a level, linear or in dB, is above 0 dBTP: drawn in the alert colour. */
    static bool isOverload (float linear) noexcept { return linear > 1.0f; }
    static bool isOverloadDb (float dB) noexcept { return dB > 0.0f; }
};
