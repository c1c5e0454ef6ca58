// SPDX-License-Identifier: AGPL-3.0-or-later
#include "plugin/KavroAudioProcessor.h"
#include "plugin/UserSettings.h"

#include <gtest/gtest.h>

// Pins what a host sees of the processor's parameters and how they treat the values it sends. A
// fresh processor is compared by index with a fixed table, so order counts as much as names,
// ranges and defaults. The typed members are then checked to be the very objects the parameter
// tree finds by ID. Last, values go in through the normalised 0 to 1 scale that hosts use and are
// converted back, which shows the snapping and the limits. The language is set before the
// processor is made, since the polarity names depend on it.
TEST (Parameters, FiveInHostOrderWithNamesRangesAndDefaults)
{
    // The polarity names follow the interface language, which without a stored
    // choice comes from the machine's locale. Choose English the way the language button
    // does, so the names below do not depend on the machine.
    auto& settings = UserSettings::instance();
    settings.setLanguage (Language::english);

    KavroAudioProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 5);

    struct Expected
    {
        const char* id;
        const char* name;
        float min, max, step, defaultValue;
        const char* label;
    };

    const Expected expected[] = {
        { "trim", "Trim", -24.0f, 24.0f, 0.01f, 0.0f, "dB" },
        { "invL", "Polarity L", 0.0f, 1.0f, 1.0f, 0.0f, "" },
        { "invR", "Polarity R", 0.0f, 1.0f, 1.0f, 0.0f, "" },
        { "mono", "Mono", 0.0f, 1.0f, 1.0f, 0.0f, "" },
        { "balance", "Balance", -100.0f, 100.0f, 1.0f, 0.0f, "" },
    };

    for (int i = 0; i < 5; ++i)
    {
        const auto& e = expected[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        // Stops the test here, since the checks below dereference the pointer.
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p->getParameterID(), e.id);
        // The argument is the longest name the caller accepts; 100 is ample, so the full names are
        // compared rather than shortened ones.
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getLabel(), e.label);
        EXPECT_EQ (p->getNormalisableRange().start, e.min);
        EXPECT_EQ (p->getNormalisableRange().end, e.max);
        EXPECT_EQ (p->getNormalisableRange().interval, e.step);
        // A skew of 1 keeps the scale linear, so trim's 0 dB lies at (0 + 24) / 48 = 0.5 on the
        // normalised scale.
        EXPECT_EQ (p->getNormalisableRange().skew, 1.0f);
        EXPECT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue);
        // The default is declared in one place and the current value held in another; a new
        // instance has to start with both the same.
        EXPECT_EQ (p->convertFrom0to1 (p->getValue()), e.defaultValue);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }

    EXPECT_EQ (processor.parameters.state.getType().toString(), "KAVRO");
    // Without an undo manager, parameter changes made through the tree are not recorded for undo.
    EXPECT_EQ (processor.parameters.undoManager, nullptr);
}

// Addresses are compared, not values: two parameters with equal values would not do. As they are
// the same objects, a change made through the member is the one seen through the tree, and the
// reverse.
TEST (Parameters, TypedPointersAreTheTreesOwnParameters)
{
    KavroAudioProcessor processor;
    EXPECT_EQ (&processor.trimParam, processor.parameters.getParameter ("trim"));
    EXPECT_EQ (&processor.invLParam, processor.parameters.getParameter ("invL"));
    EXPECT_EQ (&processor.invRParam, processor.parameters.getParameter ("invR"));
    EXPECT_EQ (&processor.monoParam, processor.parameters.getParameter ("mono"));
    EXPECT_EQ (&processor.balanceParam, processor.parameters.getParameter ("balance"));
}

TEST (Parameters, ValuesSnapToStepsAndStayInRange)
{
    KavroAudioProcessor processor;
    struct Case
    {
        juce::RangedAudioParameter* param;
        float set, expected;
    };

    // 3.456 lies between two 0.01 steps and snaps to 3.46, and 12.4 snaps to the whole number 12.
    // Values outside the range end at its nearest limit. The tolerance allows for the trip through
    // the normalised float, which need not return exactly the same number.
    for (const auto& c : { Case { &processor.trimParam, 3.456f, 3.46f }, Case { &processor.trimParam, 99.0f, 24.0f }, Case { &processor.trimParam, -99.0f, -24.0f }, Case { &processor.balanceParam, 12.4f, 12.0f }, Case { &processor.balanceParam, 500.0f, 100.0f }, Case { &processor.balanceParam, -500.0f, -100.0f } })
    {
        c.param->setValueNotifyingHost (c.param->convertTo0to1 (c.set));
        EXPECT_NEAR (c.param->convertFrom0to1 (c.param->getValue()), c.expected, 1.0e-4f) << c.set;
    }

    // Switches count as on from 0.5 up.
    processor.monoParam.setValueNotifyingHost (0.49f);
    EXPECT_FALSE (processor.monoParam.get());
    processor.monoParam.setValueNotifyingHost (0.5f);
    EXPECT_TRUE (processor.monoParam.get());
}
