// SPDX-License-Identifier: AGPL-3.0-or-later
#include "dsp/MeterModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The editor's meter, the mixer view and the level texts all read levels through this; the
// editor and view tests check the drawing, these the arithmetic they share.
TEST (MeterModel, LevelsInDecibels)
{
    struct Case
    {
        float linear, dB;
    };

    for (const auto& c : { Case { 1.0f, 0.0f }, Case { 0.5f, 20.0f * std::log10 (0.5f) }, Case { 10.0f, 20.0f }, Case { 0.0f, MeterModel::silenceDb }, Case { -0.5f, MeterModel::silenceDb }, Case { std::numeric_limits<float>::quiet_NaN(), MeterModel::silenceDb } })
        EXPECT_EQ (MeterModel::toDb (c.linear), c.dB) << c.linear;
}

TEST (MeterModel, FallScaleAndOverload)
{
    EXPECT_EQ (MeterModel::fall (-6.0f, -20.0f, 1.0f), -7.0f) << "a lower peak: the bar falls";
    EXPECT_EQ (MeterModel::fall (-6.0f, -3.0f, 1.0f), -3.0f) << "a higher peak shows at once";
    EXPECT_EQ (MeterModel::fall (-6.0f, MeterModel::silenceDb, 0.0f), -6.0f);
    EXPECT_EQ (MeterModel::fallOver (0.5), 10.0f);

    // Steps more than a second apart fall for one second; the first step and a clock that
    // went back do not fall at all.
    EXPECT_EQ (MeterModel::secondsBetween (1000.0, 1250.0), 0.25);
    EXPECT_EQ (MeterModel::secondsBetween (1000.0, 9000.0), 1.0);
    EXPECT_EQ (MeterModel::secondsBetween (0.0, 5000.0), 0.0);
    EXPECT_EQ (MeterModel::secondsBetween (1000.0, 900.0), 0.0);

    EXPECT_EQ (MeterModel::clampToScale (10.0f), MeterModel::topDb);
    EXPECT_EQ (MeterModel::clampToScale (MeterModel::silenceDb), MeterModel::bottomDb);
    EXPECT_EQ (MeterModel::clampToScale (-12.5f), -12.5f);

    EXPECT_FALSE (MeterModel::isOverload (1.0f));
    EXPECT_TRUE (MeterModel::isOverload (std::nextafter (1.0f, 2.0f)));
    EXPECT_FALSE (MeterModel::isOverloadDb (0.0f));
    EXPECT_TRUE (MeterModel::isOverloadDb (0.01f));
}
